// Member child rows: addresses and postal codes, e-mails, phones, web links, photos, projects,
// tasks and spheres: the tuples of new rows, postal-code filling, the full phone number, the photo
// storage key and its check, the running activity of a task, and the child role under a member
// role (parent list, permission-set search, parent check).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;
using Testing::FakeTransport;

// The values of a VALUES tuple.
std::vector<std::string> Values(const std::string& tuple) { return SplitTupleValues(tuple); }

// The tuple with the values at `places` (date-times taken at creation) checked to be quoted UTC
// date-times and replaced by T.
std::string Masked(const std::string& tuple, const std::vector<std::size_t>& places) {
  // For example, a tuple that splits into DEFAULT, 7 and a quoted time, masked at place 2, comes
  // back as (DEFAULT,7,T). Places count from 0 and include the row key.
  auto values = Values(tuple);
  for (const auto place : places) {
    // The at() call throws if the tuple is too short for the place. The size test comes first
    // because front() and back() need a non-empty string, and it also refuses a bare pair of
    // quotes.
    EXPECT_TRUE(values.at(place).size() > 2 && values[place].front() == '\'' && values[place].back() == '\'')
        << values[place];
    values[place] = "T";
  }
  std::string out = "(";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  return out + ")";
}

// Each test gets a fresh transport double, client and tag sequence. The client is built from
// fake_, so fake_ has to be declared before it.
class MemberChildRows : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> fake_ = std::make_shared<FakeTransport>();
  KelvoraClient client_{fake_};
  Testing::TagSequence tags_{{1234567}};

  // Makes an active row that only carries its parent's key and its own number; no parent object is
  // attached. T has to offer SetParentID and SetNum.
  template <typename T>
  static std::shared_ptr<T> NewChild(std::int64_t parent, std::int32_t num) {
    auto row = DbRow::Create<T>(DbStatusMasterKeys::Active);
    row->SetParentID(parent);
    row->SetNum(num);
    return row;
  }
};

// ---- Tuples of new rows -------------------------------------------------------------------

