// DbMemSuggestedConnectionOut: one row of table "msco". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemSuggestedConnectionOut>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemSuggestedConnectionOut::GetParentCondition(parentKey);   // msco.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemSuggestedConnectionOutBase.h"

namespace Kelvora::Client::Tables {

class DbMemSuggestedConnectionOut final : public DbMemSuggestedConnectionOutBase {
 public:
  explicit DbMemSuggestedConnectionOut(Passkey key) : DbMemSuggestedConnectionOutBase(key) {}
};

}  // namespace Kelvora::Client::Tables
