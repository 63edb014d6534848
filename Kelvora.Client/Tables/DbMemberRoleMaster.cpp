#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

#include <utility>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"

namespace Kelvora::Client::Tables {
namespace {

using P = DbMemberRoleMaster;
using CountGetter = std::int32_t (P::*)() const;
using CountSetter = void (P::*)(std::int32_t);
using PidGetter = std::optional<std::int64_t> (P::*)() const;
using PidSetter = void (P::*)(std::optional<std::int64_t>);

// The list of child class T over its counter and permission-set columns (no ordering). Every
// child class of the role must be a child row: a class that is not fails to compile here rather
// than leaving its list out.
template <typename T>
std::shared_ptr<IDbList> BuildList(KelvoraClient& client, const std::shared_ptr<P>& role, ColumnInfo countColumn,
                                   CountGetter getCount, CountSetter setCount, PidGetter getPid, PidSetter setPid) {
  static_assert(DbListChild<T>, "every child class of a member role must be a child row");
  return DbList<T>::template Make<P>(client, role, std::move(countColumn), getCount, setCount, getPid, setPid);
}

// The index of the list in `slot` keyed by `key`.
template <typename T>
std::shared_ptr<void> BuildIndex(const std::shared_ptr<IDbList>& slot, std::int64_t (*key)(const T&)) {
  static_assert(DbListChild<T>, "an indexed child class of a member role must be a child row");
  auto list = std::dynamic_pointer_cast<DbList<T>>(slot);
  if (!list) throw Platform::InvalidOperationException("The indexed list of a member role is missing.");
  return DbListIndex<std::int64_t, T>::Create(std::move(list), key);
}

// The key selectors, stateless and shared by all roles.
std::int64_t ConnectionKey(const DbMemberConnections& connection) { return connection.ToMemberRoleID(); }
std::int64_t SphereKey(const DbMemberSpheres& sphere) { return sphere.SphereID(); }

}  // namespace

std::shared_ptr<DbMemberRoleMaster> DbMemberRoleMaster::Create(KelvoraClient& client, std::int64_t memberRoleID,
                                                               DbStatusMasterKeys status) {
  auto role = DbRow::Create<DbMemberRoleMaster>(status);
  role->SetMemberRoleID(memberRoleID);
  role->CreateDbLists(client);
  return role;
}

std::shared_ptr<DbMemberRoleMaster> DbMemberRoleMaster::Self() const {
  return std::const_pointer_cast<DbMemberRoleMaster>(
      std::static_pointer_cast<const DbMemberRoleMaster>(shared_from_this()));
}

std::shared_ptr<IDbMasterParent> DbMemberRoleMaster::GetPermissionsInfo(std::type_index /*initialType*/,
                                                                        std::int64_t& pid, bool /*fromDbList*/) {
  if (pid == -1) pid = permissionsID;
  return Self();
}

void DbMemberRoleMaster::CreateDbLists(KelvoraClient& client) {
  MarkDbListsCreated(dbListsCreated_);
  const auto self = Self();
  lists_[static_cast<std::size_t>(ListKind::MemberAddresses)] =
      BuildList<DbMemberAddresses>(client, self, MemberAddressesCountColumn(), &P::MemberAddressesCount,
                                   &P::SetMemberAddressesCount, &P::MemberAddressesPID, &P::SetMemberAddressesPID);
  lists_[static_cast<std::size_t>(ListKind::MemberConnections)] = BuildList<DbMemberConnections>(
      client, self, MemberConnectionsCountColumn(), &P::MemberConnectionsCount, &P::SetMemberConnectionsCount,
      &P::MemberConnectionsPID, &P::SetMemberConnectionsPID);
  lists_[static_cast<std::size_t>(ListKind::MemberEmails)] =
      BuildList<DbMemberEmails>(client, self, MemberEmailsCountColumn(), &P::MemberEmailsCount,
                                &P::SetMemberEmailsCount, &P::MemberEmailsPID, &P::SetMemberEmailsPID);
  lists_[static_cast<std::size_t>(ListKind::MemberPhones)] =
      BuildList<DbMemberPhones>(client, self, MemberPhonesCountColumn(), &P::MemberPhonesCount,
                                &P::SetMemberPhonesCount, &P::MemberPhonesPID, &P::SetMemberPhonesPID);
  lists_[static_cast<std::size_t>(ListKind::MemberPhotos)] =
      BuildList<DbMemberPhotos>(client, self, MemberPhotosCountColumn(), &P::MemberPhotosCount,
                                &P::SetMemberPhotosCount, &P::MemberPhotosPID, &P::SetMemberPhotosPID);
  lists_[static_cast<std::size_t>(ListKind::MemberProjects)] =
      BuildList<DbMemberProjects>(client, self, MemberProjectsCountColumn(), &P::MemberProjectsCount,
                                  &P::SetMemberProjectsCount, &P::MemberProjectsPID, &P::SetMemberProjectsPID);
  lists_[static_cast<std::size_t>(ListKind::MemberSpheres)] =
      BuildList<DbMemberSpheres>(client, self, MemberSpheresCountColumn(), &P::MemberSpheresCount,
                                 &P::SetMemberSpheresCount, &P::MemberSpheresPID, &P::SetMemberSpheresPID);
  lists_[static_cast<std::size_t>(ListKind::MemberTasks)] =
      BuildList<DbMemberTasks>(client, self, MemberTasksCountColumn(), &P::MemberTasksCount, &P::SetMemberTasksCount,
                               &P::MemberTasksPID, &P::SetMemberTasksPID);
  lists_[static_cast<std::size_t>(ListKind::MemberURLs)] =
      BuildList<DbMemberURLs>(client, self, MemberURLsCountColumn(), &P::MemberURLsCount, &P::SetMemberURLsCount,
                              &P::MemberURLsPID, &P::SetMemberURLsPID);
  lists_[static_cast<std::size_t>(ListKind::MemRequestedConnectionIn)] = BuildList<DbMemRequestedConnectionIn>(
      client, self, MemRequestedConnectionInCountColumn(), &P::MemRequestedConnectionInCount,
      &P::SetMemRequestedConnectionInCount, &P::MemRequestedConnectionInPID, &P::SetMemRequestedConnectionInPID);
  lists_[static_cast<std::size_t>(ListKind::MemRequestedConnectionOut)] = BuildList<DbMemRequestedConnectionOut>(
      client, self, MemRequestedConnectionOutCountColumn(), &P::MemRequestedConnectionOutCount,
      &P::SetMemRequestedConnectionOutCount, &P::MemRequestedConnectionOutPID, &P::SetMemRequestedConnectionOutPID);
  lists_[static_cast<std::size_t>(ListKind::MemSuggestedConnectionIn)] = BuildList<DbMemSuggestedConnectionIn>(
      client, self, MemSuggestedConnectionInCountColumn(), &P::MemSuggestedConnectionInCount,
      &P::SetMemSuggestedConnectionInCount, &P::MemSuggestedConnectionInPID, &P::SetMemSuggestedConnectionInPID);
  lists_[static_cast<std::size_t>(ListKind::MemSuggestedConnectionOut)] = BuildList<DbMemSuggestedConnectionOut>(
      client, self, MemSuggestedConnectionOutCountColumn(), &P::MemSuggestedConnectionOutCount,
      &P::SetMemSuggestedConnectionOutCount, &P::MemSuggestedConnectionOutPID, &P::SetMemSuggestedConnectionOutPID);
  InitializeDbLists();
}

void DbMemberRoleMaster::InitializeDbLists() {
  memberConnectionsByMember_ =
      BuildIndex<DbMemberConnections>(lists_[static_cast<std::size_t>(ListKind::MemberConnections)], &ConnectionKey);
  memberSpheresBySphere_ =
      BuildIndex<DbMemberSpheres>(lists_[static_cast<std::size_t>(ListKind::MemberSpheres)], &SphereKey);
}

std::vector<std::shared_ptr<IDbList>> DbMemberRoleMaster::GetDbLists() const {
  std::vector<std::shared_ptr<IDbList>> lists;
  lists.reserve(kListCount);
  for (const auto& list : lists_) {
    if (list) lists.push_back(list);
  }
  return lists;
}

}  // namespace Kelvora::Client::Tables
