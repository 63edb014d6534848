// One suite over all 50 table classes: each class against its schema entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AllTableTypesGTest.h"
#include "Kelvora.Client/Tables/AllTables.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TypeName.h"
#include "SchemaFixture.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using Testing::SchemaTable;

// Instantiated once for each table class. The schema entry is found by the class name, so renaming
// a class means renaming its schema entry too.
template <typename T>
class TableShape : public ::testing::Test {
 protected:
  const json& Table() const { return SchemaTable(Platform::TypeName<T>()); }

  // Goes through the steps of reading a row in order: create without the constructor defaults,
  // fill from JSON, then run the hook once the fields are set. Using Create here would hide
  // missing members behind default values.
  std::shared_ptr<T> Read(const json& row) const {
    auto result = DbRow::CreateForReading<T>();
    result->ReadJson(row);
    result->OnDeserialization();
    return result;
  }

  static json Written(const T& row) {
    json out = json::object();
    row.WriteJson(out);
    return out;
  }

  // As a member it is in place before the test body starts and lasts until the body has ended;
  // gtest builds a new fixture for each test.
  Testing::TagPin pin_;
};

TYPED_TEST_SUITE(TableShape, Testing::AllTableGTestTypes);

TYPED_TEST(TableShape, KeyAbbreviationAndStatusColumnFollowTheSchema) {
  const json& table = this->Table();
  EXPECT_EQ(TypeParam::Abbr, table.at("abbr").get<std::string>());
  const json& feature = table.at("tableFeatureID");
  // A null in the schema must match an empty optional, so a class without a feature id is told
  // apart from one whose id is 0.
  EXPECT_EQ(TypeParam::TableFeatureID, feature.is_null() ? std::nullopt : std::optional(feature.get<std::int64_t>()));

  auto row = this->Read(Testing::DistinctiveRow(table));
  EXPECT_EQ(row->TableAbbr(), table.at("abbr").get<std::string>());
  const ColumnInfo key = row->PKeyColumn();
  EXPECT_EQ(key.TableAbbr(), table.at("abbr").get<std::string>());
  EXPECT_EQ(key.Name(), table.at("key").get<std::string>());
  EXPECT_EQ(key.Type(), ChangedEventType::Object);
  EXPECT_EQ(row->RowStatusColumn().ToString(), table.at("abbr").get<std::string>() + ".status");
  EXPECT_EQ(row->RowStatusColumn().Type(), ChangedEventType::Object);
  // The expected value is looked up under the name the class reports for its key, which works for
  // tables whose key isn't called rowID.
  EXPECT_EQ(row->PKey(), Testing::DistinctiveRow(table).at(key.Name()).get<std::int64_t>());
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((std::is_base_of_v<DbRowSerial, TypeParam>), table.at("serverAssignedKey").get<bool>());
  EXPECT_EQ((std::is_base_of_v<IDbDated, TypeParam>), table.at("dated").get<bool>());
}

TYPED_TEST(TableShape, DistinctiveJsonRowGivesEveryValueInItsPlaceOfTheTuple) {
  const json& table = this->Table();
  // Comparing the whole tuple text catches a value in the wrong place as well as one written by
  // the wrong encoder.
  EXPECT_EQ(this->Read(Testing::DistinctiveRow(table))->ToRowString(), Testing::DistinctiveTuple(table));
}

TYPED_TEST(TableShape, EmptyTextsNullsAndEmptyArraysAreWrittenByTheirEncoders) {
  const json& table = this->Table();
  EXPECT_EQ(this->Read(Testing::EmptyRow(table))->ToRowString(), Testing::EmptyTuple(table));
}

TYPED_TEST(TableShape, JsonRoundTripKeepsEveryColumn) {
  const json& table = this->Table();
  for (const json& source : {Testing::DistinctiveRow(table), Testing::EmptyRow(table)}) {
    auto row = this->Read(source);
    const json written = this->Written(*row);
    // Null columns are written too, so the member count equals the column count even for the empty
    // row.
    EXPECT_EQ(written.size(), table.at("columns").size());
    auto again = this->Read(written);
    // The second writing is compared with the first, not with the source, so the source may use a
    // form that the writer itself doesn't produce.
    EXPECT_EQ(this->Written(*again), written);
    EXPECT_EQ(again->ToRowString(), row->ToRowString());
  }
}