TEST_F(MemberChildRows, NewRowsWriteNullForMissingAndEmptyOptionalsAndQuotedEmptyRequiredTexts) {
  const std::string e = Text("");
  auto task = NewChild<DbMemberTasks>(4200, 2);
  task->SetProjectID(7);
  task->SetDeliverableID(8);
  task->SetTaskID(9);
  auto project = NewChild<DbMemberProjects>(4200, 1);
  project->SetProjectID(7);
  project->SetProjectMembersRowID(31);
  auto sphere = NewChild<DbMemberSpheres>(4200, 3);
  sphere->SetSphereID(12);
  const auto email = NewChild<DbMemberEmails>(4200, 1);
  const auto phone = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
  const auto link = DbRow::Create<DbMemberURLs>(DbStatusMasterKeys::Active);
  const auto address = DbRow::Create<DbMemberAddresses>(DbStatusMasterKeys::Active);

  struct Case {
    std::string actual;
    std::string expected;
  };
  // The task tuple reads: key DEFAULT, parent 4200, number 2, then project 7, deliverable 8 and
  // task 9. Distinct numbers make two swapped columns show up. The sphere's two times are taken at
  // creation, at places 5 and 12, and are masked.
  const std::vector<Case> cases = {
      {task->ToRowString(), "(DEFAULT,4200,2,7,8,9,False,NULL,NULL,NULL,1,NULL,1)"},
      {project->ToRowString(), "(DEFAULT,4200,1,7,31,False,NULL,1,NULL,1)"},
      {email->ToRowString(), "(DEFAULT,4200,1,0," + e + ",False,NULL,0,NULL,NULL,1)"},
      {phone->ToRowString(), "(DEFAULT,0,0,0,NULL," + e + "," + e + ",0,NULL,NULL,NULL,1)"},
      {link->ToRowString(), "(DEFAULT,0,0,0,NULL,NULL,NULL,0,NULL,1)"},
      {address->ToRowString(),
       "(DEFAULT,0,0,0,NULL,NULL," + e + ",NULL,NULL," + e + ",NULL,0,0,0,0,NULL,False,0,NULL,1)"},
      {Masked(sphere->ToRowString(), {5, 12}),
       "(DEFAULT,4200,3,12,NULL,T,False,NULL,False,1,NULL,NULL,T,NULL,NULL,NULL,0,NULL,1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);

  const auto photo = NewChild<DbMemberPhotos>(4200, 3);
  // Place 9 holds the photo's creation-time value, so it is masked before the comparison.
  EXPECT_EQ(Masked(photo->ToRowString(), {9}),
            "(DEFAULT,4200,3," + e + ",NULL,NULL,NULL,NULL,NULL,T,False,0," + e + ",0,0,NULL,NULL,NULL,NULL,NULL,1)");
  // The empty keyword list was NULL above. Once filled it becomes an array in which each text is
  // quoted separately.
  photo->KeywordList()->Add(std::string("sky"));
  EXPECT_NE(photo->ToRowString().find(",ARRAY[" + Text("sky") + "],"), std::string::npos) << photo->ToRowString();
}

// An empty note is treated as no note, but 0 is a real sphere order and must not turn into NULL.
TEST_F(MemberChildRows, EmptyNotesAreWrittenNullAndSphereOrderZeroIsKept) {
  const auto email = FromJson<DbMemberEmails>({{"myEmailNote", ""}});
  const auto phone = FromJson<DbMemberPhones>({{"myPhoneNote", ""}});
  const auto sphere = FromJson<DbMemberSpheres>({{"sphereOrder", 0}});
  EXPECT_NE(email->ToRowString().find(",False,NULL,"), std::string::npos) << email->ToRowString();
  EXPECT_NE(phone->ToRowString().find(",0,NULL,NULL,"), std::string::npos) << phone->ToRowString();
  // The fifth value is the sphere order. A sphere without one has NULL in that place, as in the
  // tuple of the new row above.
  EXPECT_EQ(sphere->ToRowString().rfind("(DEFAULT,0,0,0,0,", 0), 0u) << sphere->ToRowString();
}

// ---- Postal codes -------------------------------------------------------------------------

json ZipRow(std::int32_t key, std::optional<std::int32_t> zone) {
  // The row key and the code's text 90210 are different numbers, so a test can tell which of the
  // two was copied.
  json row = {{"rowID", key}, {"zipCode", "90210"}, {"city", "Hill"}, {"state", 5}, {"county", "Lake"}, {"country", 1}};
  // Without a zone the key is left out, so the row is read as having no time zone.
  if (zone) row["timeZone"] = *zone;
  return row;
}

// Filling an address from a postal-code row goes through the columns in a fixed order and raises
// one event for each column that changes.
TEST_F(MemberChildRows, SetZipCodeFillsFromTheRowInOrderOneEventEach) {
  struct Case {
    std::optional<std::int32_t> zone;
    std::vector<std::string> columns;
    std::int32_t timeZone;
  };
  // The address starts with time zone 9. A postal code with zone 4 replaces it and raises six
  // events; one without a zone leaves 9 in place and raises five.
  const std::vector<Case> cases = {
      {4, {"ma.zip", "ma.city", "ma.state", "ma.country", "ma.county", "ma.timeZone"}, 4},
      {std::nullopt, {"ma.zip", "ma.city", "ma.state", "ma.country", "ma.county"}, 9},
  };
  for (const auto& c : cases) {
    auto address = Live(FromJson<DbMemberAddresses>({{"timeZone", 9}, {"address1", "1 Road"}}));
    const auto zip = FromJson<DbZipCodes>(ZipRow(17, c.zone));
    Recorder recorder(*address);
    address->SetZipCode(*zip);
    std::vector<std::string> columns;
    // Columns are collected in the order of their events, so the comparison checks the order as
    // well as the set.
    for (const auto& change : recorder.changes) columns.push_back(change.column);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(address->Zip(), 17);  // the key, whatever the code's text
    EXPECT_EQ(address->City(), "Hill");
    EXPECT_EQ(address->State(), 5);
    EXPECT_EQ(address->Country(), 1);
    EXPECT_EQ(address->County(), "Lake");
    EXPECT_EQ(address->TimeZone(), c.timeZone);
    // The street line does not come from the postal code and has to survive the fill.
    EXPECT_EQ(address->Address1(), "1 Road");
    EXPECT_EQ(recorder.changes.front().newValue, ColumnValue(std::int64_t{17}));

    // The first round's events are dropped, so that whatever is recorded from here on comes from
    // the second call alone.
    recorder.changes.clear();
    address->SetZipCode(*zip);  // the same code again: nothing changes, nothing is sent
    EXPECT_TRUE(recorder.changes.empty());
  }
}

TEST_F(MemberChildRows, PostalCodeRowsWriteArraysInPlaceAndAreFoundThroughAnEncodedCondition) {
  auto zip = FromJson<DbZipCodes>(ZipRow(17, std::nullopt));
  // Empty lists still hold their places as NULL, so the tuple has 24 values and the later columns
  // do not shift.
  const auto empty = Values(zip->ToRowString());
  EXPECT_EQ(empty.size(), 24u);
  EXPECT_EQ(empty[3], "NULL");
  EXPECT_EQ(empty[20], "NULL");
  EXPECT_EQ(empty[19], "NULL");
  zip->SuburbList()->Add(std::string("North"));
  zip->AreaCodeList()->Add(310);
  const auto filled = Values(zip->ToRowString());
  // The suburbs land at index 3 and the area codes at index 20, the same places that were NULL
  // before.
  EXPECT_EQ(filled[3], "ARRAY[" + Text("North") + "]");
  EXPECT_NE(filled[20].find("310"), std::string::npos) << filled[20];

  // The quotes in the searched code stay inside the quoted literal, so the whole input is compared
  // as one text and adds no condition of its own.
  EXPECT_EQ(DbZipCodes::GetZipCodeCondition("1' OR '1'='1")->ToString(), "zc.zipCode = " + Text("1' OR '1'='1"));
}

// ---- Phones -------------------------------------------------------------------------------

TEST_F(MemberChildRows, PhoneNumberTextAndItsSqlTwin) {
  struct Case {
    std::optional<std::string> prefix, area, number;
    std::string expected;
  };
  // Missing and empty parts add nothing, so a phone without any digits still gives "+". With area
  // 55 and number 77, prefix 1 gives +15577 and no prefix gives +5577.
  const std::vector<Case> cases = {
      {std::nullopt, "", "", "+"},
      {"1", "55", "77", "+15577"},
      {std::nullopt, "55", "77", "+5577"},
  };
  for (const auto& c : cases) {
    auto phone = DbRow::Create<DbMemberPhones>(DbStatusMasterKeys::Active);
    phone->SetPhonePrefixCode(c.prefix);
    phone->SetAreaCode(c.area);
    phone->SetPhoneNumber(c.number);
    EXPECT_EQ(phone->ToNumberString(), c.expected);
  }
  // COALESCE is needed because joining with NULL in SQL makes the whole result NULL, which would
  // lose the number of a phone without a prefix.
  EXPECT_EQ(DbMemberPhones::FullNumberColumns(),
            "'+' || COALESCE(mp2.phonePrefixCode, '') || COALESCE(mp2.areaCode, '') || COALESCE(mp2.phoneNumber, '')");
}

TEST_F(MemberChildRows, SetterRulesOfTextAndCategoryColumns) {
  auto email = Live(FromJson<DbMemberEmails>({{"email", "a@b.c"}}));
  auto phone = Live(FromJson<DbMemberPhones>(json::object()));
  auto link = Live(FromJson<DbMemberURLs>({{"uRLType", 58}}));
  auto sphere = Live(FromJson<DbMemberSpheres>({{"sphereID", 12}}));
  Recorder emails(*email), phones(*phone), links(*link), spheres(*sphere);
  // Setting a value equal to the stored one raises no event. The link holds uRLType 58, which is
  // the number of Personal, so setting Personal changes nothing either.
  email->SetEmail("a@b.c");
  sphere->SetSphereID(12);
  link->SetURLType(DbRelationReputationCategories::Keys::Personal);
  EXPECT_TRUE(emails.changes.empty());
  EXPECT_TRUE(spheres.changes.empty());
  EXPECT_TRUE(links.changes.empty());

  // The prefix was missing before. To the setter, missing and empty are different values, so this
  // counts as a change.
  phone->SetPhonePrefixCode(std::string());
  ASSERT_EQ(phones.changes.size(), 1u);
  EXPECT_EQ(phones.changes[0].type, ChangedEventType::StringNullable);

  link->SetURLType(DbRelationReputationCategories::Keys::Academic);
  ASSERT_EQ(links.changes.size(), 1u);
  EXPECT_EQ(links.changes[0].type, ChangedEventType::Object);
  // The event carries the category as a 32-bit number and not as an enumeration value: 58 before
  // the change and 1, for Academic, after it.
  EXPECT_EQ(links.changes[0].oldValue, ColumnValue(std::int32_t{58}));
  EXPECT_EQ(links.changes[0].newValue,
            ColumnValue(static_cast<std::int32_t>(DbRelationReputationCategories::Keys::Academic)));
}

// ---- Photos -------------------------------------------------------------------------------

TEST_F(MemberChildRows, PhotoStorageKey) {
  EXPECT_EQ(DbMemberPhotos::GetPath(".jpg", 4200, 3, "Spheres"), "4200/Spheres/3.jpg");
  // An empty or a missing album drops its segment together with the slash, so no double slash
  // appears.
  EXPECT_EQ(DbMemberPhotos::GetPath(".jpg", 4200, 3, ""), "4200/3.jpg");
  EXPECT_EQ(DbMemberPhotos::GetPath(".jpg", 4200, 3, std::nullopt), "4200/3.jpg");
  // A negative parent key keeps its sign, and a missing extension adds nothing after the number.
  EXPECT_EQ(DbMemberPhotos::GetPath(std::nullopt, -200, 0, std::nullopt), "-200/0");
  const auto photo = FromJson<DbMemberPhotos>({{"parentID", 4200}, {"num", 3}, {"photoAlbum", "Spheres"}});
  // The member form takes parent, album and number from the row, so the caller gives only the
  // extension.
  EXPECT_EQ(photo->GetPath(".png"), "4200/Spheres/3.png");
  // Parts come from editable rows: the key is kept as peers compute it, and judged separately.
  EXPECT_EQ(DbMemberPhotos::GetPath(".jpg", 4200, 3, "../../etc"), "4200/../../etc/3.jpg");
}

// The check works on whole segments between slashes. It refuses an empty key, a leading or
// trailing slash, an empty segment, "." and ".." as segments, a backslash and a NUL character.
TEST_F(MemberChildRows, SafeRelativeKeys) {
  struct Case {
    std::string key;
    bool safe;
  };
  // Two dots inside a longer segment, as in a..b, are accepted. The last key needs its length of
  // 11 given, because a string made from the literal alone would end at the NUL and be just
  // 4200/3.
  const std::vector<Case> cases = {
      {"4200/Spheres/3.jpg", true}, {"4200/3.jpg", true},
      {"a..b/3.jpg", true},         {"", false},
      {"/4200/3.jpg", false},       {"4200/../3.jpg", false},
      {"4200/./3.jpg", false},      {"..", false},
      {"4200//3.jpg", false},       {"4200/3.jpg/", false},
      {"4200\\3.jpg", false},       {std::string("4200/3\0.jpg", 11), false},
  };
  for (const auto& c : cases) EXPECT_EQ(DbMemberPhotos::IsSafeRelativePath(c.key), c.safe) << c.key;
  // GetPath does not refuse such an album, so code that uses its result as a path has to ask this
  // check separately.
  EXPECT_FALSE(DbMemberPhotos::IsSafeRelativePath(DbMemberPhotos::GetPath(".jpg", 4200, 3, "../../etc")));
}

// ---- Tasks: the running activity ------------------------------------------------------------

TEST_F(MemberChildRows, CurrentActivitySetRepeatClearAndTheActivityList) {
  auto task = Live(FromJson<DbMemberTasks>(json::object()));
  Recorder recorder(*task);
  task->SetCurrentActivityID(55);
  task->SetCurrentActivityID(55);
  task->SetCurrentActivityID(std::nullopt);
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[0].type, ChangedEventType::ObjectNullable);
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(std::int64_t{55}));
  // Clearing is reported with a missing new value, not with 0.
  EXPECT_TRUE(recorder.changes[1].newValue.IsMissing());

  task->ActivityIDList()->Add(55);
  EXPECT_NE(task->ToRowString().find("ARRAY[55]"), std::string::npos) << task->ToRowString();
  ASSERT_TRUE(task->ActivityIDList()->Remove(55));
  EXPECT_EQ(task->ActivityIDList()->Count(), 0);
  // Removing the last ID brings the column back to NULL and does not leave an empty array. The
  // cleared current activity is NULL as well.
  EXPECT_EQ(task->ToRowString(), "(DEFAULT,0,0,0,0,0,False,NULL,NULL,NULL,0,NULL,0)");
}

