// DbProjectMembers: one row of table "pm6". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectMembers::GetParentCondition(parentKey);   // pm6.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectMembersBase.h"

namespace Kelvora::Client::Tables {

class DbProjectMembers final : public DbProjectMembersBase {
 public:
  explicit DbProjectMembers(Passkey key) : DbProjectMembersBase(key) {}
};

}  // namespace Kelvora::Client::Tables
