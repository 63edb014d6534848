#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionOut> DbMemRequestedConnectionOut::Create(std::int64_t requestID,
                                                                                 DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionOut>(status);
  row->SetRequestID(requestID);
  return row;
}

std::shared_ptr<IDbList> DbMemRequestedConnectionOut::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemRequestedConnectionOutList<>);
}

std::shared_ptr<IDbMasterParent> DbMemRequestedConnectionOut::GetPermissionsInfo(std::type_index initialType,
                                                                                 std::int64_t& pid,
                                                                                 bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(),
                                          &DbMemberRoleMaster::MemRequestedConnectionOutList<>,
                                          &DbMemberRoleMaster::MemRequestedConnectionOutPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
