#include "Kelvora.Client/Tables/DbProjectActivity.h"

#include "Kelvora.Client/Tables/DbProjectTasks.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectActivity::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->ProjectActivityList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbProjectActivity::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                       bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->ProjectActivityList()) return list->GetPermissionsInfo(initialType, pid, false);
  if (pid == -1) {
    if (auto id = parent->ProjectActivityPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
