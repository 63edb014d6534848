/*
 * Builds needs together with their child lists and ends the permission search that child rows pass
 * upwards.
 */
#include "Kelvora.Client/Tables/DbNeedMaster.h"

#include <utility>

namespace Kelvora::Client::Tables {

std::shared_ptr<DbNeedMaster> DbNeedMaster::Create(KelvoraClient& client, DbStatusMasterKeys status) {
  auto need = DbRow::Create<DbNeedMaster>(status);
  // Runs once a shared_ptr owns the row, since the lists refer back to it weakly.
  need->CreateDbLists(client);
  return need;
}

std::shared_ptr<IDbListOf<IDbMembersChild>> DbNeedMaster::MembersList() const {
  auto members = NeedMembersList();
  // Each call wraps the list in a new view, so compare contents, not view pointers.
  return members ? std::make_shared<MembersListView<DbNeedMembers>>(std::move(members)) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbNeedMaster::GetPermissionsInfo(std::type_index /*initialType*/, std::int64_t& pid,
                                                                  bool /*fromDbList*/) {
  // Only -1 is replaced: a pid of 42 found lower down stays 42.
  if (pid == -1) pid = permissionsID;
  return std::static_pointer_cast<DbNeedMaster>(shared_from_this());
}

}  // namespace Kelvora::Client::Tables
