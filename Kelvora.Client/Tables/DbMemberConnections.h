// DbMemberConnections: one row of table "mc2". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberConnections::GetParentCondition(parentKey);   // mc2.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberConnectionsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberConnections final : public DbMemberConnectionsBase {
 public:
  explicit DbMemberConnections(Passkey key) : DbMemberConnectionsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
