// The Extensions operations that turn accepted pending connections into connections: one side
// of a connection (AddConnection), accepting requests and suggestions, confirming suggestions,
// and the project-membership rows that accepting a project invitation completes.
//
// AddConnection and the accepting operations call each other: a side being written accepts
// every other pending request or suggestion between the same two roles. The nesting ends
// because an accepted connection leaves the pending lists before its sides are written.
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

namespace {

using Client::DbStatusMasterKeys;
using Client::IDbPendConnection;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Platform::ReleaseContext;

std::shared_ptr<Client::KelvoraClient> DatabaseClient() { return AppManager::Database()->Client(); }

// The sphere ids of the connection in order, without the no-sphere marker: a connection without
// a main sphere holds -1 at position 0, which is no sphere to record or to join.
std::vector<std::int64_t> ConnectionSpheres(const IDbPendConnection& connection) {
  std::vector<std::int64_t> spheres;
  if (const auto& list = connection.SphereList()) {
    for (const auto id : list->Snapshot()) {
      if (id != Client::Tables::DbSphereMaster::None) spheres.push_back(id);
    }
  }
  return spheres;
}

bool SameRow(const Client::DbRow& a, const Client::DbRow& b) {
  return a.TableAbbr() == b.TableAbbr() && a.PKey() == b.PKey();
}

template <typename T>
Platform::Task<std::shared_ptr<T>> FirstActive(std::shared_ptr<Client::DbList<T>> list,
                                               typename Client::DbList<T>::Predicate predicate) {
  auto matching = list->GetActive(std::move(predicate));
  const auto rows = co_await ReleaseContext(std::move(matching));
  co_return rows.empty() ? nullptr : rows.front();
}

// The role's row towards the other role, created, renewed or given the spheres it lacks.
Platform::Task<std::shared_ptr<DbMemberConnections>> WriteSide(std::shared_ptr<IDbPendConnection> connection,
                                                               std::shared_ptr<DbMemberRoleMaster> role,
                                                               std::int64_t otherID,
                                                               std::vector<std::int64_t> spheres) {
  const auto list = role->MemberConnectionsList();
  auto finding = list->Get([otherID](const DbMemberConnections& row) { return row.ToMemberRoleID() == otherID; });
  const auto existing = co_await ReleaseContext(std::move(finding));
  if (existing.empty()) {
    // Not registered before the insert: every value travels with it, none as an update.
    auto row = Client::DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
    row->SetToMemberRoleID(otherID);
    const auto data = co_await ReleaseContext(AppManager::Members()->GetData(DbMemberRoleMaster::GetMember(otherID)));
    row->SetToMembershipType(data->MembershipType());
    row->SetReason(connection->Reason());
    row->SphereConnectionList()->SetItems(spheres);
    co_await ReleaseContext(list->Add(row));
    co_return row;
  }
  auto row = existing.front();
  if (row->Status() == DbStatusMasterKeys::Active) {
    auto& joined = *row->SphereConnectionList();
    for (const auto id : spheres) {
      std::lock_guard lock(joined.SyncRoot());
      if (!joined.Contains(id)) joined.Add(id);
    }
    co_return row;
  }
  // A connection ended earlier starts afresh on the same row; its membership type stays.
  row->SetDateConnected(Platform::DateTime::Now());
  row->SetFavorite(false);
  row->SetMemberPhotoID(std::nullopt);
  row->SetMyNotes(std::nullopt);
  row->SetReason(connection->Reason());
  row->SphereConnectionList()->SetItems(spheres);
  co_await ReleaseContext(Client::PermissionUtils::Activate(*DatabaseClient(), row));
  co_return row;
}

// The invitee joins the project: its project-member row gets DateJoined (unless it had joined
// before), and that row and its member-project row become Active. A row the invitee lacks is
// skipped with a warning, so the connection is made all the same.
void WarnMissingMembership(std::int64_t roleID, std::int64_t projectID, std::string_view rowKind) {
  Platform::Log::Warning(Platform::Format(
      "Member role {0} accepted the invitation to project {1} without an active {2} row; none was activated.", roleID,
      projectID, rowKind));
}

Platform::Task<> CompleteProjectInvitation(std::shared_ptr<DbMemberRoleMaster> role, std::int64_t projectID) {
  const auto client = DatabaseClient();
  const auto project = co_await ReleaseContext(client->GetRow<Client::Tables::DbProjectMaster>(projectID, true));
  const auto roleID = role->MemberRoleID();
  const auto member = co_await ReleaseContext(Extensions::GetMember(*project, roleID));
  if (member) {
    // A member who had joined already keeps the date it joined.
    if (member->Status() == DbStatusMasterKeys::Invited) member->SetDateJoined(Platform::DateTime::Now());
    co_await ReleaseContext(Client::PermissionUtils::Activate(*client, member));
  } else {
    WarnMissingMembership(roleID, projectID, "project-member");
  }
  const auto memberProject = co_await ReleaseContext(Extensions::GetProject(*role, projectID));
  if (memberProject) {
    co_await ReleaseContext(Client::PermissionUtils::Activate(*client, memberProject));
  } else {
    WarnMissingMembership(roleID, projectID, "member-project");
  }
}

// The suggestees' statuses as the service holds them now: another device may have written
// them since this copy was loaded (and a refresh of a recently loaded row would be skipped).
// A row that never went live is not on the service to read.
Platform::Task<> ReadSuggesteeStatuses(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion) {
  if (!suggestion->FireEvents()) co_return;
  std::vector<Client::ColumnInfo> columns;
  columns.push_back(DbSuggestedConnectionsMaster::Suggestee1StatusColumn());
  columns.push_back(DbSuggestedConnectionsMaster::Suggestee2StatusColumn());
  auto reading = DatabaseClient()->RefreshColumns(std::move(suggestion), std::move(columns));
  co_await ReleaseContext(std::move(reading));
}

}  // namespace

