// DbMemRequestedConnectionIn: one row of table "mrci". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemRequestedConnectionIn>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemRequestedConnectionIn::GetParentCondition(parentKey);   // mrci.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemRequestedConnectionInBase.h"

namespace Kelvora::Client::Tables {

class DbMemRequestedConnectionIn final : public DbMemRequestedConnectionInBase {
 public:
  explicit DbMemRequestedConnectionIn(Passkey key) : DbMemRequestedConnectionInBase(key) {}
};

}  // namespace Kelvora::Client::Tables
