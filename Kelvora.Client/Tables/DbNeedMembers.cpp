/*
 * Lets a need's member row reach its list and permission master by way of the need that holds it.
 */
#include "Kelvora.Client/Tables/DbNeedMembers.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbNeedMembers::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbNeedMaster::NeedMembersList);
}

// The row's own permissionsID goes in first, next to the need's NeedMembersPID; keep the getter
// and the PID from the same list.
std::shared_ptr<IDbMasterParent> DbNeedMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbNeedMaster::NeedMembersList,
                                          &DbNeedMaster::NeedMembersPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
