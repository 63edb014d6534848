// DbMemRequestedConnectionOut: one row of table "mrco". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemRequestedConnectionOut>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemRequestedConnectionOut::GetParentCondition(parentKey);   // mrco.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemRequestedConnectionOutBase.h"

namespace Kelvora::Client::Tables {

class DbMemRequestedConnectionOut final : public DbMemRequestedConnectionOutBase {
 public:
  explicit DbMemRequestedConnectionOut(Passkey key) : DbMemRequestedConnectionOutBase(key) {}
};

}  // namespace Kelvora::Client::Tables
