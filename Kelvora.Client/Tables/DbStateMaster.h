// DbStateMaster: one row of table "sm3". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbStateMaster>(DbStatusMasterKeys::Active);   // a new row
//   row->ToRowString();                                              // its VALUES tuple
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbStateMasterBase.h"

namespace Kelvora::Client::Tables {

class DbStateMaster final : public DbStateMasterBase {
 public:
  explicit DbStateMaster(Passkey key) : DbStateMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
