// Every table of the schema through the service: a row with distinctive values in every
// column, inserted (parents first), searched by its key and read back equal.
#include <gtest/gtest.h>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "SampleRows.h"
#include "ServiceClient.h"

namespace DevService::Tests {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Action items come back as JSON strings whose member order and spacing are the database's;
// compare the objects they hold.
ordered_json Comparable(const TableSchema& table, ordered_json row) {
  for (const ColumnSchema& column : table.Columns) {
    if (column.Type != ColumnType::ActionItem || !row[column.Name].is_array()) continue;
    for (auto& item : row[column.Name]) item = json::parse(item.get<std::string>());
  }
  return row;
}

TEST(DevServiceTables, EveryTableRoundTripsARowWithDistinctiveValues) {
  auto& env = Testing::DevServiceEnvironment::Instance();
  env.Reset();
  const Schema& schema = env.Server().GetSchema();
  ASSERT_EQ(schema.Tables().size(), 50u);
  ServiceClient client;

  std::map<std::string, std::int64_t> inserted;  // abbreviation -> key of its sample row
  std::size_t passes = 0;
  while (inserted.size() < schema.Tables().size() && passes++ < schema.Tables().size()) {
    for (const TableSchema& table : schema.Tables()) {
      if (inserted.count(table.Abbr) || (table.Parent && !inserted.count(*table.Parent))) continue;
      SCOPED_TRACE(table.Abbr);
      int seed = static_cast<int>(inserted.size()) * 3;
      std::map<std::string, SampleValue> given;
      if (table.Parent) {
        std::int64_t parent = inserted.at(*table.Parent);
        given[*table.ParentColumn] = {std::to_string(parent), parent};
      }
      SampleRow row = MakeRow(table, seed, given);
      Answer answer = client.Insert(table.Abbr, row.Tuple, table.ServerAssignedKey);
      ASSERT_EQ(answer.Status, 200) << answer.Body << "\n" << row.Tuple;
      std::int64_t key =
          table.ServerAssignedKey ? answer.Json().get<std::int64_t>() : row.Expected[table.Key].get<std::int64_t>();
      if (table.ServerAssignedKey) {
        ordered_json withKey;
        withKey[table.Key] = key;
        for (auto& [name, value] : row.Expected.items()) withKey[name] = value;
        row.Expected = withKey;
      }
      inserted[table.Abbr] = key;

      Answer found =
          client.Search(" WHERE " + table.Abbr + "." + table.Key + " = " + std::to_string(key), {table.Abbr});
      ASSERT_EQ(found.Status, 200) << found.Body;
      ordered_json rows = ordered_json::parse(found.Body);
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Comparable(table, rows[0]), Comparable(table, row.Expected));
    }
  }
  EXPECT_EQ(inserted.size(), 50u);
}

}  // namespace
}  // namespace DevService::Tests