TYPED_TEST(TableShape, ConstructorDefaultsVersusJsonRowWithoutTheKeys) {
  const json& table = this->Table();
  // The second of slack lets a "now" default pass even if its written text is coarser than the
  // clock.
  const auto before = Platform::DateTime::UtcNow().AddSeconds(-1);
  const json made = this->Written(*DbRow::Create<TypeParam>(DbStatusMasterKeys::Pending));
  const auto empty = this->Read(json::object());
  const json read = this->Written(*empty);
  EXPECT_EQ(empty->ToRowString().front(), '(');  // zero date-times too have a literal
  for (const json& column : table.at("columns")) {
    const auto name = column.at("name").get<std::string>();
    const auto type = column.at("type").get<std::string>();
    const json& def = column.at("default");
    SCOPED_TRACE(name);
    // Tested before the schema's default because the status passed to Create decides this column:
    // Pending is written as 2.
    if (name == "status") {
      EXPECT_EQ(made.at(name), 2);
    } else if (def == "") {
      EXPECT_EQ(made.at(name), "");
    } else if (def == "now") {
      EXPECT_GE(Platform::DateTime::Parse(made.at(name).get<std::string>()), before);
    } else if (def.is_number()) {
      EXPECT_EQ(made.at(name), def);
    }
    // Read without its member, a column keeps its zero, false or null; lists start empty.
    if (type.ends_with("[]")) {
      // Arrays are tested before the nullable case, since a list comes out as [] and not as null.
      // Text columns read as null even where the schema doesn't mark them nullable.
      EXPECT_EQ(read.at(name), json::array());
      EXPECT_EQ(made.at(name), json::array());
    } else if (type == "text" || column.at("nullable").get<bool>()) {
      EXPECT_TRUE(read.at(name).is_null());
    } else if (type == "bool") {
      EXPECT_EQ(read.at(name), false);
    } else if (type != "datetime" && type != "timespan") {
      EXPECT_EQ(read.at(name), 0);
    }
  }
}

TYPED_TEST(TableShape, NoEventBeforeTheRowIsLiveOneAfterwards) {
  auto row = DbRow::Create<TypeParam>(DbStatusMasterKeys::Active);
  int rowEvents = 0;
  int columnEvents = 0;
  auto s1 = row->OnChanged().Subscribe(
      [&](DbRow&, const ColumnInfo&, const ColumnValue&, const ColumnValue&) { ++rowEvents; });
  // This event belongs to the class, not to one row, so changes of other rows are filtered out by
  // address. The value arrives as the 16-bit -1 that stands for Inactive, not as the enum.
  auto s2 = DbRow::OnColumnChanged().Subscribe([&](DbRow& r, const ColumnInfo& column, const ColumnValue& value) {
    if (&r != row.get()) return;
    ++columnEvents;
    EXPECT_EQ(column, row->RowStatusColumn());
    EXPECT_EQ(value, ColumnValue(std::int16_t{-1}));
  });
  // Create leaves events off: this change is stored but raises nothing. Of the two calls after
  // SetFireEvents(true), the first moves Pending to Inactive and raises one event of each kind,
  // and the second finds the value already there.
  row->SetStatus(DbStatusMasterKeys::Pending);
  EXPECT_EQ(rowEvents + columnEvents, 0);
  row->SetFireEvents(true);
  row->SetStatus(DbStatusMasterKeys::Inactive);
  row->SetStatus(DbStatusMasterKeys::Inactive);  // the same value: nothing
  EXPECT_EQ(rowEvents, 1);
  EXPECT_EQ(columnEvents, 1);
  EXPECT_EQ(row->Status(), DbStatusMasterKeys::Inactive);
}

}  // namespace
}  // namespace Kelvora::Client::Tables
