// ColumnSupport: what the generated table classes share: the setter's equality rule and the
// reading and writing of one column's JSON value. For generated .cpp files only (it includes
// the whole JSON library).
//
//   if (ColumnSupport::SameValue(city, value)) return;        // the setter rule
//   ColumnSupport::Read(json, "city", city);                   // absent key: field unchanged
//   ColumnSupport::Write(json, "city", city);
//
// Reading throws FormatException "The JSON value of column '{0}' cannot be read." (the column
// name) for a value of the wrong JSON type, a number outside the column's range, or null in a
// column that cannot be absent, and "A row must be a JSON object." for anything but an object.
// Any thread; no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/JsonbText.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client::Tables::ColumnSupport {

// Numbers, booleans and flags by value; text by ordinal equality (absent differs from empty);
// optional values are equal when both are absent or both hold equal values.
template <typename T>
[[nodiscard]] bool SameValue(const T& stored, const T& value) {
  return stored == value;
}
// Date-times by their instant, whatever their kinds.
[[nodiscard]] inline bool SameValue(const Platform::DateTime& stored, const Platform::DateTime& value) {
  return stored.ToUniversalTime().Ticks() == value.ToUniversalTime().Ticks();
}
[[nodiscard]] inline bool SameValue(const std::optional<Platform::DateTime>& stored,
                                    const std::optional<Platform::DateTime>& value) {
  if (!stored || !value) return stored.has_value() == value.has_value();
  return SameValue(*stored, *value);
}

#define KELVORA_COLUMN_SUPPORT_TYPE(T)                                             \
  void Read(const nlohmann::json& row, std::string_view column, T& field);        \
  void Write(nlohmann::json& row, std::string_view column, const T& field);

KELVORA_COLUMN_SUPPORT_TYPE(std::int16_t)
KELVORA_COLUMN_SUPPORT_TYPE(std::int32_t)
KELVORA_COLUMN_SUPPORT_TYPE(std::int64_t)
KELVORA_COLUMN_SUPPORT_TYPE(bool)
KELVORA_COLUMN_SUPPORT_TYPE(float)
KELVORA_COLUMN_SUPPORT_TYPE(Platform::DateTime)
KELVORA_COLUMN_SUPPORT_TYPE(Platform::TimeSpan)
KELVORA_COLUMN_SUPPORT_TYPE(PermissionsFlags)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<std::int16_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<std::int32_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<std::int64_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<bool>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<float>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<Platform::DateTime>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<PermissionsFlags>)
KELVORA_COLUMN_SUPPORT_TYPE(std::optional<std::string>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<std::int16_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<std::int32_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<std::int64_t>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<float>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<std::string>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<PermissionsFlags>)
KELVORA_COLUMN_SUPPORT_TYPE(std::vector<JsonbText>)

#undef KELVORA_COLUMN_SUPPORT_TYPE

}  // namespace Kelvora::Client::Tables::ColumnSupport
