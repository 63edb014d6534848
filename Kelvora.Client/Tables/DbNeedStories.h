// DbNeedStories: one row of table "ns". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbNeedStories>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbNeedStories::GetParentCondition(parentKey);   // ns.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbNeedStoriesBase.h"

namespace Kelvora::Client::Tables {

class DbNeedStories final : public DbNeedStoriesBase {
 public:
  explicit DbNeedStories(Passkey key) : DbNeedStoriesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
