#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemSuggestedConnectionIn> DbMemSuggestedConnectionIn::Create(std::int64_t suggestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemSuggestedConnectionIn>(status);
  row->SetSuggestID(suggestID);
  return row;
}

std::shared_ptr<IDbList> DbMemSuggestedConnectionIn::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->MemSuggestedConnectionInList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbMemSuggestedConnectionIn::GetPermissionsInfo(std::type_index initialType,
                                                                                std::int64_t& pid,
                                                                                bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->MemSuggestedConnectionInList())
    return list->GetPermissionsInfo(initialType, pid, false);
  // A role without lists answers as its list would: the list's column, then the role.
  if (pid == -1) {
    if (auto id = parent->MemSuggestedConnectionInPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
