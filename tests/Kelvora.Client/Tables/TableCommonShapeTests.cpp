// The common shape on a few tables: the setter rule, defaults, array columns, parents, JSON errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <typeinfo>

#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Exceptions.h"
#include "SchemaFixture.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;

struct Change {
  std::string column;
  ColumnValue oldValue;
  ColumnValue newValue;
};

// Records a row's OnChanged events.
class Recorder {
 public:
  // The handler captures this, so a recorder must stay where it was built. It has to be created
  // after any setup calls whose events should not count.
  explicit Recorder(DbRow& row)
      : token_(
            row.OnChanged().Subscribe([this](DbRow&, const ColumnInfo& c, const ColumnValue& o, const ColumnValue& n) {
              changes.push_back({c.ToString(), o, n});
            })) {}
  std::vector<Change> changes;

 private:
  // Declared after changes on purpose of order: it is built last and destroyed first, so the
  // vector exists for as long as the subscription does.
  Platform::Subscription token_;
};

// Events are switched on only after creation, so the defaults set while creating the row raise
// none.
template <typename T>
std::shared_ptr<T> Live() {
  auto row = DbRow::Create<T>(DbStatusMasterKeys::Active);
  row->SetFireEvents(true);
  return row;
}

template <typename T>
std::shared_ptr<T> FromJson(const json& j) {
  auto row = DbRow::CreateForReading<T>();
  row->ReadJson(j);
  // Needed after ReadJson, as it completes the row; the array tests below rely on both steps
  // having run.
  row->OnDeserialization();
  return row;
}

// Nine setter calls leave four events: city to Oslo, address2 to empty, permissionsID to 0 and
// then to 5. Absent and empty, or absent and 0, count as different values.
TEST(TableCommonShape, SetterRaisesOnlyOnARealChange) {
  auto row = Live<DbMemberAddresses>();
  Recorder recorder(*row);

  row->SetCity("");  // the default: unchanged
  row->SetZip(0);    // unchanged
  row->SetCity("Oslo");
  row->SetCity("Oslo");            // equal: nothing
  row->SetAddress2(std::nullopt);  // absent already: nothing
  row->SetAddress2("");            // absent -> empty is a change
  row->SetPermissionsID(0);        // absent -> 0 is a change
  row->SetPermissionsID(5);
  row->SetPermissionsID(5);  // equal: nothing

  // Fatal on a mismatch, because the lines below index into the vector.
  ASSERT_EQ(recorder.changes.size(), 4u);
  EXPECT_EQ(recorder.changes[0].column, "ma.city");
  EXPECT_EQ(recorder.changes[0].oldValue, ColumnValue(std::string()));
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(std::string("Oslo")));
  EXPECT_EQ(recorder.changes[1].column, "ma.address2");
  EXPECT_TRUE(recorder.changes[1].oldValue.IsMissing());
  EXPECT_EQ(recorder.changes[1].newValue, ColumnValue(std::string()));
  EXPECT_EQ(recorder.changes[2].column, "ma.permissionsID");
  // The old value of the fourth event shows that 0 was really stored, and not treated as absent.
  EXPECT_EQ(recorder.changes[3].oldValue, ColumnValue(std::int64_t{0}));

  // Both absent and empty optional texts are NULL in the tuple; the required text is a literal.
  Testing::TagPin pin;
  // The commas on both sides make sure that the text is a whole value of the tuple and not part of
  // a longer one.
  EXPECT_NE(row->ToRowString().find(",$o1234567$Oslo$o1234567$,"), std::string::npos);
  // rfind from position 0 can only match at the start, so this checks the prefix: the key column
  // is left to the server.
  EXPECT_EQ(row->ToRowString().rfind("(DEFAULT,", 0), 0u);
}

