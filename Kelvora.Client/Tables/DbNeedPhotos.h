// DbNeedPhotos: one row of table "np". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbNeedPhotos>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbNeedPhotos::GetParentCondition(parentKey);   // np.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbNeedPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbNeedPhotos final : public DbNeedPhotosBase {
 public:
  explicit DbNeedPhotos(Passkey key) : DbNeedPhotosBase(key) {}
};

}  // namespace Kelvora::Client::Tables
