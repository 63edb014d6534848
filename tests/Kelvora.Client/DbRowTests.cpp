/*
 * Drives rows of small test tables through creation, reading, change events, keys and comparison,
 * then checks the column, exception and enumeration types around them. A row starts silent,
 * whether created or read, and raises events once SetFireEvents(true) is called. From then on a
 * setter stores the value, raises the row's own OnChanged and after it the static event for
 * columns or array items. The static events are shared by all rows, so each test holds its
 * subscriptions in local objects that end with it. Equality and hash rest on the key, which a
 * serial row gets from SetRowID or from the after-reading hook.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/CountMismatchException.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowSerial.h"
#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.Client/TestTables.h"

namespace Kelvora::Client {
namespace {

using Testing::TestMemberEmails;
using Testing::TestMemberPhones;
using Testing::TestStatusMaster;

// A serial row as a reader leaves it: fields filled, after-reading hook run.
template <typename T>
std::shared_ptr<T> ReadSerial(std::int64_t key) {
  auto row = DbRow::CreateForReading<T>();
  row->rowID = key;
  // The key was written straight into the field, and this hook is what marks it as set. Without it
  // RowID() and the hash would throw.
  row->OnDeserialization();
  return row;
}

// Records every raise of the three events, in order, as text.
class EventLog {
 public:
  // Subscribes to one row's own event and to both static events, which report changes of other
  // rows too. The handlers capture this, so the log must stay at its address while it is
  // subscribed.
  explicit EventLog(DbRow& row)
      : own_(row.OnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& o, const ColumnValue& n) {
          entries.push_back("OnChanged " + c.ToString() + " " + Text(o) + " -> " + Text(n));
        })),
        column_(DbRow::OnColumnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& n) {
          entries.push_back("OnColumnChanged " + c.ToString() + " " + Text(n));
        })),
        item_(DbRow::OnArrayItemChanged().Subscribe(
            [this](DbRow&, const ColumnInfo& c, std::int32_t i, const ColumnValue& v) {
              entries.push_back("OnArrayItemChanged " + c.ToString() + "[" + std::to_string(i) + "] " + Text(v));
            })) {}

  // Declared above the subscriptions, so it is built before them and destroyed after them, and no
  // handler can write into a dead vector.
  std::vector<std::string> entries;

 private:
  // Gives integers of the three widths the same form, so expectations need not know how wide a
  // column is. A status shows as its number, for example 1 for Active. Kinds without a branch here
  // show their kind name.
  static std::string Text(const ColumnValue& v) {
    if (v.IsMissing()) return "missing";
    if (v.Holds<std::string>()) return "'" + v.Get<std::string>() + "'";
    if (v.Holds<std::int16_t>()) return std::to_string(v.Get<std::int16_t>());
    if (v.Holds<std::int32_t>()) return std::to_string(v.Get<std::int32_t>());
    if (v.Holds<std::int64_t>()) return std::to_string(v.Get<std::int64_t>());
    return v.KindName();
  }
  Platform::Subscription own_, column_, item_;
};

TEST(DbRow, CreateSetsStatusThenInitializeThenDefaultsWithoutEvents) {
  std::shared_ptr<TestMemberEmails> row;
  std::vector<std::string> raised;
  // Subscribed before the row exists, so an event raised while Create runs would be recorded as
  // well.
  auto sub = DbRow::OnColumnChanged().Subscribe(
      [&](DbRow&, const ColumnInfo& c, const ColumnValue&) { raised.push_back(c.ToString()); });

  row = DbRow::Create<TestMemberEmails>(DbStatusMasterKeys::Pending);

  EXPECT_THAT(row->Log().calls, testing::ElementsAre("SetStatus", "Initialize", "SetDefaults"));
  EXPECT_EQ(row->Status(), DbStatusMasterKeys::Pending);
  // The empty text comes from the SetDefaults step; a row made for reading has no value here.
  EXPECT_EQ(row->Address(), std::optional<std::string>(""));
  EXPECT_FALSE(row->FireEvents());
  EXPECT_FALSE(row->DbTimestamp().has_value());
  // The row is not live yet, so this setter must stay silent.
  row->SetAddress("changed before registration");
  EXPECT_TRUE(raised.empty());
}

TEST(DbRow, ReadingRunsInitializeOnlyThroughTheAfterReadingHook) {
  // CreateForReading runs none of the three creation steps. The reader has to call
  // OnDeserialization after filling the fields, and that runs Initialize alone, so defaults can't
  // overwrite what was read.
  auto row = DbRow::CreateForReading<TestMemberEmails>();
  EXPECT_TRUE(row->Log().calls.empty());
  EXPECT_FALSE(row->Address().has_value());  // no defaults for a read row
  row->OnDeserialization();
  EXPECT_THAT(row->Log().calls, testing::ElementsAre("Initialize"));
  EXPECT_FALSE(row->FireEvents());
}

TEST(DbRow, LiveRowRaisesOnChangedBeforeOnColumnChangedOncePerEffectiveChange) {
  auto row = DbRow::Create<TestMemberEmails>(DbStatusMasterKeys::Active);
  // The log is attached while the row is still silent, so its entries begin with the first change
  // after SetFireEvents.
  EventLog log(*row);
  row->SetFireEvents(true);

  row->SetAddress("12 Main St");
  row->SetAddress("12 Main St");  // unchanged: nothing
  row->SetStatus(DbStatusMasterKeys::Inactive);

  // Three setter calls leave four entries, two for each real change. The old address is '' because
  // SetDefaults put it there.
  EXPECT_THAT(log.entries,
              testing::ElementsAre("OnChanged me.address '' -> '12 Main St'", "OnColumnChanged me.address '12 Main St'",
                                   "OnChanged me.status 1 -> -1", "OnColumnChanged me.status -1"));
}

TEST(DbRow, ElementChangeCarriesTheIndexAsOldValue) {
  auto row = ReadSerial<TestMemberEmails>(5);
  EventLog log(*row);
  row->ChangeTag(2, 99);  // not live: nothing
  row->SetFireEvents(true);
  row->ChangeTag(2, 99);
  // The 2 before the arrow is the index and not the former element, so "2 -> 99" reads as element
  // 2 becoming 99. The static event for array items takes the place of OnColumnChanged here.
  EXPECT_THAT(log.entries,
              testing::ElementsAre("OnChanged me.tagsList 2 -> 99", "OnArrayItemChanged me.tagsList[2] 99"));
}

TEST(DbRow, FailingHandlerFailsTheSetterAfterStoringAndSkipsLaterHandlers) {
  auto row = ReadSerial<TestMemberEmails>(5);
  row->SetFireEvents(true);
  bool columnHandlerRan = false;
  auto own = row->OnChanged().Subscribe([](DbRow&, const ColumnInfo&, const ColumnValue&, const ColumnValue&) {
    throw Platform::InvalidOperationException("handler failed");
  });
  auto column = DbRow::OnColumnChanged().Subscribe(
      [&](DbRow&, const ColumnInfo&, const ColumnValue&) { columnHandlerRan = true; });

  // The exception leaves through the setter and nothing is rolled back, so a caller that catches
  // it still finds "x" in the row. The static handler is not reached because the row's own event
  // comes first.
  EXPECT_THROW(row->SetAddress("x"), Platform::InvalidOperationException);
  EXPECT_EQ(row->Address(), std::optional<std::string>("x"));
  EXPECT_FALSE(columnHandlerRan);
}

TEST(DbRow, DroppedSubscriptionStopsEvents) {
  auto row = ReadSerial<TestMemberEmails>(5);
  row->SetFireEvents(true);
  int count = 0;
  {
    // The subscription ends with this block, so "a" is counted and "b" is not.
    auto sub = DbRow::OnColumnChanged().Subscribe([&](DbRow&, const ColumnInfo&, const ColumnValue&) { ++count; });
    row->SetAddress("a");
  }
  row->SetAddress("b");
  EXPECT_EQ(count, 1);
}

TEST(DbRow, ActiveRuleIsStatusAboveZero) {
  struct Case {
    DbStatusMasterKeys status;
    bool active;
  };
  // Zero is the boundary and counts as not active. Canceled (-60) and Inactive (-1) lie below it,
  // while Pending and Closed count as active although they are not Active itself.
  const Case cases[] = {
      {DbStatusMasterKeys::Canceled, false},       {DbStatusMasterKeys::Inactive, false},
      {static_cast<DbStatusMasterKeys>(0), false}, {DbStatusMasterKeys::Active, true},
      {DbStatusMasterKeys::Pending, true},         {DbStatusMasterKeys::Closed, true},
  };
  for (const auto& c : cases) {
    auto row = DbRow::Create<TestStatusMaster>(c.status);
    EXPECT_EQ(row->IsActive(), c.active) << static_cast<int>(c.status);
  }
}

TEST(DbRowSerial, UnsetKeyFailsWithTheClassNameThroughRowIdPKeyAndHash) {
  auto row = DbRow::Create<TestMemberEmails>(DbStatusMasterKeys::Active);
  // The text names the run-time class, and all three ways to the key must fail with it, so a hash
  // of an unsaved row can't quietly become a usable value.
  const std::string expected =
      "Attempted to access TestMemberEmails rowID before it was set using KelvoraClient.Insert() or by "
      "deserialization.";
  EXPECT_FALSE(row->PKeySet());
  for (auto read : std::vector<std::function<void()>>{[&] { (void)row->RowID(); }, [&] { (void)row->PKey(); },
                                                      [&] { (void)row->GetHashCode(); }}) {
    try {
      read();
      ADD_FAILURE() << "no failure";
    } catch (const Platform::InvalidOperationException& e) {
      EXPECT_EQ(e.Message(), expected);
    }
  }
  row->SetID(41);  // writing ID does not set the key
  EXPECT_FALSE(row->PKeySet());
  row->SetRowID(42);
  EXPECT_TRUE(row->PKeySet());
  EXPECT_EQ(row->RowID(), 42);
  EXPECT_EQ(row->PKey(), 42);
}

// The hook marks the key as set without looking at its value. A row read without a key column
// therefore reports 0 instead of throwing.
TEST(DbRowSerial, ReadRowHasItsKeySetEvenWithoutAKeyColumn) {
  auto row = DbRow::CreateForReading<TestMemberEmails>();
  row->OnDeserialization();
  EXPECT_TRUE(row->PKeySet());
  EXPECT_EQ(row->RowID(), 0);
}

TEST(DbRowSerial, EqualityAndHashByTableAndKey) {
  auto a = ReadSerial<TestMemberEmails>(77);
  auto b = ReadSerial<TestMemberEmails>(77);
  auto otherKey = ReadSerial<TestMemberEmails>(78);
  auto otherTable = ReadSerial<TestMemberPhones>(77);
  auto unsaved = DbRow::Create<TestMemberEmails>(DbStatusMasterKeys::Active);
  auto unsavedWithId = DbRow::Create<TestMemberEmails>(DbStatusMasterKeys::Active);
  // Sets ID but not the key, so this row still counts as unsaved and must not match the read rows
  // with key 77.
  unsavedWithId->SetID(77);

  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
  EXPECT_FALSE(*a == *otherKey);
  EXPECT_FALSE(*a == *otherTable);
  EXPECT_FALSE(*otherTable == *a);
  // An unsaved row equals only itself, from either side, and the comparison never throws.
  EXPECT_TRUE(*unsaved == *unsaved);
  EXPECT_FALSE(*unsaved == *unsavedWithId);
  EXPECT_FALSE(*unsavedWithId == *a);
  EXPECT_FALSE(*a == *unsavedWithId);
  EXPECT_FALSE(a->Equals(nullptr));
  EXPECT_TRUE(DbRow::Equals(nullptr, nullptr));
  EXPECT_FALSE(DbRow::Equals(nullptr, a.get()));

  // The hash and equality types look through the pointers: a and b are two objects with key 77 and
  // fall together, which leaves three entries out of four. The default hash of shared_ptr would
  // keep all four.
  std::unordered_set<std::shared_ptr<DbRow>, DbRow::PtrHash, DbRow::PtrEqual> set{a, b, otherKey, otherTable};
  EXPECT_EQ(set.size(), 3u);
}

TEST(DbRow, NonSerialRowsCompareByRunTimeClassAndWidenedKey) {
  auto a = DbRow::Create<TestStatusMaster>(DbStatusMasterKeys::Active);
  auto b = DbRow::Create<TestStatusMaster>(DbStatusMasterKeys::Inactive);
  // The key is negative and the two statuses differ, which shows that neither the sign of the key
  // nor other columns matter to equality.
  a->SetRowID(-60);
  b->SetRowID(-60);
  EXPECT_EQ(a->PKey(), -60);
  EXPECT_TRUE(*a == *b);
  EXPECT_EQ(std::hash<DbRow>{}(*a), std::hash<DbRow>{}(*b));
  // Same number but another class, so the rows differ even though their keys match.
  auto serial = ReadSerial<TestMemberEmails>(-60);
  EXPECT_FALSE(*a == *serial);
}

TEST(ColumnInfo, TextEqualityAndHashIgnoreTheKind) {
  ColumnInfo city("ma", "city", ChangedEventType::String);
  // Differs from city in the kind alone. Equal objects must share a hash, so the kind has to stay
  // out of both.
  ColumnInfo cityNullable("ma", "city", ChangedEventType::StringNullable);
  EXPECT_EQ(city.ToString(), "ma.city");
  EXPECT_EQ(std::string(city), "ma.city");
  EXPECT_TRUE(city == cityNullable);
  EXPECT_EQ(city.GetHashCode(), cityNullable.GetHashCode());
  EXPECT_FALSE(city == ColumnInfo("mb", "city", ChangedEventType::String));
  // Names are compared with case, so "City" is another column.
  EXPECT_FALSE(city == ColumnInfo("ma", "City", ChangedEventType::String));
  EXPECT_TRUE(city != ColumnInfo("ma", "state", ChangedEventType::String));
  // The second argument goes into the SQL exactly as given, without quoting or escaping, so the
  // caller must pass finished SQL text.
  EXPECT_EQ(city.ToSqlCoalesceString("$o0000001$$o0000001$"), "COALESCE(ma.city, $o0000001$$o0000001$)");
}

TEST(CountMismatchException, Messages) {
  EXPECT_EQ(CountMismatchException().Message(), "The expected and received item counts did not match.");
  EXPECT_EQ(CountMismatchException("M").Message(), "M");
  // With counts given they come first and the caller's text follows; without them the text stands
  // alone.
  EXPECT_EQ(CountMismatchException("M", 3, 2).Message(), "Expected: 3, Received: 2. M");
  EXPECT_STREQ(CountMismatchException().TypeName(), "CountMismatchException");
}

TEST(RowEnumerations, NumbersAndNames) {
  EXPECT_EQ(static_cast<int>(ChangedEventType::TimeSpan), 14);
  EXPECT_EQ(Platform::EnumValues<ChangedEventType>().size(), 15u);
  EXPECT_EQ(Platform::EnumValues<DbStatusMasterKeys>().size(), 17u);
  EXPECT_EQ(static_cast<int>(DbStatusMasterKeys::Canceled), -60);
  // All is exactly the union of these six flags. A new flag has to be added to All as well, or
  // this check no longer describes the full set.
  EXPECT_EQ(PermissionsFlags::View | PermissionsFlags::ViewPermissions | PermissionsFlags::Add |
                PermissionsFlags::Edit | PermissionsFlags::Delete | PermissionsFlags::EditPermissions,
            PermissionsFlags::All);
  EXPECT_EQ(Platform::ToString(PermissionsFlags::View | PermissionsFlags::Edit), "View, Edit");
  EXPECT_TRUE(HasFlag(PermissionsFlags::All, PermissionsFlags::Delete));
}

TEST(DbDated, LastUpdatedColumnOfATableClass) {
  // The column comes from the table class alone, with its prefix, and no row is needed.
  EXPECT_EQ(DbDated::GetLastUpdatedColumn<TestMemberEmails>(), "me.lastUpdated");
}

}  // namespace
}  // namespace Kelvora::Client
