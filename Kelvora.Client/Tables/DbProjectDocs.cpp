#include "Kelvora.Client/Tables/DbProjectDocs.h"

#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectDocs::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->ProjectDocsList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbProjectDocs::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->ProjectDocsList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A project without lists answers as its list would: the list's column, then the project.
  if (pid == -1) {
    if (auto id = parent->ProjectDocsPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
