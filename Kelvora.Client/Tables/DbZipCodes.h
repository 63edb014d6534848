// DbZipCodes: one row of table "zc", a postal code with its city, state, county, country, time
// zone, suburbs and telephone area codes. The service fills the table; the client only reads it.
// The columns, the tuple and the JSON form come from the generated base; this class adds the
// postal-code text descriptor and the lookup condition.
//
//   auto where = DbZipCodes::GetZipCodeCondition(userText);   // zc.zipCode = <encoded text>
//   address->SetZipCode(*found);                               // fills the address from the row
//
// Rows come from the service (DbRow::CreateForReading) and are held as std::shared_ptr. Not
// locked.
#pragma once

#include <memory>
#include <string_view>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/Tables/Generated/DbZipCodesBase.h"

namespace Kelvora::Client {
class Condition;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {

class DbZipCodes final : public DbZipCodesBase {
 public:
  explicit DbZipCodes(Passkey key) : DbZipCodesBase(key) {}

  // zc.zipCode, the postal code as written.
  [[nodiscard]] static ColumnInfo ZipCodeColumn();
  // zc.zipCode equal to `zipCode`, which is written as an escaped text literal: any text is a
  // value here, never SQL.
  [[nodiscard]] static std::shared_ptr<Condition> GetZipCodeCondition(std::string_view zipCode);
};

}  // namespace Kelvora::Client::Tables
