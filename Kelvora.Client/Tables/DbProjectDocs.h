// DbProjectDocs: one row of table "pd2". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectDocs::GetParentCondition(parentKey);   // pd2.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectDocsBase.h"

namespace Kelvora::Client::Tables {

class DbProjectDocs final : public DbProjectDocsBase {
 public:
  explicit DbProjectDocs(Passkey key) : DbProjectDocsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
