/*
 * Ties a link row to the role above it, for finding both the list it sits in and the master that
 * governs its rights.
 */
#include "Kelvora.Client/Tables/DbMemberURLs.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

// Names the getter rather than calling it, so this row needs no check of its own on what
// DbParent() returns.
std::shared_ptr<IDbList> DbMemberURLs::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberURLsList<>);
}

std::shared_ptr<IDbMasterParent> DbMemberURLs::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                  bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberURLsList<>,
                                          &DbMemberRoleMaster::MemberURLsPID, initialType, pid);
}
}  // namespace Kelvora::Client::Tables
