#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionIn> DbMemRequestedConnectionIn::Create(std::int64_t requestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionIn>(status);
  row->SetRequestID(requestID);
  return row;
}

std::shared_ptr<IDbList> DbMemRequestedConnectionIn::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemRequestedConnectionInList<>);
}

std::shared_ptr<IDbMasterParent> DbMemRequestedConnectionIn::GetPermissionsInfo(std::type_index initialType,
                                                                                std::int64_t& pid,
                                                                                bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(),
                                          &DbMemberRoleMaster::MemRequestedConnectionInList<>,
                                          &DbMemberRoleMaster::MemRequestedConnectionInPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
