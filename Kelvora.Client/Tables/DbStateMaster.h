// DbStateMaster: one row of table "sm3", a state of a country, which member addresses and postal
// codes name by its 16-bit key. Everything comes from the generated base (schema.json): the
// columns, `Name`, the VALUES tuple (the key is written as a value) and the JSON form.
//
//   auto row = DbRow::CreateForReading<DbStateMaster>();   // rows come from the service
//   row->Name();                                           // shown on member profiles
//
// The client never creates state rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbStateMasterBase.h"

namespace Kelvora::Client::Tables {

class DbStateMaster final : public DbStateMasterBase {
 public:
  explicit DbStateMaster(Passkey key) : DbStateMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
