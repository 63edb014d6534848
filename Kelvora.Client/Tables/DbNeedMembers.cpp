#include "Kelvora.Client/Tables/DbNeedMembers.h"

#include "Kelvora.Client/Tables/DbNeedMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbNeedMembers::ParentList() const {
  auto parent = DbParent();
  if (!parent) return nullptr;
  return parent->NeedMembersList();
}

std::shared_ptr<IDbMasterParent> DbNeedMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent || !parent->NeedMembersList()) return nullptr;
  return parent->NeedMembersList()->GetPermissionsInfo(initialType, pid, false);
}

}  // namespace Kelvora::Client::Tables
