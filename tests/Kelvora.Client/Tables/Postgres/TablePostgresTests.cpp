// Every table's VALUES tuple loaded into the test service's PostgreSQL tables.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DevService/Schema.h"
#include "Kelvora.Client/Tables/AllTables.h"
#include "PgScratchDatabase.h"
#include "Platform/Core/TypeName.h"
#include "SchemaFixture.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;

// The unnamed list argument only carries the types. The fold at the end calls the lambda once per
// table in list order, and Row is spelled out there because no argument lets the compiler deduce
// it.
template <typename... T>
void InsertAll(TableTypeList<T...>, Kelvora::Client::Testing::PgScratchDatabase& pg) {
  auto insert = [&]<typename Row>() {
    const json& table = Testing::SchemaTable(Platform::TypeName<Row>());
    SCOPED_TRACE(Platform::TypeName<Row>());
    // Two rows per table, one full and one as empty as its columns allow. A refused tuple is
    // reported without ending the loop, so the remaining tables are still tried.
    for (const json& source : {Testing::DistinctiveRow(table), Testing::EmptyRow(table)}) {
      auto row = DbRow::CreateForReading<Row>();
      row->ReadJson(source);
      row->OnDeserialization();
      EXPECT_NO_THROW(pg.Execute("INSERT INTO " + std::string(Row::Abbr) + " VALUES " + row->ToRowString()));
    }
    const auto count = pg.QueryValue("SELECT count(*) FROM " + std::string(Row::Abbr));
    EXPECT_EQ(count.value_or(""), "2");
  };
  (insert.template operator()<T>(), ...);
}

TEST(TablePostgres, EveryTupleLoadsIntoItsTable) {
  Kelvora::Client::Testing::PgScratchDatabase pg;
  pg.Execute(DevService::Schema::Load(KELVORA_TABLE_SCHEMA).Ddl());
  // The rows stand alone: their parent and reference keys name no rows.
  pg.Execute("SET session_replication_role = replica");
  // The role must be set before this call on the same database: it keeps foreign-key triggers from
  // firing, and the made-up keys match no parent rows.
  InsertAll(AllTableTypes{}, pg);
}

TEST(TablePostgres, DistinctiveValuesArriveInTheirColumns) {
  Kelvora::Client::Testing::PgScratchDatabase pg;
  pg.Execute(DevService::Schema::Load(KELVORA_TABLE_SCHEMA).Ddl());
  pg.Execute("SET session_replication_role = replica");
  auto address = DbRow::CreateForReading<DbMemberAddresses>();
  address->ReadJson(Testing::DistinctiveRow(Testing::SchemaTable("DbMemberAddresses")));
  address->OnDeserialization();
  pg.Execute("INSERT INTO ma VALUES " + address->ToRowString());
  EXPECT_EQ(pg.QueryValue("SELECT city FROM ma"), "tcity");
  // Expected values follow from column positions: parentid at index 1 gives 10000000000 + 1, and
  // verifieddate at index 15 gives 04:05:06 plus 15 minutes.
  EXPECT_EQ(pg.QueryValue("SELECT parentid FROM ma"), "10000000001");
  EXPECT_EQ(pg.QueryValue("SELECT verifieddate FROM ma"), "2001-02-03 04:20:06");
  EXPECT_EQ(pg.QueryValue("SELECT rowid FROM ma"), "1");  // assigned by the server
}

}  // namespace
}  // namespace Kelvora::Client::Tables
