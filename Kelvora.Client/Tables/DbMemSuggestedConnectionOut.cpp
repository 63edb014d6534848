/*
 * Builds a row carrying a suggestion's key and a status; the status goes in at creation, the key
 * afterwards through its setter.
 */
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemSuggestedConnectionOut> DbMemSuggestedConnectionOut::Create(std::int64_t suggestID,
                                                                                 DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemSuggestedConnectionOut>(status);
  row->SetSuggestID(suggestID);
  return row;
}

}  // namespace Kelvora::Client::Tables
