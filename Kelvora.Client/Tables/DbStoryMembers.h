// DbStoryMembers: one row of table "sm6". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbStoryMembers>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbStoryMembers::GetParentCondition(parentKey);   // sm6.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbStoryMembersBase.h"

namespace Kelvora::Client::Tables {

class DbStoryMembers final : public DbStoryMembersBase {
 public:
  explicit DbStoryMembers(Passkey key) : DbStoryMembersBase(key) {}
};

}  // namespace Kelvora::Client::Tables
