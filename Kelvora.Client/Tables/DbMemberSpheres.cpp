/*
 * Connects a sphere row to its parent role: both methods start from DbParent() and pass
 * ChildRowSupport member pointers saying which of the role's lists holds the row.
 */
#include "Kelvora.Client/Tables/DbMemberSpheres.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberSpheres::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberSpheresList<>);
}

// The list getter here must be the one ParentList names, and MemberSpheresPID must belong to that
// same list.
std::shared_ptr<IDbMasterParent> DbMemberSpheres::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                     bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberSpheresList<>,
                                          &DbMemberRoleMaster::MemberSpheresPID, initialType, pid);
}
}  // namespace Kelvora::Client::Tables
