#include "Kelvora.Client/Tables/DbProjectMembers.h"

#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectMembers::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->ProjectMembersList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbProjectMembers::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                      bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->ProjectMembersList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A project without lists answers as its list would: the list's column, then the project.
  if (pid == -1) {
    if (auto id = parent->ProjectMembersPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
