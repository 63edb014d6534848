/*
 * Builds a new row for a suggestion: the generic factory takes the status, and the suggestion's ID
 * is set before the row is returned.
 */
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemSuggestedConnectionIn> DbMemSuggestedConnectionIn::Create(std::int64_t suggestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemSuggestedConnectionIn>(status);
  row->SetSuggestID(suggestID);
  return row;
}

}  // namespace Kelvora::Client::Tables
