// SampleRows: a row with distinctive values for any table of the schema, as the VALUES tuple
// the client would send and as the JSON row the service should answer.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "DevService/Schema.h"
#include "Platform/Core/TimeSpan.h"
#include "ServiceClient.h"

namespace DevService::Tests {

struct SampleValue {
  std::string Literal;
  nlohmann::json Expected;
};

// Value number `seed` of a column; different columns and seeds give different values.
inline SampleValue SampleFor(const ColumnSchema& column, int seed) {
  using nlohmann::json;
  if (column.IsArray) {
    switch (column.Type) {
      case ColumnType::Text:
        return {"ARRAY[" + Text("a\"b,c") + ",NULL," + Text("z" + std::to_string(seed)) + "]",
                json::array({"a\"b,c", nullptr, "z" + std::to_string(seed)})};
      case ColumnType::Float:
      case ColumnType::Double:
        return {"ARRAY[1.5,-2.25," + std::to_string(seed) + "]", json::array({1.5, -2.25, seed})};
      case ColumnType::Flags:
        return {"ARRAY[B'000001',B'100001']", json::array({json::array({false, false, false, false, false, true}),
                                                           json::array({true, false, false, false, false, true})})};
      case ColumnType::ActionItem:
        return {
            "ARRAY[" + Text(R"({"ID":1,"Name":"Buy 'milk'","Done":true})") + "::JSONB," +
                Text(R"({"ID":2,"Name":"Ring $o","Done":false})", 12) + "::JSONB]",
            json::array({R"({"ID":1,"Name":"Buy 'milk'","Done":true})", R"({"ID":2,"Name":"Ring $o","Done":false})"})};
      default:
        return {"ARRAY[" + std::to_string(seed) + ",-2,3]", json::array({seed, -2, 3})};
    }
  }
  switch (column.Type) {
    case ColumnType::Int16:
      return {std::to_string(100 + seed), 100 + seed};
    case ColumnType::Int32:
      return {std::to_string(-100000 - seed), -100000 - seed};
    case ColumnType::Int64:
      return {std::to_string(9000000000LL + seed), 9000000000LL + seed};
    case ColumnType::Bool:
      return {seed % 2 ? "True" : "False", seed % 2 == 1};
    case ColumnType::Float:
    case ColumnType::Double:
      return {std::to_string(seed) + ".25", seed + 0.25};
    case ColumnType::DateTime: {
      char text[32];
      std::snprintf(text, sizeof text, "2024-03-%02dT14:07:%02d", 1 + seed % 28, seed % 60);
      return {std::string("'") + text + "'", std::string(text) + "Z"};
    }
    case ColumnType::TimeSpan:
      return {"'PT" + std::to_string(1500 + seed) + ".5M'",
              Platform::TimeSpan::FromMinutes(1500 + seed + 0.5).ToString()};
    case ColumnType::Text: {
      std::string text = "t" + std::to_string(seed) + " 'quoted' \"dq\" \\ \xC3\xBC $o1$";
      return {Text(text, 7), text};
    }
    case ColumnType::Flags:
      return {"B'100110'", nlohmann::json::array({true, false, false, true, true, false})};
    case ColumnType::ActionItem:
      break;
  }
  return {"NULL", nullptr};
}

// The VALUES tuple and the expected JSON row of table, with some columns given (literal and
// expected value) and the key left to the service when it assigns it.
struct SampleRow {
  std::string Tuple;
  nlohmann::ordered_json Expected;
};

inline SampleRow MakeRow(const TableSchema& table, int seed, const std::map<std::string, SampleValue>& given = {}) {
  SampleRow row;
  row.Tuple = "(";
  int index = 0;
  for (const ColumnSchema& column : table.Columns) {
    if (index) row.Tuple += ",";
    ++index;
    if (column.Name == table.Key && table.ServerAssignedKey && !given.count(column.Name)) {
      row.Tuple += "DEFAULT";
      continue;
    }
    auto it = given.find(column.Name);
    SampleValue value = it != given.end() ? it->second : SampleFor(column, seed + index);
    row.Tuple += value.Literal;
    row.Expected[column.Name] = value.Expected;
  }
  row.Tuple += ")";
  return row;
}

}  // namespace DevService::Tests