// --- project membership rows ---

Platform::Task<std::shared_ptr<Client::Tables::DbProjectMembers>> Extensions::GetMember(
    const Client::Tables::DbProjectMaster& project, std::int64_t memberRoleID) {
  return FirstActive<Client::Tables::DbProjectMembers>(
      project.ProjectMembersList(),
      [memberRoleID](const Client::Tables::DbProjectMembers& row) { return row.MemberRoleID() == memberRoleID; });
}

Platform::Task<std::shared_ptr<Client::Tables::DbMemberProjects>> Extensions::GetProject(const DbMemberRoleMaster& role,
                                                                                         std::int64_t projectID) {
  return FirstActive<Client::Tables::DbMemberProjects>(
      role.MemberProjectsList(),
      [projectID](const Client::Tables::DbMemberProjects& row) { return row.ProjectID() == projectID; });
}

// --- one side of a connection ---

Platform::Task<std::shared_ptr<DbMemberConnections>> Extensions::AddConnection(
    std::shared_ptr<IDbPendConnection> connection, std::shared_ptr<DbMemberRoleMaster> role,
    std::int64_t otherMemberRoleID) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  if (!role) throw Platform::ArgumentNullException("role");
  const auto spheres = ConnectionSpheres(*connection);
  const auto row = co_await ReleaseContext(WriteSide(connection, role, otherMemberRoleID, spheres));

  const std::vector<std::int64_t> other{otherMemberRoleID};
  for (const auto sphereID : spheres) {
    auto joining = SelectSphere(role, sphereID, other);
    co_await ReleaseContext(std::move(joining));
  }

  const auto roleID = role->MemberRoleID();
  const auto invitee = ProjectInvitee(*connection);
  if (invitee == roleID && roleID != connection->SenderID()) {
    co_await ReleaseContext(CompleteProjectInvitation(role, *connection->FeatureID()));
  }

  // Every other pending request and suggestion between the two roles is accepted too; each
  // list is fixed before the first acceptance, which changes what the lists hold.
  const auto& self = connection->AsRow();
  const auto requests = co_await ReleaseContext(GetReqIn(*role));
  RequestList otherRequests;
  for (const auto& request : requests) {
    if (!SameRow(*request, self) && request->RequesterMRID() == otherMemberRoleID) otherRequests.push_back(request);
  }
  for (const auto& request : otherRequests) {
    co_await ReleaseContext(Accept(request));
  }
  const auto suggestions = co_await ReleaseContext(GetSugIn(*role));
  SuggestionList otherSuggestions;
  for (const auto& suggestion : suggestions) {
    if (!SameRow(*suggestion, self) && GetOtherMember(*suggestion, roleID) == otherMemberRoleID)
      otherSuggestions.push_back(suggestion);
  }
  for (const auto& suggestion : otherSuggestions) {
    co_await ReleaseContext(Accept(suggestion, roleID));
  }
  co_return row;
}

// --- accepting and confirming ---

