/*
 * Finds a task row's list and permission master through its parent role, with the lookup itself
 * left to ChildRowSupport.
 */
#include "Kelvora.Client/Tables/DbMemberTasks.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberTasks::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberTasksList<>);
}

// pid is passed on by reference, so the caller's variable can change as well as the returned
// master. fromDbList has no effect here.
std::shared_ptr<IDbMasterParent> DbMemberTasks::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberTasksList<>,
                                          &DbMemberRoleMaster::MemberTasksPID, initialType, pid);
}
}  // namespace Kelvora::Client::Tables
