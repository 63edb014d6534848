// The schema file as the service reads it, and the table definitions it makes from it.
#include <gtest/gtest.h>

#include "DevService/Schema.h"
#include "DevService/Testing/DevServiceEnvironment.h"
#include "Platform/Core/Exceptions.h"

namespace DevService::Tests {
namespace {

// Feeds small faulty schemas to Schema::Parse and compares the exact message of the
// FormatException, then loads the default schema and looks for expected fragments in its DDL text.
// OneTable puts a table object into the "tables" array, so a case spells out just the table it is
// about. Neither test runs the DDL.
std::string OneTable(const std::string& table) { return R"({"tables":[)" + table + "]}"; }

TEST(DevServiceSchema, RejectsWhatItCannotServe) {
  // Valid by itself, so the cases that use it fail for another reason: the key 'id', the
  // abbreviation 'T1', the repeated column or the unknown parent.
  const std::string column = R"({"name":"rowID","type":"int64","nullable":false})";
  struct Case {
    std::string Json;
    std::string Message;
  };
  const Case cases[] = {
      {R"({"tables":{}})", "\"tables\" of the schema is not an array."},
      {OneTable(R"({"abbr":"t","key":"rowID","columns":[{"name":"rowID","type":"uint8"}]})"),
       "Unknown column type 'uint8' in column t.rowID."},
      {OneTable(R"({"abbr":"t","key":"id","columns":[)" + column + "]}"),
       "The key 'id' of t is not an integer column."},
      {OneTable(R"({"abbr":"t","key":"rowID","columns":[{"name":"rowID","type":"text"}]})"),
       "The key 'rowID' of t is not an integer column."},
      {OneTable(R"({"abbr":"T1","key":"rowID","columns":[)" + column + "]}"),
       "The abbreviation 'T1' is not a lower-case identifier."},
      {OneTable(R"({"abbr":"t","key":"rowID","columns":[{"name":"a\"b","type":"int32"}]})"),
       "The name of column t.a\"b is not a plain identifier."},
      {OneTable(R"({"abbr":"t","key":"rowID","columns":[)" + column + "," + column + "]}"),
       "The column t.rowID is listed twice."},
      {OneTable(R"({"abbr":"t","key":"rowID","parent":"DbNone","columns":[)" + column + "]}"),
       "The parent 'DbNone' of t is not in the schema."},
  };
  for (const Case& c : cases) {
    try {
      (void)Schema::Parse(c.Json);
      // Reached when Parse accepts the schema; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted: " << c.Json;
    } catch (const Platform::FormatException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(DevServiceSchema, DefinesTablesInSchemaOrderWithFoldedNames) {
  Schema schema = Schema::Load(Testing::DevServiceEnvironment::DefaultSchemaPath());
  std::string ddl = schema.Ddl();
  std::size_t last = 0;
  for (const TableSchema& table : schema.Tables()) {
    std::size_t at = ddl.find("CREATE TABLE " + table.Quoted() + " (");
    ASSERT_NE(at, std::string::npos) << table.Abbr;
    // Offsets must not fall from one table to the next; the first may be at 0, where last starts.
    EXPECT_GE(at, last) << table.Abbr;
    last = at;
  }
  // PostgreSQL folds unquoted names to lower case but takes quoted ones as written, so a query's
  // unquoted rowID finds "rowid" only if the DDL quotes it in lower case.
  EXPECT_NE(ddl.find("\"memberroleid\" bigint PRIMARY KEY"), std::string::npos);
  EXPECT_NE(ddl.find("\"rowid\" smallint PRIMARY KEY"), std::string::npos);
  EXPECT_NE(ddl.find("\"everyoneflags\" bit(6) NOT NULL"), std::string::npos);
  EXPECT_NE(ddl.find("\"actionitemslist\" jsonb[]"), std::string::npos);
  // Added by ALTER TABLE, a foreign key can name a table created later in the script.
  EXPECT_NE(ddl.find("ALTER TABLE \"ma\" ADD FOREIGN KEY (\"parentid\") REFERENCES \"mrm\" (\"memberroleid\")"),
            std::string::npos);
}

}  // namespace
}  // namespace DevService::Tests
