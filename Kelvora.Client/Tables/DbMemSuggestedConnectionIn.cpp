#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemSuggestedConnectionIn> DbMemSuggestedConnectionIn::Create(std::int64_t suggestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemSuggestedConnectionIn>(status);
  row->SetSuggestID(suggestID);
  return row;
}

std::shared_ptr<IDbList> DbMemSuggestedConnectionIn::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemSuggestedConnectionInList<>);
}

std::shared_ptr<IDbMasterParent> DbMemSuggestedConnectionIn::GetPermissionsInfo(std::type_index initialType,
                                                                                std::int64_t& pid,
                                                                                bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(),
                                          &DbMemberRoleMaster::MemSuggestedConnectionInList<>,
                                          &DbMemberRoleMaster::MemSuggestedConnectionInPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
