// DbRowSerial: the row base of tables whose 64-bit key the service assigns on insert.
//
//   auto row = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);
//   row->PKeySet();   // false: row->RowID() throws until the client's Insert sets the key
//   row->SetRowID(77);   // the client, after the insert answered; PKeySet() is now true
//
// A table class overrides ID()/SetID() to read and write its own key field (no event);
// writing ID does not mark the key as set. Reading from JSON or a local file marks it set,
// whatever value the key field received. Not locked: the client writes the key flag during
// insert and registration.
#pragma once

#include <cstdint>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/IDbRow.h"

namespace Kelvora::Client {

class DbRowSerial : public DbRow, public virtual IDbRowOf<std::int64_t> {
 public:
  // The key; throws InvalidOperationException "Attempted to access {0} rowID before it was set
  // using KelvoraClient.Insert() or by deserialization." while it is not set.
  [[nodiscard]] std::int64_t RowID() const override;
  // For the client after an insert: writes ID, then marks the key as set.
  void SetRowID(std::int64_t value);
  [[nodiscard]] std::int64_t PKey() const override { return RowID(); }
  [[nodiscard]] bool PKeySet() const noexcept { return pKeySet_; }

  // The stored key field, read and written without any event or check.
  [[nodiscard]] virtual std::int64_t ID() const = 0;
  virtual void SetID(std::int64_t value) = 0;

  // An unsaved serial row equals only itself; the comparison never throws.
  [[nodiscard]] bool Equals(const DbRow* other) const override;
  // Initialize(), then the key counts as set.
  void OnDeserialization() override;

 protected:
  DbRowSerial() = default;
  // The copy of a table's copy operation has no key: PKeySet() is false.
  DbRowSerial(const DbRowSerial& other) : IDbRow(), IDbRowOf<std::int64_t>(), DbRow(other) {}

 private:
  bool pKeySet_ = false;
};

}  // namespace Kelvora::Client
