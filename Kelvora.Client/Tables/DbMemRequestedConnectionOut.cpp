#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionOut> DbMemRequestedConnectionOut::Create(std::int64_t requestID,
                                                                                 DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionOut>(status);
  row->SetRequestID(requestID);
  return row;
}

std::shared_ptr<IDbList> DbMemRequestedConnectionOut::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->MemRequestedConnectionOutList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbMemRequestedConnectionOut::GetPermissionsInfo(std::type_index initialType,
                                                                                 std::int64_t& pid,
                                                                                 bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->MemRequestedConnectionOutList())
    return list->GetPermissionsInfo(initialType, pid, false);
  // A role without lists answers as its list would: the list's column, then the role.
  if (pid == -1) {
    if (auto id = parent->MemRequestedConnectionOutPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables
