// The owning row's side of array columns: wiring in Initialize, records turned into element or
// whole-column row events, and the silent refill of a row's lists when it is read from JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/JsonConverters/RegistrableListConverter.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A serial table with two array columns, shaped like a generated class.
class ListRow final : public DbRowSerial {
 public:
  static constexpr std::string_view Abbr = "lr";
  explicit ListRow(Passkey) {}

  // The column kind decides how values are written as SQL: numbers plain here, text quoted for
  // namesList.
  static ColumnInfo TagsListColumn() { return {"lr", "tagsList", ChangedEventType::ArrayNullable}; }
  static ColumnInfo NamesListColumn() { return {"lr", "namesList", ChangedEventType::StringArrayNullable}; }

  std::int64_t ID() const override { return rowID; }
  void SetID(std::int64_t value) override { rowID = value; }
  DbStatusMasterKeys Status() const override { return static_cast<DbStatusMasterKeys>(status); }
  void SetStatus(DbStatusMasterKeys value) override { status = static_cast<std::int16_t>(value); }
  ColumnInfo PKeyColumn() const override { return {"lr", "rowID", ChangedEventType::Object}; }
  ColumnInfo RowStatusColumn() const override { return {"lr", "status", ChangedEventType::Object}; }
  std::string_view TableAbbr() const override { return Abbr; }
  std::string ToRowString() const override { return Platform::Format("(DEFAULT,{0})", status); }

  const std::shared_ptr<RegistrableList<std::int64_t>>& TagsList() const { return tagsList; }
  void SetTagsList(std::shared_ptr<RegistrableList<std::int64_t>> value) { tagsList = std::move(value); }
  const std::shared_ptr<RegistrableList<std::optional<std::string>>>& NamesList() const { return namesList; }

  // The row's JSON object, in column order; and reading one (a missing member: unchanged).
  nlohmann::ordered_json WriteJson() const {
    // ordered_json keeps the members in the order written, where plain json would sort them by
    // name; RowJsonRoundTrip compares the exact text.
    auto object = nlohmann::ordered_json::object();
    JsonConverters::WriteMember(object, "rowID", rowID);
    JsonConverters::WriteMember(object, "city", city);
    JsonConverters::WriteMember(object, "tagsList", tagsList);
    JsonConverters::WriteMember(object, "namesList", namesList);
    JsonConverters::WriteMember(object, "status", status);
    return object;
  }
  // A template because the tests read from both plain json (parsed text) and ordered_json (the
  // result of WriteJson).
  template <typename J>
  void ReadJson(const J& object) {
    JsonConverters::ReadMember(object, "rowID", rowID);
    JsonConverters::ReadMember(object, "city", city);
    // When the row already has a list, its elements are replaced inside the same object, so wiring
    // and outside pointers to it stay valid.
    JsonConverters::ReadMember(object, "tagsList", tagsList);
    JsonConverters::ReadMember(object, "namesList", namesList);
    JsonConverters::ReadMember(object, "status", status);
  }

  // The fields are public so that tests can set or check them without going through an accessor.
  std::int64_t rowID = 0;
  std::optional<std::string> city;
  std::shared_ptr<RegistrableList<std::int64_t>> tagsList;
  std::shared_ptr<RegistrableList<std::optional<std::string>>> namesList;
  std::int16_t status = 0;

 protected:
  // WireList makes a list where the pointer is null, keeps one that is already there, and ties it
  // to its column. Without this step a change to the list would raise no row event.
  void Initialize() override {
    WireList(tagsList, TagsListColumn());
    WireList(namesList, NamesListColumn());
  }
};

