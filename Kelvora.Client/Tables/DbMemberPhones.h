// DbMemberPhones: one row of table "mp2". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberPhones::GetParentCondition(parentKey);   // mp2.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberPhonesBase.h"

namespace Kelvora::Client::Tables {

class DbMemberPhones final : public DbMemberPhonesBase {
 public:
  explicit DbMemberPhones(Passkey key) : DbMemberPhonesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