TEST(TableCommonShape, DateTimesCompareByInstantFlagsAndFloatsByValue) {
  auto activity = Live<DbProjectActivity>();
  const auto utc = Platform::DateTime(2026, 3, 4, 5, 6, 7, Platform::DateTimeKind::Utc);
  // Set before the recorder subscribes, so this first change is not among the two counted below.
  activity->SetStartTime(utc);
  Recorder recorder(*activity);
  activity->SetStartTime(utc.ToLocalTime());  // the same instant in another kind: nothing
  activity->SetEndTime(std::nullopt);         // absent already
  activity->SetEndTime(utc);
  activity->SetEndTime(utc.ToLocalTime());
  activity->SetLoggedCosts(2.5f);
  activity->SetLoggedCosts(2.5f);
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[0].column, "pa.endTime");
  // Index 1 is the first SetLoggedCosts call; the repeated end time and the repeated costs added
  // nothing.
  EXPECT_EQ(recorder.changes[1].newValue, ColumnValue(2.5f));

  auto permissions = Live<DbPermissionsMaster>();
  Recorder flags(*permissions);
  permissions->SetEveryoneFlags(PermissionsFlags::View | PermissionsFlags::Edit);
  permissions->SetEveryoneFlags(PermissionsFlags::View | PermissionsFlags::Edit);
  permissions->SetInvolvedFlags(PermissionsFlags::None);  // absent -> None is a change
  ASSERT_EQ(flags.changes.size(), 2u);
  EXPECT_EQ(flags.changes[0].newValue, ColumnValue(PermissionsFlags::View | PermissionsFlags::Edit));
}

// These setters store their value silently even on a live row. The checks at the end prove that
// the key did arrive, and that PKey and RowID both read the one set through SetMemberRoleID.
TEST(TableCommonShape, KeyAndLastUpdatedStoreWithoutEvent) {
  auto role = Live<DbMemberRoleMaster>();
  Recorder recorder(*role);
  role->SetMemberRoleID(4201);
  role->SetLastUpdated(Platform::DateTime::Now());
  role->Updated();
  auto project = Live<DbProjectMaster>();
  Recorder projectRecorder(*project);
  project->SetRowID(9);
  project->SetSphereList(std::make_shared<RegistrableList<std::int64_t>>());  // stores only
  EXPECT_TRUE(recorder.changes.empty());
  EXPECT_TRUE(projectRecorder.changes.empty());
  EXPECT_EQ(role->PKey(), 4201);
  EXPECT_EQ(role->RowID(), 4201);
  EXPECT_EQ(project->LastUpdatedColumn().ToString(), "pm5.lastUpdated");
  EXPECT_EQ(project->LastUpdatedColumn().Type(), ChangedEventType::DateTime);
}

// A created row starts its required texts as empty, while a row read from JSON leaves them absent
// when their keys are missing. A rowID in the JSON marks the key as set, and unknown members are
// skipped.
TEST(TableCommonShape, StatusConstructorDefaultsVersusJsonWithoutTheKeys) {
  auto made = DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Pending);
  EXPECT_EQ(made->City(), std::optional<std::string>(""));
  EXPECT_EQ(made->Address1(), std::optional<std::string>(""));
  EXPECT_EQ(made->Address2(), std::nullopt);
  EXPECT_EQ(made->Status(), DbStatusMasterKeys::Pending);
  EXPECT_FALSE(made->PKeySet());

  auto read = FromJson<DbMemberAddresses>(json{{"rowID", 5}, {"unknownColumn", "skipped"}});
  EXPECT_EQ(read->City(), std::nullopt);
  EXPECT_EQ(read->Address1(), std::nullopt);
  EXPECT_EQ(read->Status(), DbStatusMasterKeys{0});
  EXPECT_TRUE(read->PKeySet());
  EXPECT_EQ(read->RowID(), 5);

  // Both write the required address1 (absent or empty) as the empty literal, after the two
  // optional texts that precede it.
  Testing::TagPin pin;
  // The cast gives both pointers the common type that the braced list needs.
  for (const auto* row : {static_cast<DbRow*>(made.get()), static_cast<DbRow*>(read.get())}) {
    EXPECT_NE(row->ToRowString().find(",NULL,NULL,$o1234567$$o1234567$,NULL,NULL,"), std::string::npos);
  }
}

