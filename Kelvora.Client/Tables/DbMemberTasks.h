// DbMemberTasks: one row of table "mt2". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbMemberTasks>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbMemberTasks::GetParentCondition(parentKey);   // mt2.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbMemberTasksBase.h"

namespace Kelvora::Client::Tables {

class DbMemberTasks final : public DbMemberTasksBase {
 public:
  explicit DbMemberTasks(Passkey key) : DbMemberTasksBase(key) {}
};

}  // namespace Kelvora::Client::Tables
