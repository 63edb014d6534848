// DbMemberProjects: one row of table "mp6". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberProjects>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberProjects::GetParentCondition(parentKey);   // mp6.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberProjectsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberProjects final : public DbMemberProjectsBase {
 public:
  explicit DbMemberProjects(Passkey key) : DbMemberProjectsBase(key) {}
};

}  // namespace Kelvora::Client::Tables
