// DbMemberAddresses: one row of table "ma". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberAddresses::GetParentCondition(parentKey);   // ma.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberAddressesBase.h"

namespace Kelvora::Client::Tables {

class DbMemberAddresses final : public DbMemberAddressesBase {
 public:
  explicit DbMemberAddresses(Passkey key) : DbMemberAddressesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
