// DbMemberSpheres: one row of table "ms3". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberSpheres>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberSpheres::GetParentCondition(parentKey);   // ms3.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberSpheresBase.h"

namespace Kelvora::Client::Tables {

class DbMemberSpheres final : public DbMemberSpheresBase {
 public:
  explicit DbMemberSpheres(Passkey key) : DbMemberSpheresBase(key) {}
};

}  // namespace Kelvora::Client::Tables
