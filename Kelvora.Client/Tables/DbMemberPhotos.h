// DbMemberPhotos: one row of table "mp3". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberPhotos::GetParentCondition(parentKey);   // mp3.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberPhotosBase.h"

namespace Kelvora::Client::Tables {

class DbMemberPhotos final : public DbMemberPhotosBase {
 public:
  explicit DbMemberPhotos(Passkey key) : DbMemberPhotosBase(key) {}
};

}  // namespace Kelvora::Client::Tables
