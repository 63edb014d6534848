// DbHelpMaster: one row of table "hm2", the help text that fields and features point at by their
// `helpCode` (the row's key). Everything comes from the generated base (schema.json): the
// descriptions with their setters, `RelatedHelpCodesList`, the tuple and the JSON form.
//
//   auto help = co_await client.SearchRows<DbHelpMaster>(DbRow::GetPKeyCondition<DbHelpMaster>(code), true);
//   help[0]->LongDesc();
//
// Help texts are catalogue data: shown as they are, or formatted only through CatalogueFormat.
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbHelpMasterBase.h"

namespace Kelvora::Client::Tables {

class DbHelpMaster final : public DbHelpMasterBase {
 public:
  explicit DbHelpMaster(Passkey key) : DbHelpMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