// Row events as text: "changed lr.tagsList old -> new", "column lr.tagsList new",
// "item lr.tagsList[i] value"; values as SQL literals of the column's kind.
class RowEvents {
 public:
  // The first subscription hears only the given row. The other two are on static events, which are
  // shared by all rows, so a change to another live row would also be recorded while this object
  // exists. The handlers capture this, so the object must stay where it was built.
  explicit RowEvents(DbRow& row)
      : own_(row.OnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& o, const ColumnValue& n) {
          entries.push_back("changed " + c.ToString() + " " + Number(o) + " -> " + Literal(c, n));
        })),
        column_(DbRow::OnColumnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& n) {
          entries.push_back("column " + c.ToString() + " " + Literal(c, n));
        })),
        item_(DbRow::OnArrayItemChanged().Subscribe(
            [this](DbRow&, const ColumnInfo& c, std::int32_t i, const ColumnValue& v) {
              entries.push_back("item " + c.ToString() + "[" + std::to_string(i) + "] " +
                                Utilities::RemoveSafeStringGuard(Utilities::CreateSqlString(v, c.Type(), true)));
            })) {}

  // Declared before the subscriptions, so it exists before the first handler can run and is
  // destroyed only after they have ended.
  std::vector<std::string> entries;

 private:
  // The old value of a list change is no former element but an int32: an index or the former
  // count, depending on the change.
  static std::string Number(const ColumnValue& v) { return std::to_string(v.Get<std::int32_t>()); }
  static std::string Literal(const ColumnInfo& c, const ColumnValue& v) {
    // The last argument says whether the value is one element of an array column. With it an added
    // 9 is written as 9; without it a whole column is written as ARRAY[1,3].
    if (!v.Holds<ColumnValue::Array>())
      return Utilities::RemoveSafeStringGuard(Utilities::CreateSqlString(v, c.Type(), true));
    return Utilities::RemoveSafeStringGuard(Utilities::CreateSqlString(v, c.Type(), false));
  }
  Platform::Subscription own_, column_, item_;
};

// The list is filled before events are switched on, and Populate makes no records in any case, so
// a test starts from a live row with nothing reported.
std::shared_ptr<ListRow> LiveRow(std::vector<std::int64_t> tags) {
  auto row = DbRow::Create<ListRow>(DbStatusMasterKeys::Active);
  row->TagsList()->Populate(tags);
  row->SetFireEvents(true);
  return row;
}

TEST(RegistrableListRow, InitializeCreatesAndWiresListsInColumnOrder) {
  auto row = DbRow::Create<ListRow>(DbStatusMasterKeys::Active);
  ASSERT_TRUE(row->TagsList());
  ASSERT_TRUE(row->NamesList());
  EXPECT_EQ(row->TagsList()->Column(), ListRow::TagsListColumn());
  EXPECT_EQ(row->TagsList()->Column().Type(), ChangedEventType::ArrayNullable);
  EXPECT_EQ(row->NamesList()->Column(), ListRow::NamesListColumn());
  EXPECT_EQ(row->TagsList()->OnChange().HandlerCount(), 2u);  // the relay, then the row

  // A list the reader already stored keeps its elements and is only wired.
  auto read = DbRow::CreateForReading<ListRow>();
  auto given = std::make_shared<RegistrableList<std::int64_t>>(std::vector<std::int64_t>{4, 5});
  // Stored before OnDeserialization, as a reader would do, to show that wiring does not swap the
  // list for a new one.
  read->tagsList = given;
  read->OnDeserialization();
  EXPECT_EQ(read->TagsList(), given);
  EXPECT_EQ(given->Snapshot(), (std::vector<std::int64_t>{4, 5}));
  EXPECT_EQ(given->Column(), ListRow::TagsListColumn());
}

