// DbNeedMembers: one row of table "nm3". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbNeedMembers>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbNeedMembers::GetParentCondition(parentKey);   // nm3.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbNeedMembersBase.h"

namespace Kelvora::Client::Tables {

class DbNeedMembers final : public DbNeedMembersBase {
 public:
  explicit DbNeedMembers(Passkey key) : DbNeedMembersBase(key) {}
};

}  // namespace Kelvora::Client::Tables
