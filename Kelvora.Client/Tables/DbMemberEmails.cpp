/*
 * Ties an e-mail row to its parent role: both methods hand ChildRowSupport the parent and pointers
 * to the role's e-mail members, and return what it finds.
 */
#include "Kelvora.Client/Tables/DbMemberEmails.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberEmails::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberEmailsList<>);
}

std::shared_ptr<IDbMasterParent> DbMemberEmails::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  // The caller's fromDbList flag is not passed on, so it cannot change the answer.
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberEmailsList<>,
                                          &DbMemberRoleMaster::MemberEmailsPID, initialType, pid);
}
}  // namespace Kelvora::Client::Tables
