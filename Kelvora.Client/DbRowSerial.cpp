/*
 * Guards a row's key with a flag that says whether the key was ever assigned. SetRowID and
 * OnDeserialization raise the flag, while RowID and Equals consult it before trusting the key.
 */
#include "Kelvora.Client/DbRowSerial.h"

#include <typeinfo>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"

namespace Kelvora::Client {

std::int64_t DbRowSerial::RowID() const {
  if (!pKeySet_) {
    throw Platform::InvalidOperationException(
        Platform::Format("Attempted to access {0} rowID before it was set using {1}.{2}() or by deserialization.",
                         Platform::TypeNameOf(typeid(*this)), "KelvoraClient", "Insert"));
  }
  return ID();
}

void DbRowSerial::SetRowID(std::int64_t value) {
  // The key is stored before the flag is raised, so a SetID that throws does not mark the row as
  // set.
  SetID(value);
  pKeySet_ = true;
}

bool DbRowSerial::Equals(const DbRow* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  // Both flags are tested before the keys are read, since RowID and PKey throw on an unset key.
  if (!pKeySet_) return false;
  if (typeid(*this) != typeid(*other)) return false;
  // Same run-time class, so `other` is a serial row too.
  const auto& otherSerial = dynamic_cast<const DbRowSerial&>(*other);
  if (!otherSerial.pKeySet_) return false;
  return RowID() == otherSerial.PKey();
}

void DbRowSerial::OnDeserialization() {
  DbRow::OnDeserialization();
  pKeySet_ = true;
}

}  // namespace Kelvora::Client