// Changes that touch a single position in place (Add, Set) are reported as one array item. Those
// that shift or replace elements send the whole column, since an item event could not describe
// them.
TEST(RegistrableListRow, RecordsBecomeElementOrWholeColumnEvents) {
  struct Case {
    std::string name;
    std::function<void(RegistrableList<std::int64_t>&)> mutate;
    std::vector<std::string> events;
  };
  // All cases start from [1,2,3]. The number before the arrow is the index for Add, Set, Insert
  // and RemoveAt, the target index for Move, and the former count for Clear and SetItems. So
  // Move(0, 2) takes 1 from the front to position 2 and gives 2 -> ARRAY[2,3,1], while Clear gives
  // 3 -> NULL. The row's own event comes before the static one.
  const std::vector<Case> cases = {
      {"Add to three: element 3", [](auto& l) { l.Add(9); }, {"changed lr.tagsList 3 -> 9", "item lr.tagsList[3] 9"}},
      {"SetItem: element", [](auto& l) { l.Set(1, 7); }, {"changed lr.tagsList 1 -> 7", "item lr.tagsList[1] 7"}},
      {"Move: one whole column",
       [](auto& l) { l.Move(0, 2); },
       {"changed lr.tagsList 2 -> ARRAY[2,3,1]", "column lr.tagsList ARRAY[2,3,1]"}},
      {"Insert: whole column",
       [](auto& l) { l.Insert(0, 0); },
       {"changed lr.tagsList 0 -> ARRAY[0,1,2,3]", "column lr.tagsList ARRAY[0,1,2,3]"}},
      {"Remove: whole column",
       [](auto& l) { l.RemoveAt(1); },
       {"changed lr.tagsList 1 -> ARRAY[1,3]", "column lr.tagsList ARRAY[1,3]"}},
      {"Clear: old count, empty array is NULL",
       [](auto& l) { l.Clear(); },
       {"changed lr.tagsList 3 -> NULL", "column lr.tagsList NULL"}},
      {"SetItems: old count",
       [](auto& l) { l.SetItems({5}); },
       {"changed lr.tagsList 3 -> ARRAY[5]", "column lr.tagsList ARRAY[5]"}},
      {"Populate: nothing", [](auto& l) { l.Populate({8}); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new row for each case, so no case sees the changes of the one before.
    auto row = LiveRow({1, 2, 3});
    RowEvents events(*row);
    c.mutate(*row->TagsList());
    EXPECT_EQ(events.entries, c.events);
  }
}

TEST(RegistrableListRow, TextElementsAndNotLiveRows) {
  auto row = DbRow::Create<ListRow>(DbStatusMasterKeys::Active);
  RowEvents events(*row);
  // The element is still stored although nothing is raised, which is why the next Add reports
  // index 1 and not 0.
  row->NamesList()->Add(std::string("x"));  // not live: nothing
  EXPECT_THAT(events.entries, IsEmpty());
  row->SetFireEvents(true);
  row->NamesList()->Add(std::string("O'Brien"));
  row->NamesList()->Add(std::nullopt);
  EXPECT_THAT(events.entries, ElementsAre("changed lr.namesList 1 -> 'O'Brien'", "item lr.namesList[1] 'O'Brien'",
                                          "changed lr.namesList 2 -> NULL", "item lr.namesList[2] NULL"));
}

// A caller may hold a list longer than its row. Changing it then must neither reach the destroyed
// row nor raise an event in its name.
TEST(RegistrableListRow, ListOutlivingItsRowRaisesNothing) {
  std::shared_ptr<RegistrableList<std::int64_t>> kept;
  std::vector<std::string> seen;
  // The static event is used because the row's own event goes away with the row.
  Platform::Subscription s = DbRow::OnArrayItemChanged().Subscribe(
      [&](DbRow&, const ColumnInfo& c, std::int32_t, const ColumnValue&) { seen.push_back(c.ToString()); });
  {
    // The only owner of the row is this local, so the row is destroyed at the closing brace and
    // just the list survives.
    auto row = LiveRow({});
    kept = row->TagsList();
  }
  kept->Add(1);
  EXPECT_THAT(seen, IsEmpty());
}

// A row as the client reads it from a search answer.
std::shared_ptr<ListRow> ReadRow(const std::string& text) {
  // The order matters: members are read first, then OnDeserialization wires the lists that were
  // read and makes the absent ones. The row is not live yet; tests that expect events call
  // SetFireEvents themselves.
  auto row = DbRow::CreateForReading<ListRow>();
  row->ReadJson(nlohmann::json::parse(text));
  row->OnDeserialization();
  return row;
}

// A member absent from the JSON leaves the field at its initial value, here no city and status 0,
// and an unknown member is ignored.
TEST(RegistrableListRow, FreshReadTakesZeroAndNullForMissingMembers) {
  auto row = ReadRow(R"({"rowID":77,"tagsList":[1,2,3],"namesList":null,"unknown":5})");
  EXPECT_EQ(row->RowID(), 77);
  EXPECT_EQ(row->city, std::nullopt);
  EXPECT_EQ(row->status, 0);
  EXPECT_EQ(row->TagsList()->Snapshot(), (std::vector<std::int64_t>{1, 2, 3}));
  ASSERT_TRUE(row->NamesList());  // null: an empty list made by Initialize, wired
  EXPECT_EQ(row->NamesList()->Count(), 0);
  EXPECT_EQ(row->NamesList()->Column(), ListRow::NamesListColumn());

  row->SetFireEvents(true);
  RowEvents events(*row);
  // Both lists must be wired, the one read from JSON and the one made for null: the indexes 3 and
  // 0 are their counts before the Add.
  row->TagsList()->Add(4);
  row->NamesList()->Add(std::string("n"));
  EXPECT_THAT(events.entries, ElementsAre("changed lr.tagsList 3 -> 4", "item lr.tagsList[3] 4",
                                          "changed lr.namesList 0 -> 'n'", "item lr.namesList[0] 'n'"));
}

// Refreshing a cached row must look like no change at all: otherwise values that just came from
// the service would be reported as edits.
TEST(RegistrableListRow, PopulateRefillsALiveRowsListsInPlaceWithoutRecords) {
  auto cached = ReadRow(R"({"rowID":5,"city":"Oslo","tagsList":[1,2],"namesList":["a"],"status":1})");
  cached->SetFireEvents(true);
  // Held from before the refill, to compare the pointers afterwards and to show that outside
  // holders see the new elements.
  const auto tags = cached->TagsList();
  const auto names = cached->NamesList();
  RowEvents events(*cached);
  // Counts records on the list itself, so the test would also notice records that the row did not
  // turn into events.
  int records = 0;
  Platform::Subscription s = tags->OnChange().Subscribe([&](const auto&) { ++records; });

  // The fresh answer, written and read back into the cached object (members it lacks stay).
  auto fresh = ReadRow(R"({"rowID":5,"tagsList":[7,8,9],"namesList":null})");
  nlohmann::ordered_json written = fresh->WriteJson();
  // WriteJson writes every field, so the fresh row's missing city and status appear as null and 0.
  // Left in, they would overwrite Oslo and 1 in the cached row.
  written.erase("city");
  written.erase("status");
  cached->ReadJson(written);

  EXPECT_EQ(cached->TagsList(), tags);  // the same list objects
  EXPECT_EQ(cached->NamesList(), names);
  EXPECT_EQ(tags->Snapshot(), (std::vector<std::int64_t>{7, 8, 9}));
  EXPECT_EQ(names->Count(), 0);  // an empty list written back is [] and refills to empty
  EXPECT_EQ(cached->city, "Oslo");
  EXPECT_EQ(cached->status, 1);
  EXPECT_THAT(events.entries, IsEmpty());
  EXPECT_EQ(records, 0);
  // Events are still on, so the silence above comes from the refill and not from a row that was
  // switched off.
  EXPECT_TRUE(cached->FireEvents());

  // Still wired afterwards.
  tags->Set(0, 70);
  // The old list pointer still drives the cached row: setting index 0 gives both the row's event
  // and the item event.
  EXPECT_THAT(events.entries, ElementsAre("changed lr.tagsList 0 -> 70", "item lr.tagsList[0] 70"));
}

// Covers a null inside a text array, which must stay an element and not be dropped. rowID is 0
// because the row never received a key.
TEST(RegistrableListRow, RowJsonRoundTrip) {
  auto row = DbRow::Create<ListRow>(DbStatusMasterKeys::Active);
  row->city = "Bergen";
  row->TagsList()->Populate({3, 1});
  row->NamesList()->Populate({std::string("x"), std::nullopt});
  EXPECT_EQ(row->WriteJson().dump(),
            R"({"rowID":0,"city":"Bergen","tagsList":[3,1],"namesList":["x",null],"status":1})");
  auto back = ReadRow(row->WriteJson().dump());
  // Compares the written JSON, not the rows, so the list objects may differ as long as their
  // contents agree.
  EXPECT_EQ(back->WriteJson(), row->WriteJson());
}

}  // namespace
}  // namespace Kelvora::Client