// ---- The child role under a member role ----------------------------------------------------

TEST_F(MemberChildRows, ParentListsAndPermissionSearchGoThroughTheRole) {
  const auto role = DbMemberRoleMaster::Create(client_, 4200, DbStatusMasterKeys::Active);
  role->SetPermissionsID(900);
  auto address = FromJson<DbMemberAddresses>({{"parentID", 4200}});
  auto photo = FromJson<DbMemberPhotos>({{"parentID", 4200}, {"permissionsID", 77}});
  // Before a parent is set, both lookups give null and do not throw.
  EXPECT_EQ(photo->DbParent(), nullptr);
  EXPECT_EQ(photo->ParentList(), nullptr);
  address->SetDbParent(role);
  photo->SetDbParent(role);
  EXPECT_EQ(photo->DbParent(), role);
  EXPECT_EQ(address->ParentList(), std::shared_ptr<IDbList>(role->MemberAddressesList()));
  EXPECT_EQ(photo->ParentList(), std::shared_ptr<IDbList>(role->MemberPhotosList()));

  // The photo's own set 77 goes before the role's 900, yet the returned row is the role in both
  // searches. The address has no set of its own, so it gets 900. Resetting pid keeps the first
  // result out of the second check.
  std::int64_t pid = -1;
  EXPECT_EQ(photo->GetPermissionsInfo(typeid(DbMemberPhotos), pid, false), role);
  EXPECT_EQ(pid, 77);
  pid = -1;
  EXPECT_EQ(address->GetPermissionsInfo(typeid(DbMemberAddresses), pid, false), role);
  EXPECT_EQ(pid, 900);

  // Each kind reaches its own list of the role.
  const std::vector<std::pair<std::shared_ptr<IDbChild>, std::shared_ptr<IDbList>>> kinds = {
      {FromJson<DbMemberEmails>({{"parentID", 4200}}), role->MemberEmailsList()},
      {FromJson<DbMemberPhones>({{"parentID", 4200}}), role->MemberPhonesList()},
      {FromJson<DbMemberURLs>({{"parentID", 4200}}), role->MemberURLsList()},
      {FromJson<DbMemberProjects>({{"parentID", 4200}}), role->MemberProjectsList()},
      {FromJson<DbMemberTasks>({{"parentID", 4200}}), role->MemberTasksList()},
      {FromJson<DbMemberSpheres>({{"parentID", 4200}}), role->MemberSpheresList()},
  };
  for (const auto& [child, list] : kinds) {
    // If the role's list were null, a child returning null would pass the comparison below, so
    // null is ruled out first.
    ASSERT_NE(list, nullptr);
    child->SetDbParent(role);
    EXPECT_EQ(child->ParentList(), list);
  }
}

TEST_F(MemberChildRows, AParentWithAnotherKeyIsRefusedAndTheRowStaysDetached) {
  // The role's key is 4201 while the e-mail names 4200, so the keys are one apart and only this
  // mismatch can cause the refusal.
  const auto role = DbMemberRoleMaster::Create(client_, 4201, DbStatusMasterKeys::Active);
  auto email = FromJson<DbMemberEmails>({{"parentID", 4200}});
  try {
    email->SetDbParent(role);
    // FAIL leaves the test at once, so the check after the catch block runs only when the expected
    // exception was thrown.
    FAIL() << "no exception";
  } catch (const Platform::ArgumentException& error) {
    // Only part of the text is searched for, so what() may hold more than this sentence.
    EXPECT_NE(std::string(error.what()).find("The given parent's rowID does not match ParentID."), std::string::npos);
  }
  // The keys have to be compared before the parent is stored; otherwise the refused role would
  // stay attached to the row.
  EXPECT_EQ(email->DbParent(), nullptr);
}

}  // namespace
}  // namespace Kelvora::Client::Tables