Platform::Task<Extensions::ConnectionPair> Extensions::Accept(std::shared_ptr<DbRequestedConnectionsMaster> request) {
  if (!request) throw Platform::ArgumentNullException("request");
  request->SetStatus(DbStatusMasterKeys::Accepted);
  const auto sender = co_await ReleaseContext(GetSender(*request));
  co_await ReleaseContext(SetSenderStatus(request, DbStatusMasterKeys::Accepted, sender));
  co_await ReleaseContext(SetRequesteeStatus(request, DbStatusMasterKeys::Accepted));
  request->SetRequesteeResponseDate(Platform::DateTime::Now());
  const auto requesterSide = co_await ReleaseContext(AddConnection(request, sender, request->RequesteeMRID()));
  const auto requestee = co_await ReleaseContext(AppManager::Members()->GetRole(request->RequesteeMRID()));
  const auto requesteeSide = co_await ReleaseContext(AddConnection(request, requestee, sender->MemberRoleID()));
  co_return ConnectionPair{requesterSide, requesteeSide};
}

Platform::Task<bool> Extensions::Accept(std::shared_ptr<DbSuggestedConnectionsMaster> suggestion,
                                        std::int64_t memberRoleID) {
  if (!suggestion) throw Platform::ArgumentNullException("suggestion");
  if (GetOtherMember(*suggestion, memberRoleID) == DbMemberRoleMaster::None)
    throw Platform::ArgumentException("A member not part of this connection tried to accept it.", "memberRoleID");
  const bool first = memberRoleID == suggestion->Suggestee1MRID();
  const auto otherWaits = [&suggestion, first] {
    return (first ? suggestion->Suggestee2Status() : suggestion->Suggestee1Status()) ==
           DbStatusMasterKeys::AcceptedWaiting;
  };

  co_await ReleaseContext(ReadSuggesteeStatuses(suggestion));
  if (first) {
    suggestion->SetSuggestee1ResponseDate(Platform::DateTime::Now());
  } else {
    suggestion->SetSuggestee2ResponseDate(Platform::DateTime::Now());
  }
  if (otherWaits()) {
    co_await ReleaseContext(Confirm(suggestion));
    co_return true;
  }
  // Only a live row sends its status; the wait below is for this row's own updates, so that a
  // refused waiting status fails the acceptance and nobody else's failures are taken.
  std::optional<Client::KelvoraClient::UpdateWatch> watch;
  if (suggestion->FireEvents()) watch.emplace(DatabaseClient()->WatchUpdates({suggestion}));
  if (first) {
    co_await ReleaseContext(SetSuggestee1Status(suggestion, DbStatusMasterKeys::AcceptedWaiting));
  } else {
    co_await ReleaseContext(SetSuggestee2Status(suggestion, DbStatusMasterKeys::AcceptedWaiting));
  }
  // Once this waiting status is on the service, whichever suggestee reads after it sees both
  // waiting: the other one may have accepted on its device in the meantime.
  if (watch) {
    const auto failures = co_await ReleaseContext(watch->WaitUntilFinished());
    if (!failures.empty()) std::rethrow_exception(failures.front().Error);
    co_await ReleaseContext(ReadSuggesteeStatuses(suggestion));
    if (otherWaits()) {
      co_await ReleaseContext(Confirm(suggestion));
      co_return true;
    }
  }
  co_return false;
}

Platform::Task<Extensions::ConnectionPair> Extensions::Confirm(
    std::shared_ptr<DbSuggestedConnectionsMaster> suggestion) {
  if (!suggestion) throw Platform::ArgumentNullException("suggestion");
  suggestion->SetStatus(DbStatusMasterKeys::Accepted);
  co_await ReleaseContext(SetSenderStatus(suggestion, DbStatusMasterKeys::Accepted));
  co_await ReleaseContext(SetSuggestee1Status(suggestion, DbStatusMasterKeys::Accepted));
  co_await ReleaseContext(SetSuggestee2Status(suggestion, DbStatusMasterKeys::Accepted));
  const auto suggestee1 = co_await ReleaseContext(GetSuggestee1(*suggestion));
  const auto firstSide = co_await ReleaseContext(AddConnection(suggestion, suggestee1, suggestion->Suggestee2MRID()));
  const auto suggestee2 = co_await ReleaseContext(GetSuggestee2(*suggestion));
  const auto secondSide = co_await ReleaseContext(AddConnection(suggestion, suggestee2, suggestion->Suggestee1MRID()));
  co_return ConnectionPair{firstSide, secondSide};
}

}  // namespace Kelvora::App
