// DbProjectActivity: one row of table "pa". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectActivity::GetParentCondition(parentKey);   // pa.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectActivityBase.h"

namespace Kelvora::Client::Tables {

class DbProjectActivity final : public DbProjectActivityBase {
 public:
  explicit DbProjectActivity(Passkey key) : DbProjectActivityBase(key) {}
};

}  // namespace Kelvora::Client::Tables
