// DbProjectNeeds: one row of table "pn". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectNeeds>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectNeeds::GetParentCondition(parentKey);   // pn.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectNeedsBase.h"

namespace Kelvora::Client::Tables {

class DbProjectNeeds final : public DbProjectNeedsBase {
 public:
  explicit DbProjectNeeds(Passkey key) : DbProjectNeedsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
