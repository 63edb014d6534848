// ColumnValue: one value carried by a row's change events (old and new value of a column, or
// one element of an array column) and written as SQL text by Utilities::CreateSqlString.
//
//   ColumnValue a = std::int16_t{1};                        // numbers keep their width
//   ColumnValue b = std::optional<std::string>{};           // missing: IsMissing() is true
//   ColumnValue c = ColumnValue::FromRange(std::vector<std::int64_t>{1, 2, 3});   // a whole array
//   c.Get<ColumnValue::Array>().size();                     // 3
//   ColumnValue d = ColumnValue::Literal(item.ToSqlElementText());   // text an element type encoded itself
//
// Enumerations are held as their numbers (PermissionsFlags keeps its own kind). A value is an
// immutable copy: handlers may keep it. Any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::Client {

class ColumnValue final {
 public:
  // SQL text that an element type produced through the encoders itself (a task's action
  // item: its dollar-quoted JSON followed by ::JSONB). Placed in SQL unchanged.
  struct SqlLiteral {
    std::string text;
    friend bool operator==(const SqlLiteral&, const SqlLiteral&) = default;
  };
  using Array = std::vector<ColumnValue>;
  using Storage = std::variant<std::monostate, bool, std::int16_t, std::int32_t, std::int64_t, float, std::string,
                               Platform::DateTime, Platform::TimeSpan, PermissionsFlags, SqlLiteral, Array>;

  ColumnValue() = default;  // missing
  ColumnValue(std::nullopt_t) {}
  ColumnValue(bool v) : value_(v) {}
  ColumnValue(std::int16_t v) : value_(v) {}
  ColumnValue(std::int32_t v) : value_(v) {}
  ColumnValue(std::int64_t v) : value_(v) {}
  ColumnValue(float v) : value_(v) {}
  ColumnValue(std::string v) : value_(std::move(v)) {}
  ColumnValue(const char* v) : value_(std::string(v)) {}
  ColumnValue(Platform::DateTime v) : value_(v) {}
  ColumnValue(Platform::TimeSpan v) : value_(v) {}
  ColumnValue(PermissionsFlags v) : value_(v) {}
  ColumnValue(SqlLiteral v) : value_(std::move(v)) {}
  ColumnValue(Array v) : value_(std::move(v)) {}
  // Other enumerations are held as their underlying number.
  template <typename E>
  requires(std::is_enum_v<E> && !std::same_as<E, PermissionsFlags>) ColumnValue(E v)
      : ColumnValue(static_cast<std::underlying_type_t<E>>(v)) {}
  // An optional value: missing when empty.
  template <typename T>
  ColumnValue(const std::optional<T>& v) {
    if (v) *this = ColumnValue(*v);
  }

  static ColumnValue Literal(std::string sqlText) { return ColumnValue(SqlLiteral{std::move(sqlText)}); }
  // A whole array column: one element value per item, in the range's order.
  template <std::ranges::input_range R>
  static ColumnValue FromRange(const R& items) {
    Array array;
    if constexpr (std::ranges::sized_range<R>) array.reserve(std::ranges::size(items));
    for (const auto& item : items) array.emplace_back(ColumnValue(item));
    return ColumnValue(std::move(array));
  }

  [[nodiscard]] bool IsMissing() const noexcept { return std::holds_alternative<std::monostate>(value_); }
  template <typename T>
  [[nodiscard]] bool Holds() const noexcept {
    return std::holds_alternative<T>(value_);
  }
  // The held value; std::bad_variant_access when it holds another kind.
  template <typename T>
  [[nodiscard]] const T& Get() const {
    return std::get<T>(value_);
  }
  [[nodiscard]] const Storage& Value() const noexcept { return value_; }
  // The held alternative's name, for type errors ("Int64", "String", "Array", "Missing").
  [[nodiscard]] const char* KindName() const noexcept;

  friend bool operator==(const ColumnValue&, const ColumnValue&) = default;

 private:
  Storage value_;
};

}  // namespace Kelvora::Client
