// DbMemSuggestedConnectionIn: one row of table "msci". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemSuggestedConnectionIn>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemSuggestedConnectionIn::GetParentCondition(parentKey);   // msci.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemSuggestedConnectionInBase.h"

namespace Kelvora::Client::Tables {

class DbMemSuggestedConnectionIn final : public DbMemSuggestedConnectionInBase {
 public:
  explicit DbMemSuggestedConnectionIn(Passkey key) : DbMemSuggestedConnectionInBase(key) {}
};

}  // namespace Kelvora::Client::Tables
