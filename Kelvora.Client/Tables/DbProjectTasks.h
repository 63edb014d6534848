// DbProjectTasks: one row of table "pt". The columns, their properties and descriptors, the VALUES
// tuple and the JSON form come from the generated base (schema.json); this class adds the
// table's own operations.
//
//   auto row = DbRow::Create<DbProjectTasks>(DbStatusMasterKeys::Active);   // a new child row
//   row->SetParentID(parentKey);
//   auto children = DbProjectTasks::GetParentCondition(parentKey);   // pt.parentID = parentKey
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr. Not
// locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbProjectTasksBase.h"

namespace Kelvora::Client::Tables {

class DbProjectTasks final : public DbProjectTasksBase {
 public:
  explicit DbProjectTasks(Passkey key) : DbProjectTasksBase(key) {}
};

}  // namespace Kelvora::Client::Tables