TEST(TableCommonShape, ArrayColumnsAreWiredAfterReadingAndAfterCreation) {
  // The key missing, null and filled must all end in a list that is present and tied to its
  // column.
  for (const json& source :
       {json{{"rowID", 3}}, json{{"rowID", 3}, {"sphereList", nullptr}}, json{{"rowID", 3}, {"sphereList", {4, 5}}}}) {
    auto photo = FromJson<DbMemberPhotos>(source);
    ASSERT_NE(photo->SphereList(), nullptr);
    EXPECT_EQ(photo->SphereList()->Column().ToString(), "mp3.sphereList");
    int elementEvents = 0;
    // The event is static and shared by all rows, so the handler first filters by the row's
    // address. The token has to outlive the Add calls below.
    auto token = DbRow::OnArrayItemChanged().Subscribe(
        [&](DbRow& r, const ColumnInfo& column, std::int32_t, const ColumnValue& value) {
          if (&r != photo.get()) return;
          ++elementEvents;
          EXPECT_EQ(column.ToString(), "mp3.sphereList");
          EXPECT_EQ(value, ColumnValue(std::int64_t{9}));
        });
    photo->SphereList()->Add(9);  // not live: nothing
    photo->SetFireEvents(true);
    // The list already holds a 9 from the silent Add, so this also shows that adding a duplicate
    // raises the event.
    photo->SphereList()->Add(9);
    EXPECT_EQ(elementEvents, 1);
  }
  // Reading into a row that holds a list refills that list in place.
  auto photo = FromJson<DbMemberPhotos>(json{{"sphereList", {1}}});
  // Holding the pointer across the second read lets the test tell a refilled list from a replaced
  // one. The old 1 must be gone, so reading clears the list and does not append.
  const auto list = photo->SphereList();
  photo->ReadJson(json{{"sphereList", {2, 3}}});
  EXPECT_EQ(photo->SphereList(), list);
  EXPECT_EQ(list->Snapshot(), (std::vector<std::int64_t>{2, 3}));
}

// A parent row of no table, to reach SetDbParent's checks.
class OtherParent final : public IDbParent {
 public:
  explicit OtherParent(std::int64_t key) : key_(key) {}
  std::int64_t RowID() const override { return key_; }
  // Throws logic_error, which is no bad_cast, so a call to it could not pass for the failed class
  // check that the test expects.
  DbRow& AsRow() override { throw std::logic_error("unused"); }
  const DbRow& AsRow() const override { throw std::logic_error("unused"); }
  bool DbListsCreated() const override { return false; }
  void CreateDbLists(KelvoraClient&) override {}
  std::vector<std::shared_ptr<IDbList>> GetDbLists() const override { return {}; }
  std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index, std::int64_t&, bool) override { return {}; }

 private:
  std::int64_t key_;
};

// Both parents have the wrong class, so the key alone decides the outcome: 4201 stops at the key
// check with ArgumentException, while 4200 matches and gets as far as the cast. Neither attempt
// leaves a parent behind.
TEST(TableCommonShape, SetDbParentChecksTheKeyThenTheClass) {
  auto address = DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Active);
  address->SetParentID(4200);
  try {
    address->SetDbParent(std::make_shared<OtherParent>(4201));
    // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW so that
    // the message and parameter name can be read.
    FAIL();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The given parent's rowID does not match ParentID.");
    EXPECT_EQ(e.ParamName(), "value");
  }
  EXPECT_THROW(address->SetDbParent(std::make_shared<OtherParent>(4200)), std::bad_cast);
  EXPECT_EQ(address->DbParent(), nullptr);
  address->SetDbParent(nullptr);  // detaching an unattached row is harmless
  EXPECT_EQ(address->DbParent(), nullptr);
}

TEST(TableCommonShape, ReadingRejectsMalformedRows) {
  // Covers a row that is no object, values of the wrong kind, a number too large for 16 bits and a
  // null for zip. Leaving zip out is accepted, as the row read from only a rowID above shows; an
  // explicit null is not.
  for (const json& row : {json::array(), json(5), json{{"zip", "text"}}, json{{"state", 70000}}, json{{"city", 12}},
                          json{{"isPrimary", 1}}, json{{"zip", nullptr}}}) {
    SCOPED_TRACE(row.dump());
    // A new row each round, so that whatever a failed read has already stored cannot affect the
    // next case.
    auto address = DbRow::CreateForReading<DbMemberAddresses>();
    EXPECT_THROW(address->ReadJson(row), Platform::FormatException);
  }
}

}  // namespace
}  // namespace Kelvora::Client::Tables
