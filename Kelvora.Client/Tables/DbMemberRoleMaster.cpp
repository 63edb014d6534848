/*
 * Creates a role with its key and lists, and answers permission searches with the role itself.
 */
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemberRoleMaster> DbMemberRoleMaster::Create(KelvoraClient& client, std::int64_t memberRoleID,
                                                               DbStatusMasterKeys status) {
  auto role = DbRow::Create<DbMemberRoleMaster>(status);
  role->SetMemberRoleID(memberRoleID);
  role->CreateDbLists(client);
  return role;
}

// The row must already be held by a std::shared_ptr, or shared_from_this throws.
std::shared_ptr<DbMemberRoleMaster> DbMemberRoleMaster::Self() const {
  return std::const_pointer_cast<DbMemberRoleMaster>(
      std::static_pointer_cast<const DbMemberRoleMaster>(shared_from_this()));
}

std::shared_ptr<IDbMasterParent> DbMemberRoleMaster::GetPermissionsInfo(std::type_index /*initialType*/,
                                                                        std::int64_t& pid, bool /*fromDbList*/) {
  // Only -1 is replaced: an incoming 57 stays 57, while -1 becomes permissionsID, which may still
  // be 0.
  if (pid == -1) pid = permissionsID;
  return Self();
}

}  // namespace Kelvora::Client::Tables
