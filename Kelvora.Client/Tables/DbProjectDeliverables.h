// DbProjectDeliverables: one row of table "pd". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectDeliverables>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectDeliverables::GetParentCondition(parentKey);   // pd.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectDeliverablesBase.h"

namespace Kelvora::Client::Tables {

class DbProjectDeliverables final : public DbProjectDeliverablesBase {
 public:
  explicit DbProjectDeliverables(Passkey key) : DbProjectDeliverablesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
