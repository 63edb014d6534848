// DbRowColumns: a partial row from a column search: a JSON object whose members are columns
// named by their bare name (ColumnInfo::Name, without the table abbreviation).
//
//   auto parts = co_await client.SearchColumns(query, false, {DbProjectMaster::LastUpdatedColumn()});
//   Platform::DateTime t = parts[0].Get<Platform::DateTime>(DbProjectMaster::LastUpdatedColumn());
//   const nlohmann::json* raw = parts[0][column];     // null when the row lacks the column
//   DbRowColumns mine;  mine.Add(column, ColumnValue(std::int64_t{7}));
//
// Plain data: nothing is registered or cached. Get<T> reads 16/32/64-bit integers, booleans,
// texts and date-times (zone-less service text is UTC), and their std::optional forms (JSON
// null gives an empty optional). Reading a missing column throws KeyNotFoundException; a value
// of another kind throws FormatException. Not locked; copy freely.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"

namespace Kelvora::Client {

class DbRowColumns final {
 public:
  DbRowColumns();
  // A copy of a JSON object; anything else throws ArgumentException.
  explicit DbRowColumns(const nlohmann::json& other);
  DbRowColumns(const DbRowColumns& other);
  DbRowColumns(DbRowColumns&& other);  // leaves `other` an empty object
  DbRowColumns& operator=(const DbRowColumns& other);
  DbRowColumns& operator=(DbRowColumns&& other);
  ~DbRowColumns();

  // The value under column.Name(), or null when the row lacks it.
  [[nodiscard]] const nlohmann::json* operator[](const ColumnInfo& column) const;
  template <typename T>
  [[nodiscard]] T Get(const ColumnInfo& column) const;
  // Adds column.Name() with the value as JSON (null when missing); a name already present
  // throws ArgumentException.
  void Add(const ColumnInfo& column, const ColumnValue& value);

  [[nodiscard]] const nlohmann::json& Json() const noexcept { return *json_; }

 private:
  std::unique_ptr<nlohmann::json> json_;
};

}  // namespace Kelvora::Client
