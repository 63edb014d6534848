/*
 * Connects a project row to its parent role: the list lookup and the permission search both run in
 * ChildRowSupport, steered by the role members passed to it.
 */
#include "Kelvora.Client/Tables/DbMemberProjects.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberProjects::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberProjectsList<>);
}

std::shared_ptr<IDbMasterParent> DbMemberProjects::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                      bool /*fromDbList*/) {
  // The row's own permissionsID goes in beside the role's MemberProjectsPID; fromDbList is
  // ignored.
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberProjectsList<>,
                                          &DbMemberRoleMaster::MemberProjectsPID, initialType, pid);
}
}  // namespace Kelvora::Client::Tables
