// DbProjectPhotos: one row of table "pp". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectPhotos::GetParentCondition(parentKey);   // pp.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbProjectPhotos final : public DbProjectPhotosBase {
 public:
  explicit DbProjectPhotos(Passkey key) : DbProjectPhotosBase(key) {}
};

}  // namespace Kelvora::Client::Tables
