/*
 * Reads a field's input limit, failing when it is NULL, and replaces its JSON text with a change
 * event.
 */
#include "Kelvora.Client/Tables/DbFieldMaster.h"

#include <string>
#include <utility>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/Tables/ColumnSupport.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

std::int32_t DbFieldMaster::GetMaxCharacters() const {
  if (!maxCharacters) {
    throw Platform::InvalidOperationException(
        Platform::Format(NullColumnFormat, "maxCharacters", name.value_or(std::string())));
  }
  return *maxCharacters;
}

void DbFieldMaster::SetJsonValue(std::optional<std::string> value) {
  // Runs before any change, so invalid text throws with the old value still stored and no event
  // raised.
  ColumnSupport::RequireUtf8(value);
  if (ColumnSupport::SameValue(jsonValue, value)) return;
  // Taken before the assignment, because the event reports both values.
  const ColumnValue oldValue(jsonValue);
  jsonValue = std::move(value);
  FireChanged(ColumnInfo(std::string(Abbr), "jsonValue", ChangedEventType::StringNullable), oldValue,
              ColumnValue(jsonValue));
}

}  // namespace Kelvora::Client::Tables
