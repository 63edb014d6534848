// DbRowColumns: adding, reading by column and the failures of both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Kelvora.Client/DbRowColumns.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client {
namespace {

// Fills a set of column values by hand and from a JSON object, then reads it by column and type.
// The column is the key for adding and reading, so a second value for one column is refused. A
// typed read fails in two distinct ways: the column is absent, or it holds another type.
TEST(KelvoraClientColumns, AddReadAndFail) {
  const ColumnInfo id("pm5", "rowID", ChangedEventType::Object);
  const ColumnInfo when("pm5", "lastUpdated", ChangedEventType::DateTime);
  const ColumnInfo note("pm5", "note", ChangedEventType::StringNullable);
  DbRowColumns row;
  row.Add(id, ColumnValue(std::int64_t{9000000001}));
  // A null value counts as present, so its read gives nullopt where an absent column throws.
  row.Add(note, ColumnValue());
  EXPECT_THROW(row.Add(id, ColumnValue(std::int64_t{1})), Platform::ArgumentException);
  EXPECT_EQ(row.Get<std::int64_t>(id), 9000000001);
  EXPECT_EQ(row.Get<std::optional<std::string>>(note), std::nullopt);
  // The subscript reports an absent column as null.
  EXPECT_EQ(row[when], nullptr);
  EXPECT_THROW((void)row.Get<Platform::DateTime>(when), Platform::KeyNotFoundException);
  EXPECT_THROW((void)row.Get<std::string>(id), Platform::FormatException);

  // Zone-less service times are UTC.
  const DbRowColumns read(nlohmann::json::parse(R"j({"lastUpdated":"2026-12-25T15:04:05"})j"));
  const auto t = read.Get<Platform::DateTime>(when);
  EXPECT_EQ(t.Kind(), Platform::DateTimeKind::Utc);
  EXPECT_EQ(t, Platform::DateTime(2026, 12, 25, 15, 4, 5, Platform::DateTimeKind::Utc));
  EXPECT_THROW(DbRowColumns(nlohmann::json::array()), Platform::ArgumentException);
}

}  // namespace
}  // namespace Kelvora::Client
