// DbCountryMaster: one row of table "cm4", a country with its codes, phone prefix and languages
// (the `country` of addresses, states and postal codes). Everything comes from the generated base
// (schema.json): `ISO3Abbrev`, `Name`, `LanguageList` (an empty list writes '{}'), the tuple and
// the JSON form.
//
//   auto row = DbRow::CreateForReading<DbCountryMaster>();   // rows come from the service
//   row->ISO3Abbrev();                                       // shown for a member's country
//
// Rows are held as std::shared_ptr. Not locked: setters raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbCountryMasterBase.h"

namespace Kelvora::Client::Tables {

class DbCountryMaster final : public DbCountryMasterBase {
 public:
  explicit DbCountryMaster(Passkey key) : DbCountryMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
