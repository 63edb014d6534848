#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionIn> DbMemRequestedConnectionIn::Create(std::int64_t requestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionIn>(status);
  row->SetRequestID(requestID);
  return row;
}

std::shared_ptr<IDbList> DbMemRequestedConnectionIn::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->MemRequestedConnectionInList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbMemRequestedConnectionIn::GetPermissionsInfo(std::type_index initialType,
                                                                                std::int64_t& pid,
                                                                                bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->MemRequestedConnectionInList())
    return list->GetPermissionsInfo(initialType, pid, false);
  // A role without lists answers as its list would: the list's column, then the role.
  if (pid == -1) {
    if (auto id = parent->MemRequestedConnectionInPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
