/*
 * Moves column values between a row's JSON object and typed fields, in both directions. Reading
 * goes through ReadColumn, which finds the column and hands its value to the Convert overload for
 * the field's type; lists and optionals convert their inner values through the same overloads. A
 * value that does not fit is reported as a FormatException naming the column. Writing goes through
 * the ToJson overloads, whose forms Convert accepts back. The macro at the end exposes both
 * directions for each listed type.
 */
#include "Kelvora.Client/Tables/ColumnSupport.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables::ColumnSupport {
namespace {

using nlohmann::json;

// Thrown inside a conversion; Read turns it into the column's FormatException.
struct BadValue {};

// Goes through int64 so that the final range check sees the whole number before narrowing: 300
// read as an 8-bit value throws instead of becoming 44. Numbers with a fraction part, even 5.0,
// are refused.
template <typename T>
T Integer(const json& j) {
  std::int64_t value = 0;
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64 maximum would turn negative in the cast.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throw BadValue{};
    value = static_cast<std::int64_t>(u);
  } else if (j.is_number_integer()) {
    value = j.get<std::int64_t>();
  } else {
    throw BadValue{};
  }
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) throw BadValue{};
  return static_cast<T>(value);
}

// JSON has no number for NaN or the infinities, so they travel as the three strings that
// ToJson(float) writes.
float Float(const json& j) {
  if (j.is_number()) return static_cast<float>(j.get<double>());
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  throw BadValue{};
}

// A flags value: its number, or an array of up to 8 booleans, most significant bit first.
PermissionsFlags Flags(const json& j) {
  if (j.is_array()) {
    // An empty array is refused rather than read as no flags, and more than 8 booleans would not
    // fit the 8-bit range that the number form allows.
    if (j.empty() || j.size() > 8) throw BadValue{};
    unsigned bits = 0;
    for (const auto& bit : j) {
      if (!bit.is_boolean()) throw BadValue{};
      // Each step shifts the earlier bits up: true, false, true gives 1, 2, then 5.
      bits = (bits << 1) | (bit.get<bool>() ? 1u : 0u);
    }
    return static_cast<PermissionsFlags>(bits);
  }
  return static_cast<PermissionsFlags>(Integer<std::uint8_t>(j));
}

template <typename T>
void Convert(const json& j, T& field) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw BadValue{};
    field = j.get<bool>();
  } else if constexpr (std::is_same_v<T, float>) {
    field = Float(j);
  } else if constexpr (std::is_integral_v<T>) {
    field = Integer<T>(j);
  } else if constexpr (std::is_same_v<T, Platform::DateTime>) {
    if (!j.is_string()) throw BadValue{};
    // Held in local time here; ToJson converts back to UTC, so the instant survives the round
    // trip.
    field = Platform::DateTime::Parse(j.get_ref<const std::string&>()).ToLocalTime();
  } else if constexpr (std::is_same_v<T, Platform::TimeSpan>) {
    if (!j.is_string()) throw BadValue{};
    field = Platform::TimeSpan::Parse(j.get_ref<const std::string&>());
  } else if constexpr (std::is_same_v<T, PermissionsFlags>) {
    field = Flags(j);
  } else if constexpr (std::is_same_v<T, std::string>) {
    // A NULL element of a text array reads as the empty text, which the tuple writes as NULL.
    if (j.is_null()) {
      field.clear();
    } else if (j.is_string()) {
      field = j.get<std::string>();
    } else {
      throw BadValue{};
    }
  } else if constexpr (std::is_same_v<T, JsonbText>) {
    // The service sends each item as its JSON text; the client's own JSON holds the text too.
    if (j.is_string()) {
      field.json = j.get<std::string>();
    } else if (j.is_object()) {
      field.json = j.dump();
    } else {
      throw BadValue{};
    }
  } else {
    // The condition depends on T, so it stops the build only when a column of an unsupported type
    // is instantiated.
    static_assert(sizeof(T) == 0, "no JSON conversion for this column type");
  }
}

// Null means absent. Other values are converted into a temporary first, so a failed conversion
// leaves the field as it was.
template <typename T>
void Convert(const json& j, std::optional<T>& field) {
  if (j.is_null()) {
    field.reset();
    return;
  }
  T value{};
  Convert(j, value);
  field = std::move(value);
}

// Null reads as an empty list. The items are collected aside, so one bad element rejects the whole
// list and the field keeps its old content.
template <typename T>
void Convert(const json& j, std::vector<T>& field) {
  if (j.is_null()) {
    field.clear();
    return;
  }
  if (!j.is_array()) throw BadValue{};
  std::vector<T> items;
  items.reserve(j.size());
  for (const auto& element : j) {
    T value{};
    Convert(element, value);
    items.push_back(std::move(value));
  }
  field = std::move(items);
}

template <typename T>
void ReadColumn(const json& row, std::string_view column, T& field) {
  if (!row.is_object()) throw Platform::FormatException("A row must be a JSON object.");
  auto it = row.find(column);
  // A missing column leaves the field untouched, unlike an explicit null, which clears an optional
  // or a list; a partial row therefore changes only the columns it carries.
  if (it == row.end()) return;
  try {
    Convert(*it, field);
  } catch (const BadValue&) {
    // Both handlers give the same message: BadValue carries no text, and the exception from a date
    // or time parse would not name the column.
    throw Platform::FormatException(Platform::Format("The JSON value of column '{0}' cannot be read.", column));
  } catch (const Platform::FormatException&) {
    throw Platform::FormatException(Platform::Format("The JSON value of column '{0}' cannot be read.", column));
  }
}

json ToJson(bool v) { return v; }
json ToJson(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  // Widening to double is exact, so the cast back in Float restores the same value.
  return static_cast<double>(v);
}
json ToJson(std::int16_t v) { return v; }
json ToJson(std::int32_t v) { return v; }
json ToJson(std::int64_t v) { return v; }
// The instant in UTC with its zone, so reading it back gives the same instant.
json ToJson(Platform::DateTime v) { return v.ToUniversalTime().ToString("o"); }
json ToJson(Platform::TimeSpan v) { return v.ToString(); }
json ToJson(PermissionsFlags v) { return static_cast<unsigned>(v); }
json ToJson(const std::string& v) { return v; }
// Written as a JSON string holding the text, not as a nested object; Convert takes that string
// back unchanged.
json ToJson(const JsonbText& v) { return v.json; }
template <typename T>
json ToJson(const std::optional<T>& v) {
  return v ? ToJson(*v) : json(nullptr);
}
template <typename T>
json ToJson(const std::vector<T>& v) {
  json array = json::array();
  for (const auto& item : v) array.push_back(ToJson(item));
  return array;
}

}  // namespace

// Defines the Read and Write pair for one type. Write replaces a value already stored under the
// column, and a null row becomes an object on its first write.
#define KELVORA_COLUMN_SUPPORT_TYPE(T)                                                                         \
  void Read(const nlohmann::json& row, std::string_view column, T& field) { ReadColumn(row, column, field); } \
  void Write(nlohmann::json& row, std::string_view column, const T& field) { row[std::string(column)] = ToJson(field); }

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
