// DbFeatureMaster: one row of table "fm". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbFeatureMaster>(DbStatusMasterKeys::Active);   // a new row
//   row->ToRowString();                                              // its VALUES tuple
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbFeatureMasterBase.h"

namespace Kelvora::Client::Tables {

class DbFeatureMaster final : public DbFeatureMasterBase {
 public:
  explicit DbFeatureMaster(Passkey key) : DbFeatureMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
