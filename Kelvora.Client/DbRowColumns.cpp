/*
 * Keeps a partial row as one JSON object on the heap and converts between its members and typed
 * values. Reading looks the column's name up, separates a missing member from a null one, and only
 * then converts the value; adding refuses a duplicate name and turns the value into JSON. All of
 * it relies on the row holding a JSON object, which the constructors establish and the moves
 * preserve in both rows.
 */
#include "Kelvora.Client/DbRowColumns.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client {

namespace {

// Lets Get tell an optional target from a plain one at compile time; Value names the type inside
// the optional.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};

// Converts one present value. Only the JSON library's exceptions are caught and given the column's
// name; what DateTime::Parse itself throws passes through unchanged.
template <typename T>
T ReadValue(const nlohmann::json& value, const std::string& name) {
  try {
    if constexpr (std::is_same_v<T, Platform::DateTime>) {
      return Platform::DateTime::Parse(value.get<std::string>());
    } else {
      return value.get<T>();
    }
  } catch (const nlohmann::json::exception& e) {
    throw Platform::FormatException(Platform::Format("The column {0} could not be read: {1}", name, e.what()));
  }
}

// Picks the JSON form from the alternative the value holds. Arrays recurse, so a list of 7 and a
// missing value becomes [7,null].
nlohmann::json ToJson(const ColumnValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<V, Platform::DateTime>) {
          return v.ToString("o");
        } else if constexpr (std::is_same_v<V, Platform::TimeSpan>) {
          return v.ToString();
        } else if constexpr (std::is_same_v<V, PermissionsFlags>) {
          return static_cast<std::uint8_t>(v);
        } else if constexpr (std::is_same_v<V, ColumnValue::SqlLiteral>) {
          return v.text;
        } else if constexpr (std::is_same_v<V, ColumnValue::Array>) {
          // Created explicitly as an array so that an empty list is written as [] and not as null.
          nlohmann::json array = nlohmann::json::array();
          for (const auto& item : v) array.push_back(ToJson(item));
          return array;
        } else {
          return v;
        }
      },
      value.Value());
}

}  // namespace

DbRowColumns::DbRowColumns() : json_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

DbRowColumns::DbRowColumns(const nlohmann::json& other) : json_(std::make_unique<nlohmann::json>(other)) {
  // Lookups and Add depend on this check: find() on an array, for instance, would report every
  // column as missing.
  if (!json_->is_object()) throw Platform::ArgumentException("A partial row must be a JSON object.", "other");
}

DbRowColumns::DbRowColumns(const DbRowColumns& other) : json_(std::make_unique<nlohmann::json>(*other.json_)) {}
// Swaps the contents and not the pointer, because the other members dereference json_ unchecked
// and a moved-from row must stay usable.
DbRowColumns::DbRowColumns(DbRowColumns&& other)
    : json_(std::make_unique<nlohmann::json>(std::exchange(*other.json_, nlohmann::json::object()))) {}
DbRowColumns& DbRowColumns::operator=(const DbRowColumns& other) {
  if (this != &other) *json_ = *other.json_;
  return *this;
}
DbRowColumns& DbRowColumns::operator=(DbRowColumns&& other) {
  if (this != &other) *json_ = std::exchange(*other.json_, nlohmann::json::object());
  return *this;
}
DbRowColumns::~DbRowColumns() = default;

// The pointer leads into this row's own JSON, so it must not be used after the row is destroyed or
// assigned to.
const nlohmann::json* DbRowColumns::operator[](const ColumnInfo& column) const {
  const auto found = json_->find(column.Name());
  return found == json_->end() ? nullptr : &*found;
}

template <typename T>
T DbRowColumns::Get(const ColumnInfo& column) const {
  const nlohmann::json* value = (*this)[column];
  // Absence is an error even for an optional T; only a member that is present and null gives an
  // empty optional.
  if (value == nullptr) {
    throw Platform::KeyNotFoundException(
        Platform::Format("The given key '{0}' was not present in the dictionary.", column.Name()));
  }
  if constexpr (IsOptional<T>::value) {
    if (value->is_null()) return std::nullopt;
    return ReadValue<typename IsOptional<T>::Value>(*value, column.Name());
  } else {
    // A null reaches the conversion here, which rejects it, so it surfaces as a FormatException.
    return ReadValue<T>(*value, column.Name());
  }
}

// The body of Get is visible only in this source file, so other files can link only against the
// types instantiated here; a new T needs its own line.
template bool DbRowColumns::Get<bool>(const ColumnInfo&) const;
template std::int16_t DbRowColumns::Get<std::int16_t>(const ColumnInfo&) const;
template std::int32_t DbRowColumns::Get<std::int32_t>(const ColumnInfo&) const;
template std::int64_t DbRowColumns::Get<std::int64_t>(const ColumnInfo&) const;
template std::string DbRowColumns::Get<std::string>(const ColumnInfo&) const;
template Platform::DateTime DbRowColumns::Get<Platform::DateTime>(const ColumnInfo&) const;
template std::optional<std::int32_t> DbRowColumns::Get<std::optional<std::int32_t>>(const ColumnInfo&) const;
template std::optional<std::int64_t> DbRowColumns::Get<std::optional<std::int64_t>>(const ColumnInfo&) const;
template std::optional<std::string> DbRowColumns::Get<std::optional<std::string>>(const ColumnInfo&) const;
template std::optional<Platform::DateTime> DbRowColumns::Get<std::optional<Platform::DateTime>>(
    const ColumnInfo&) const;

void DbRowColumns::Add(const ColumnInfo& column, const ColumnValue& value) {
  // Checked first because the assignment below would silently replace an existing value.
  if (json_->contains(column.Name())) {
    throw Platform::ArgumentException(
        Platform::Format("An item with the same key has already been added. Key: {0}", column.Name()), "column");
  }
  (*json_)[column.Name()] = ToJson(value);
}

}  // namespace Kelvora::Client
