// DbPhoneEmailTypes: one row of table "pet", a named kind of phone number or e-mail address (the
// `phType` of member phones and `emailType` of member e-mails). Everything comes from the
// generated base (schema.json); the table has no key enumeration.
//
//   auto row = DbRow::CreateForReading<DbPhoneEmailTypes>();   // rows come from the service
//   row->Name();
//
// The client never creates these rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/Tables/Generated/DbPhoneEmailTypesBase.h"

namespace Kelvora::Client::Tables {

class DbPhoneEmailTypes final : public DbPhoneEmailTypesBase {
 public:
  explicit DbPhoneEmailTypes(Passkey key) : DbPhoneEmailTypesBase(key) {}
};

}  // namespace Kelvora::Client::Tables
