/*
 * Ties a member row to its project's members list; the search is given the row's own permission
 * set, the parent and getters for the list and its column.
 */
#include "Kelvora.Client/Tables/DbProjectMembers.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectMembers::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbProjectMaster::ProjectMembersList);
}

std::shared_ptr<IDbMasterParent> DbProjectMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                      bool /*fromDbList*/) {
  // The getters are passed unevaluated, so nothing is read from a parent here.
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectMaster::ProjectMembersList,
                                          &DbProjectMaster::ProjectMembersPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
