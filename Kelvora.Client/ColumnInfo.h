// ColumnInfo: names one server column: table abbreviation, column name and value kind.
//
//   ColumnInfo city("ma", "city", ChangedEventType::StringNullable);
//   city.ToString();                        // "ma.city", the form queries and column lists use
//   std::string text = city;                // the same, implicitly
//   city.ToSqlCoalesceString("$o0000001$$o0000001$");   // "COALESCE(ma.city, $o0000001$$o0000001$)"
//
// An immutable value, copied freely; any thread. Equality and hash look at the table and the
// name only, never at the kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Kelvora.Client/ChangedEventType.h"

namespace Kelvora::Client {

class ColumnInfo final {
 public:
  ColumnInfo(std::string tableAbbr, std::string name, ChangedEventType type);

  [[nodiscard]] const std::string& TableAbbr() const noexcept { return tableAbbr_; }
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  [[nodiscard]] ChangedEventType Type() const noexcept { return type_; }

  // The qualified column "{0}.{1}" (abbreviation, name).
  [[nodiscard]] std::string ToString() const;
  operator std::string() const { return ToString(); }  // NOLINT: the implicit text form is intended

  // "COALESCE({0}, {1})": `defaultValue` is SQL text inserted unchanged, so it must be a
  // constant literal made by the encoders (never user text).
  [[nodiscard]] std::string ToSqlCoalesceString(std::string_view defaultValue) const;

  [[nodiscard]] bool Equals(const ColumnInfo& other) const noexcept {
    return name_ == other.name_ && tableAbbr_ == other.tableAbbr_;
  }
  friend bool operator==(const ColumnInfo& a, const ColumnInfo& b) noexcept { return a.Equals(b); }

  // The name's hash times 397, xor the abbreviation's hash (32-bit, wrapping).
  [[nodiscard]] std::int32_t GetHashCode() const noexcept;

 private:
  std::string tableAbbr_;
  std::string name_;
  ChangedEventType type_;
};

}  // namespace Kelvora::Client

template <>
struct std::hash<Kelvora::Client::ColumnInfo> {
  std::size_t operator()(const Kelvora::Client::ColumnInfo& c) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(c.GetHashCode()));
  }
};
