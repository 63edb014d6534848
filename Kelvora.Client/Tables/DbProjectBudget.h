// DbProjectBudget: one row of table "pb". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectBudget>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectBudget::GetParentCondition(parentKey);   // pb.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectBudgetBase.h"

namespace Kelvora::Client::Tables {

class DbProjectBudget final : public DbProjectBudgetBase {
 public:
  explicit DbProjectBudget(Passkey key) : DbProjectBudgetBase(key) {}
};

}  // namespace Kelvora::Client::Tables
