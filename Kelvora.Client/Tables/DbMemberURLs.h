// DbMemberURLs: one row of table "mul". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberURLs>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberURLs::GetParentCondition(parentKey);   // mul.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberURLsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberURLs final : public DbMemberURLsBase {
 public:
  explicit DbMemberURLs(Passkey key) : DbMemberURLsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
