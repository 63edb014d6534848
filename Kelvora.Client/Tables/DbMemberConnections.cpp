/*
 * Tells which roles given to a connection are in force by pairing two lists by index. The
 * single-index checks rest on RoleStatusAt, while RolesInForce walks both lists itself.
 */
#include "Kelvora.Client/Tables/DbMemberConnections.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::optional<DbStatusMasterKeys> DbMemberConnections::RoleStatusAt(std::size_t index) const {
  if (!statusList) return std::nullopt;
  // One snapshot, so a concurrent change cannot move the end between the check and the read.
  const auto statuses = statusList->Snapshot();
  if (index >= statuses.size()) return std::nullopt;
  return static_cast<DbStatusMasterKeys>(statuses[index]);
}

bool DbMemberConnections::IsRoleInForce(std::size_t index) const {
  // An absent status compares unequal to Active, so a missing entry gives false.
  return RoleStatusAt(index) == DbStatusMasterKeys::Active;
}

std::vector<std::int64_t> DbMemberConnections::RolesInForce() const {
  std::vector<std::int64_t> result;
  if (!roleIDList || !statusList) return result;
  const auto roles = roleIDList->Snapshot();
  const auto statuses = statusList->Snapshot();
  // Stops at the shorter list: roles {4203, 4301} with statuses {Active} give {4203}.
  for (std::size_t i = 0; i < roles.size() && i < statuses.size(); ++i) {
    if (static_cast<DbStatusMasterKeys>(statuses[i]) == DbStatusMasterKeys::Active) result.push_back(roles[i]);
  }
  return result;
}

}  // namespace Kelvora::Client::Tables
