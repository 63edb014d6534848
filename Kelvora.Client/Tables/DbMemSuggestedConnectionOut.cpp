#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemSuggestedConnectionOut> DbMemSuggestedConnectionOut::Create(std::int64_t suggestID,
                                                                                 DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemSuggestedConnectionOut>(status);
  row->SetSuggestID(suggestID);
  return row;
}

std::shared_ptr<IDbList> DbMemSuggestedConnectionOut::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemSuggestedConnectionOutList<>);
}

std::shared_ptr<IDbMasterParent> DbMemSuggestedConnectionOut::GetPermissionsInfo(std::type_index initialType,
                                                                                 std::int64_t& pid,
                                                                                 bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(),
                                          &DbMemberRoleMaster::MemSuggestedConnectionOutList<>,
                                          &DbMemberRoleMaster::MemSuggestedConnectionOutPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
