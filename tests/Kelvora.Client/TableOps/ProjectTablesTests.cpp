// Project tables: the project and its child rows (members, budget lines, documents, photos and
// need links): tuples and literal rules, carried columns, the child lists, counters and
// permission-set columns, the permission-set search, display positions and need references.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectBudget.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;
using namespace std::chrono_literals;
using Testing::FakeTransport;

// The values of a VALUES tuple "(DEFAULT,a,b,...)" after DEFAULT, split at the commas that stand
// outside array brackets, quotes and dollar-quoted texts.
std::vector<std::string> Values(const std::string& tuple) {
  const std::string open = "(DEFAULT,";
  // The literal prefix must sit at position 0. A failed check here is only recorded and the split
  // still runs, so the tuple printed with the failure is the first thing to read.
  EXPECT_EQ(tuple.rfind(open, 0), 0u) << tuple;
  EXPECT_EQ(tuple.back(), ')') << tuple;
  const std::string body = tuple.substr(open.size(), tuple.size() - open.size() - 1);
  const std::string tag = kTag;
  // The list starts with one empty value, so text before the first comma has somewhere to go.
  // Index 0 is therefore the column right after DEFAULT, and the index numbers in the tests below
  // count from there. "(DEFAULT,ARRAY[3,4],NULL)" gives two values, "ARRAY[3,4]" and "NULL".
  std::vector<std::string> values(1);
  bool inText = false;
  bool inQuote = false;
  int depth = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    // The same tag opens and closes a dollar-quoted text, so each hit flips the state. The tag is
    // kept in the value so that it can be compared with what Text() returns. Inside single quotes
    // a tag is ordinary characters and is not looked for.
    if (!inQuote && body.compare(i, tag.size(), tag) == 0) {
      inText = !inText;
      values.back() += tag;
      // The loop adds one more itself, so this lands on the first character after the tag.
      i += tag.size() - 1;
      continue;
    }
    const char c = body[i];
    // A doubled quote inside a quoted literal flips the state twice and leaves it unchanged, so an
    // escaped quote does not end the literal.
    if (!inText && c == '\'') inQuote = !inQuote;
    if (!inText && !inQuote && c == '[') ++depth;
    if (!inText && !inQuote && c == ']') --depth;
    // Only a comma outside texts, quotes and brackets separates columns. It is dropped, while the
    // commas inside ARRAY[3,4] are copied along with the rest.
    if (!inText && !inQuote && depth == 0 && c == ',') {
      values.emplace_back();
      continue;
    }
    values.back() += c;
  }
  return values;
}

// Returns the columns a row writes for itself. WriteJson fills an object handed to it, so the
// object is created first and then passed in.
template <typename T>
json Columns(const T& row) {
  json out = json::object();
  row.WriteJson(out);
  return out;
}

// The shared fixture. GoogleTest builds a new one for each test, so request counts start from zero
// and no row or list carries over. The transport is declared before the client because members are
// initialised in declaration order and the client takes the transport.
class ProjectTables : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> fake_ = std::make_shared<FakeTransport>();
  KelvoraClient client_{fake_};
  Testing::TagSequence tags_{{1234567}};

  // A project read from the service with key 500 and its lists built.
  std::shared_ptr<DbProjectMaster> ReadProject(json columns = json::object()) {
    // The parameter is a copy, so adding the key leaves the caller's JSON alone. It also
    // overwrites a rowID the caller passed: each project from here has key 500.
    columns["rowID"] = 500;
    auto project = FromJson<DbProjectMaster>(columns);
    // Reading from JSON does not build the child lists, and the tests reach counters, permission
    // sets and order through them. This may run only once per project, so tests must not call it
    // again on the result.
    project->CreateDbLists(client_);
    return project;
  }
  // Builds a child row attached to a project. It sets only the child's link to its parent and does
  // not call Add on the project's list; a test that needs the row in the list adds it itself.
  template <typename T>
  std::shared_ptr<T> ChildOf(const std::shared_ptr<DbProjectMaster>& project, json columns = json::object()) {
    // The key has to match before attaching, because SetDbParent throws when the child's ParentID
    // differs from the parent's rowID.
    columns["parentID"] = project->RowID();
    auto child = FromJson<T>(columns);
    child->SetDbParent(project);
    return child;
  }
};

// ---- Tuples and literal rules -------------------------------------------------------------

TEST_F(ProjectTables, NewRowsWriteTheirTuplesByTheLiteralRules) {
  const auto project = DbProjectMaster::Create(client_, DbStatusMasterKeys::Active);
  // The member is created as Invited, unlike the other rows here, and this shows in the last value
  // of its tuple: 50, where the Active rows end in 1.
  const auto member = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Invited);
  const auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  const auto photo = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
  const auto link = DbRow::Create<DbProjectNeeds>(DbStatusMasterKeys::Active);
  link->SetParentID(500);
  link->SetNum(2);
  link->SetNeedID(77);
  // The literal for a text column that is empty but present, as opposed to NULL. Telling these two
  // apart is much of what the table below checks.
  const std::string empty = Text("");

  struct Case {
    const char* table;
    std::vector<std::string> values;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> expected;  // (placeholder, literal)
  };
  // Each entry gives the full column count and the literals expected at chosen places. Dates come
  // from the row itself because they are read from the clock. An empty list has two forms: '{}' at
  // 10 and 40 of pm5, but NULL at 11 and 50 to 52, the interest and rating lists.
  const std::vector<Case> cases = {
      {"pm5", Values(project->ToRowString()), 57, {{1, empty},   {2, empty},
                                                   {3, "NULL"},  {4, "NULL"},
                                                   {5, empty},   {7, Utilities::ToSqlString(project->DateCreated())},
                                                   {8, "NULL"},  {9, "NULL"},
                                                   {10, "'{}'"}, {11, "NULL"},
                                                   {12, "NULL"}, {13, "NULL"},
                                                   {19, "NULL"}, {40, "'{}'"},
                                                   {47, "NULL"}, {50, "NULL"},
                                                   {51, "NULL"}, {52, "NULL"},
                                                   {53, "NULL"}, {54, Utilities::ToSqlString(project->LastUpdated())},
                                                   {55, "0"},    {56, "1"}}},
      {"pm6",
       Values(member->ToRowString()),
       12,
       {{3, "'{}'"},
        {4, Utilities::ToSqlString(member->DateInvited())},
        {5, "NULL"},
        {6, "NULL"},
        {7, "NULL"},
        {8, "NULL"},
        {9, Utilities::ToSqlString(member->LastUpdated())},
        {10, "NULL"},
        {11, "50"}}},
      {"pd2",
       Values(doc->ToRowString()),
       8,
       {{2, empty}, {3, empty}, {4, "NULL"}, {5, Utilities::ToSqlString(doc->LastUpdated())}, {6, "NULL"}, {7, "1"}}},
      {"pp",
       Values(photo->ToRowString()),
       13,
       {{4, empty}, {6, "NULL"}, {7, "NULL"}, {8, "NULL"}, {9, "NULL"}, {10, "0"}, {11, "NULL"}, {12, "1"}}},
      {"pn", Values(link->ToRowString()), 4, {{0, "500"}, {1, "2"}, {2, "77"}, {3, "1"}}},
  };
  for (const auto& c : cases) {
    // The size is asserted before the loop indexes into the values, so a tuple that is too short
    // stops the test instead of being read past its end.
    ASSERT_EQ(c.values.size(), c.size) << c.table;
    for (const auto& [index, literal] : c.expected)
      EXPECT_EQ(c.values[index], literal) << c.table << " {" << index << "}";
  }
  // The two clock readings of a new project are both now.
  EXPECT_LE(project->DateCreated().Ticks(), project->LastUpdated().Ticks());
}

TEST_F(ProjectTables, RequiredTextsAreNeverNullAndOptionalTextsAreNullWhenEmpty) {
  // Null and empty input are mixed on purpose, since both must end the same way. name and email
  // arrive as null and shortDesc as an empty string, yet the three are written as empty texts;
  // mission arrives as null and notes as an empty string, and both are written as NULL.
  const auto project = FromJson<DbProjectMaster>({{"name", nullptr},
                                                  {"shortDesc", ""},
                                                  {"email", nullptr},
                                                  {"longDesc", ""},
                                                  {"uRL", ""},
                                                  {"mission", nullptr},
                                                  {"projectValues", ""},
                                                  {"notes", ""}});
  const auto values = Values(project->ToRowString());
  for (std::size_t i : {1u, 2u, 5u}) EXPECT_EQ(values[i], Text("")) << i;
  for (std::size_t i : {3u, 9u, 12u, 13u, 53u}) EXPECT_EQ(values[i], "NULL") << i;

  // The same rule on a second table: shortDesc turns null into an empty text, while longDesc and
  // smartContractID turn an empty string into NULL.
  const auto budget = FromJson<DbProjectBudget>({{"shortDesc", nullptr}, {"longDesc", ""}, {"smartContractID", ""}});
  const auto budgetValues = Values(budget->ToRowString());
  EXPECT_EQ(budgetValues[2], Text(""));
  EXPECT_EQ(budgetValues[3], "NULL");
  EXPECT_EQ(budgetValues[11], "NULL");
  EXPECT_EQ(budgetValues[9], "NULL");                  // amountPaidUpFront absent
  EXPECT_EQ(budgetValues[4], "NULL");                  // deliverableIDList empty
  EXPECT_EQ(budget->DeliverableIDList()->Count(), 0);  // a list after reading, wired
}

// ---- Carried columns ----------------------------------------------------------------------

TEST_F(ProjectTables, CarriedColumnsPassFromJsonToTheTupleUnchanged) {
  // The counts run from 1 to 8 and the permission sets from 101 to 108, in the order of the pairs,
  // so two swapped columns would show up as a wrong number.
  const json projectColumns = {{"hashtag", 31},
                               {"notes", "field notes"},
                               {"interestList", {3, 4}},
                               {"ratingAreaList", {8}},
                               {"ratingAreaCountList", {2}},
                               {"avgStarsList", {4.5}},
                               {"projectEventsCount", 1},
                               {"projectEventsPID", 101},
                               {"projectNewsFeedCount", 2},
                               {"projectNewsFeedPID", 102},
                               {"projectStoriesCount", 3},
                               {"projectStoriesPID", 103},
                               {"projectOffersCount", 4},
                               {"projectOffersPID", 104},
                               {"projectCampaignsCount", 5},
                               {"projectCampaignsPID", 105},
                               {"projectFeesCount", 6},
                               {"projectFeesPID", 106},
                               {"projectContestsCount", 7},
                               {"projectContestsPID", 107},
                               {"projectRatingsCount", 8},
                               {"projectRatingsPID", 108}};
  const auto project = FromJson<DbProjectMaster>(projectColumns);
  const auto values = Values(project->ToRowString());
  EXPECT_EQ(values[4], "31");
  EXPECT_EQ(values[53], Text("field notes"));
  EXPECT_EQ(values[11], "ARRAY[3,4]");
  EXPECT_EQ(values[50], "ARRAY[8]");
  EXPECT_EQ(values[51], "ARRAY[2]");
  EXPECT_EQ(values[52], "ARRAY[4.5]");
  // Events, news feed and stories stand before the needs pair, the other five after it.
  for (std::size_t pair = 0; pair < 8; ++pair) {
    // The needs pair takes places 26 and 27, which is why the run has a gap. Pairs 0 to 2 start at
    // 20, 22 and 24; pair 3 starts at 28 and pair 7 at 36. For pair 3 the loop expects "4" at 28
    // and "104" at 29.
    const std::size_t at = pair < 3 ? 20 + 2 * pair : 28 + 2 * (pair - 3);
    EXPECT_EQ(values[at], std::to_string(pair + 1)) << pair;
    EXPECT_EQ(values[at + 1], std::to_string(101 + pair)) << pair;
  }
  const json written = Columns(*project);
  // The way back out: each key that was read must be written again with an equal value. A key that
  // is missing makes at() throw, which also fails the test.
  for (const auto& [key, value] : projectColumns.items()) EXPECT_EQ(written.at(key), value) << key;

  const json budgetColumns = {{"storyID", 9},
                              {"currency", 978},
                              {"estimatedCosts", 1250.5},
                              {"loggedCosts", 300.25},
                              {"amountPaidUpFront", 100.5},
                              {"balanceToBePaid", 850},
                              {"smartContractID", "0xab"},
                              {"verificationRequirements", "receipt"},
                              {"datePaid", "2026-03-04T05:06:07"},
                              {"contractNotes", "net 30"}};
  const auto budget = FromJson<DbProjectBudget>(budgetColumns);
  const auto b = Values(budget->ToRowString());
  ASSERT_EQ(b.size(), 18u);
  // Compares places 5 to 14 in one step, the end iterator being exclusive. Numbers appear bare and
  // without added decimals, so 850 stays "850", while texts and the date take their own literal
  // forms.
  EXPECT_EQ(std::vector<std::string>(b.begin() + 5, b.begin() + 15),
            (std::vector<std::string>{"9", "978", "1250.5", "300.25", "100.5", "850", Text("0xab"), Text("receipt"),
                                      Utilities::ToSqlString(Platform::DateTime::Parse("2026-03-04T05:06:07")),
                                      Text("net 30")}));

  const auto photo =
      FromJson<DbProjectPhotos>({{"shortDesc", "at the lake"}, {"eSRBRating", 2}, {"memPhotoRatingIDList", {5, 6}}});
  const auto p = Values(photo->ToRowString());
  EXPECT_EQ(p[4], Text("at the lake"));
  EXPECT_EQ(p[6], "ARRAY[5,6]");
  EXPECT_EQ(p[10], "2");
  // The last two checks cover columns that a new row writes as NULL, to show that a value read
  // from JSON does reach the same place.
  EXPECT_EQ(Values(FromJson<DbProjectMembers>({{"projectRatingID", 44}})->ToRowString())[8], "44");
  EXPECT_EQ(Values(FromJson<DbProjectDocs>({{"docType", "pdf"}})->ToRowString())[4], Text("pdf"));
}

// ---- Child lists, counters and permission-set columns -------------------------------------

TEST_F(ProjectTables, CreateDbListsBuildsTheListsOnceInTheirOrder) {
  // A project that was only read has no lists yet, whereas one from the Create factory already has
  // them. The two ways of getting a project differ here, and code that walks the lists must allow
  // for it.
  const auto read = FromJson<DbProjectMaster>({{"rowID", 500}});
  EXPECT_FALSE(read->DbListsCreated());
  EXPECT_TRUE(read->GetDbLists().empty());

  const auto project = DbProjectMaster::Create(client_, DbStatusMasterKeys::Active);
  ASSERT_TRUE(project->DbListsCreated());
  const auto lists = project->GetDbLists();
  ASSERT_EQ(lists.size(), 6u);
  // The order is part of what is checked, not just the set of lists. Comparing shared pointers
  // compares identity, so each entry must be the very object its accessor returns.
  EXPECT_EQ(lists[0], std::static_pointer_cast<IDbList>(project->ProjectBudgetList()));
  EXPECT_EQ(lists[1], std::static_pointer_cast<IDbList>(project->ProjectDeliverablesList()));
  EXPECT_EQ(lists[2], std::static_pointer_cast<IDbList>(project->ProjectDocsList()));
  EXPECT_EQ(lists[3], std::static_pointer_cast<IDbList>(project->ProjectMembersList()));
  EXPECT_EQ(lists[4], std::static_pointer_cast<IDbList>(project->ProjectNeedsList()));
  EXPECT_EQ(lists[5], std::static_pointer_cast<IDbList>(project->ProjectPhotosList()));
  for (const auto& list : lists) EXPECT_EQ(list->Parent(), std::static_pointer_cast<IDbParent>(project));
  EXPECT_EQ(project->ProjectDocsList()->CountColumn().ToString(), "pm5.projectDocsCount");

  // Not live: adding only caches and numbers; the active photo's number joins the order column.
  const auto photoA = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
  const auto photoB = DbRow::Create<DbProjectPhotos>(DbStatusMasterKeys::Active);
  Platform::SyncWait(project->ProjectPhotosList()->Add(photoA), 5s);
  Platform::SyncWait(project->ProjectPhotosList()->Add(photoB), 5s);
  // Numbering starts at 0, so the second photo gets 1. The order column then holds the numbers in
  // the order the photos were added.
  EXPECT_EQ(photoB->Num(), 1);
  EXPECT_EQ(project->ProjectPhotosOrderList()->Snapshot(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(fake_->Count(), 0u);

  // Gives the counter a value other than its initial one, so the check at the end would notice if
  // the refused second call had reset it.
  project->SetProjectDocsCount(3);
  try {
    project->CreateDbLists(client_);
    FAIL() << "no throw";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "CreateDbLists cannot be called more than once on the same object.");
  }
  // The refused call must leave things as they were: the same list objects, both cached photos and
  // the counter.
  EXPECT_EQ(project->GetDbLists(), lists);
  EXPECT_EQ(project->ProjectPhotosList()->Count(), 2);
  EXPECT_EQ(project->ProjectDocsCount(), 3);
}

TEST_F(ProjectTables, CounterAndPermissionSetWritersRaiseOnlyRealChanges) {
  // The budget set starts at 7, so the test can write the same value, clear it, and clear it
  // again. The nine writes below make four changes: count 0 to 2, budget set 7 to absent, tasks
  // set absent to 12 and activity set absent to 13.
  const auto project = Live(ReadProject({{"projectBudgetPID", 7}}));
  Recorder recorder(*project);
  const auto& budget = project->ProjectBudgetList();

  budget->SetActiveCount(0);  // unchanged
  budget->SetActiveCount(2);
  budget->SetPermissionsID(7);  // unchanged
  budget->SetPermissionsID(std::nullopt);
  budget->SetPermissionsID(std::nullopt);  // absent to absent
  project->ProjectTasksPID().SetPermissionsID(std::nullopt);
  project->ProjectTasksPID().SetPermissionsID(12);
  project->ProjectTasksPID().SetPermissionsID(12);
  project->ProjectActivityPID().SetPermissionsID(13);

  ASSERT_EQ(recorder.changes.size(), 4u);
  EXPECT_EQ(recorder.changes[0].column, "pm5.projectBudgetCount");
  // The expected values are built with the column's own type: a 32-bit integer for a counter, an
  // optional 64-bit integer for a permission set, where an empty optional stands for an absent
  // one.
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(std::int32_t{2}));
  EXPECT_EQ(recorder.changes[1].column, "pm5.projectBudgetPID");
  EXPECT_EQ(recorder.changes[1].type, ChangedEventType::ObjectNullable);
  EXPECT_EQ(recorder.changes[1].oldValue, ColumnValue(std::optional<std::int64_t>(7)));
  EXPECT_EQ(recorder.changes[1].newValue, ColumnValue(std::optional<std::int64_t>()));
  EXPECT_EQ(recorder.changes[2].column, "pm5.projectTasksPID");
  EXPECT_EQ(recorder.changes[3].column, "pm5.projectActivityPID");
  EXPECT_EQ(project->ProjectTasksPID().PermissionsID(), 12);
  // On the project class this name returns the handle, so the base class is named explicitly to
  // read the stored column. It shows that a write through the handle ends up in the project's own
  // column.
  EXPECT_EQ(project->DbProjectMasterBase::ProjectActivityPID(), 13);
  EXPECT_EQ(budget->ActiveCount(), 2);
}

TEST_F(ProjectTables, MembersListIsTheProjectMembersList) {
  // The counter already includes the member added below, and the active count must still be 1
  // afterwards. Adding a row to this project caches it without counting it a second time.
  const auto project = ReadProject({{"projectMembersCount", 1}});
  const auto member = ChildOf<DbProjectMembers>(project, {{"memberRoleID", 4201}, {"status", 1}});
  Platform::SyncWait(project->ProjectMembersList()->Add(member), 5s);
  const auto members = project->MembersList();
  ASSERT_NE(members, nullptr);
  EXPECT_EQ(members->ActiveCount(), 1);
  ASSERT_EQ(members->TypedActive().size(), 1u);
  EXPECT_EQ(members->TypedActive()[0]->MemberRoleID(), 4201);
  EXPECT_EQ(members->Parent(), std::static_pointer_cast<IDbParent>(project));
}

// ---- Permission-set search ----------------------------------------------------------------

// The chain of every child kind: the row's own set, else its list's set on the project, else the
// project's own set; the master is always the project.
TEST_F(ProjectTables, EveryChildKindFindsItsGoverningPermissionSet) {
  // One child kind: how to build it, which project column holds its list's set, and whether the
  // row can have a set of its own. Need links cannot, so they skip those combinations.
  struct Case {
    const char* kind;
    std::function<std::shared_ptr<IPermissioned>(const std::shared_ptr<DbProjectMaster>&, json)> make;
    const char* pidColumn;
    bool ownSet;
  };
  // Turns a row type into a factory with a common signature. The type travels in an empty tag
  // object, because a call to a generic lambda can only deduce its types from the arguments.
  auto child = [this](auto tag) {
    using T = typename decltype(tag)::type;
    return [this](const std::shared_ptr<DbProjectMaster>& p, json c) -> std::shared_ptr<IPermissioned> {
      return ChildOf<T>(p, std::move(c));
    };
  };
  const std::vector<Case> cases = {
      {"budget", child(std::type_identity<DbProjectBudget>{}), "projectBudgetPID", true},
      {"documents", child(std::type_identity<DbProjectDocs>{}), "projectDocsPID", true},
      {"members", child(std::type_identity<DbProjectMembers>{}), "projectMembersPID", true},
      {"photos", child(std::type_identity<DbProjectPhotos>{}), "projectPhotosPID", true},
      {"needs", child(std::type_identity<DbProjectNeeds>{}), "projectNeedsPID", false},
  };
  for (const auto& c : cases) {
    for (const bool listSet : {false, true}) {
      for (const bool ownSet : {false, true}) {
        if (ownSet && !c.ownSet) continue;
        // The three levels get the numbers 1 for the project, 2 for the list and 3 for the row, so
        // the result names the level that won. With both a list set and an own set the answer is
        // 3; with the list set alone it is 2.
        json projectColumns = {{"permissionsID", 1}};
        if (listSet) projectColumns[c.pidColumn] = 2;
        const auto project = ReadProject(projectColumns);
        json childColumns = json::object();
        if (ownSet) childColumns["permissionsID"] = 3;
        const auto row = c.make(project, childColumns);
        // In these tests -1 means that no set has been settled yet, and the search replaces it.
        // Any settled value, such as the 42 further down, must be left alone.
        std::int64_t pid = -1;
        // The factory returns only the interface, so typeid on the dereferenced pointer supplies
        // the actual row class the search began with.
        const auto master = row->GetPermissionsInfo(typeid(*row), pid, false);
        EXPECT_EQ(master, std::static_pointer_cast<IDbMasterParent>(project)) << c.kind;
        EXPECT_EQ(pid, ownSet ? 3 : listSet ? 2 : 1) << c.kind << " list " << listSet << " own " << ownSet;

        // A settled pid passes through, even past a set of the row's own.
        std::int64_t settled = 42;
        EXPECT_EQ(row->GetPermissionsInfo(typeid(*row), settled, true),
                  std::static_pointer_cast<IDbMasterParent>(project));
        EXPECT_EQ(settled, 42) << c.kind;
      }
    }
  }
}

TEST_F(ProjectTables, ChildWithoutParentHasNoPermissionAnswer) {
  auto doc = FromJson<DbProjectDocs>({{"permissionsID", 3}});
  std::int64_t pid = -1;
  // The two results are independent. The row's own set is still written to pid, but without a
  // parent there is no master to return, so a filled pid alone does not mean that the search
  // succeeded.
  EXPECT_EQ(doc->GetPermissionsInfo(typeid(DbProjectDocs), pid, false), nullptr);
  EXPECT_EQ(pid, 3);
  // A parent key is not enough: the search follows the attached parent object. With none attached
  // and no own set, pid keeps its starting value.
  auto link = FromJson<DbProjectNeeds>({{"parentID", 500}});
  pid = -1;
  EXPECT_EQ(link->GetPermissionsInfo(typeid(DbProjectNeeds), pid, false), nullptr);
  EXPECT_EQ(pid, -1);
  EXPECT_EQ(link->ParentList(), nullptr);
  // Detached again after attaching.
  const auto project = ReadProject();
  // Attaching works because the link's parentID 500 equals the key of the project just read. The
  // link finds its list through the parent, so detaching with null takes the list away again.
  link->SetDbParent(project);
  EXPECT_EQ(link->ParentList(), std::static_pointer_cast<IDbList>(project->ProjectNeedsList()));
  link->SetDbParent(nullptr);
  EXPECT_EQ(link->ParentList(), nullptr);
}

// The project's own answer: every case ends with the project as master (and so terminates, also
// when the tasks or activity handle hands the question back to the project).
TEST_F(ProjectTables, ProjectSettlesThePermissionSetAndTheSearchEnds) {
  struct Case {
    const char* name;
    std::type_index initialType;
    std::optional<std::int64_t> tasksPID;
    std::optional<std::int64_t> activityPID;
    std::int64_t pidIn;
    bool fromDbList;
    std::int64_t expected;
  };
  // The own set is 1, the tasks set 20 and the activity set 30, so the expected number tells which
  // one was chosen. A tasks or activity set counts only when the question comes from a list, the
  // initial type matches and that set is present; otherwise the project's own set answers. A pid
  // that is already settled wins over all of these.
  const std::vector<Case> cases = {
      {"settled pid kept", typeid(DbProjectTasks), 20, std::nullopt, 42, true, 42},
      {"not from a list: own set even for a task", typeid(DbProjectTasks), 20, 30, -1, false, 1},
      {"not from a list: own set", typeid(DbProjectDocs), 20, 30, -1, false, 1},
      {"task from a list: tasks set", typeid(DbProjectTasks), 20, 30, -1, true, 20},
      {"task from a list: own set without tasks set", typeid(DbProjectTasks), std::nullopt, 30, -1, true, 1},
      {"activity from a list: activity set", typeid(DbProjectActivity), 20, 30, -1, true, 30},
      {"activity from a list: own set without activity set", typeid(DbProjectActivity), 20, std::nullopt, -1, true, 1},
      {"other class from a list: own set", typeid(DbProjectPhotos), 20, 30, -1, true, 1},
  };
  for (const auto& c : cases) {
    json columns = {{"permissionsID", 1}};
    // An absent set is left out of the JSON altogether, so the column stays at its absent state.
    if (c.tasksPID) columns["projectTasksPID"] = *c.tasksPID;
    if (c.activityPID) columns["projectActivityPID"] = *c.activityPID;
    const auto project = ReadProject(columns);
    std::int64_t pid = c.pidIn;
    EXPECT_EQ(project->GetPermissionsInfo(c.initialType, pid, c.fromDbList),
              std::static_pointer_cast<IDbMasterParent>(project))
        << c.name;
    EXPECT_EQ(pid, c.expected) << c.name;
  }
}

TEST_F(ProjectTables, TasksAndActivityHandlesStandForAllTasksAndActivity) {
  // Run with both flag values, because the handle's answer must not depend on the flag: the
  // project's own set 1 while the handle has none, and the handle's set 30 once it is given one.
  for (const bool fromDbList : {false, true}) {
    const auto project = ReadProject({{"permissionsID", 1}});
    std::int64_t pid = -1;
    EXPECT_EQ(project->ProjectTasksPID().GetPermissionsInfo(typeid(DbProjectTasks), pid, fromDbList),
              std::static_pointer_cast<IDbMasterParent>(project));
    EXPECT_EQ(pid, 1);
    project->ProjectActivityPID().SetPermissionsID(30);
    pid = -1;
    (void)project->ProjectActivityPID().GetPermissionsInfo(typeid(DbProjectActivity), pid, fromDbList);
    EXPECT_EQ(pid, 30);
  }
  // A handle outlives nothing: once the project is gone it answers nothing.
  auto handle = ReadProject({{"projectTasksPID", 20}})->ProjectTasksPID();
  std::int64_t pid = -1;
  EXPECT_EQ(handle.GetPermissionsInfo(typeid(DbProjectTasks), pid, true), nullptr);
  EXPECT_EQ(handle.PermissionsID(), std::nullopt);
}

// ---- Display position of photos -----------------------------------------------------------

TEST_F(ProjectTables, DisplayPositionReadsAndMovesThePhotoInTheOrder) {
  // The order column lists photo numbers, and a display position is a zero-based index into it.
  // Photo number 1 stands at index 1 of {4, 1, 7}.
  const auto project = Live(ReadProject({{"projectPhotosOrderList", {4, 1, 7}}}));
  const auto photo = ChildOf<DbProjectPhotos>(project, {{"num", 1}});
  Recorder recorder(*project);
  EXPECT_EQ(photo->DisplayPosition(), 1);
  photo->SetDisplayPosition(1);  // where it is: nothing
  EXPECT_TRUE(recorder.changes.empty());
  photo->SetDisplayPosition(0);
  // Moving shifts the others and does not swap: number 1 goes to the front, and 4 and 7 keep their
  // order behind it. The whole move is raised as one change of the order column.
  EXPECT_EQ(project->ProjectPhotosOrderList()->Snapshot(), (std::vector<std::int32_t>{1, 4, 7}));
  EXPECT_EQ(photo->DisplayPosition(), 0);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].column, "pm5.projectPhotosOrderList");

  // Number 9 is not in the order column, so its position is -1.
  const auto inactive = ChildOf<DbProjectPhotos>(project, {{"num", 9}});
  EXPECT_EQ(inactive->DisplayPosition(), -1);

  struct Bad {
    std::shared_ptr<DbProjectPhotos> photo;
    std::int32_t to;
    const char* param;
  };
  // With three entries the valid targets are 0 to 2, so 3 and -1 are refused as toIndex. The
  // unlisted photo fails on fromIndex even though its target 0 is valid, since its current
  // position is -1.
  for (const auto& bad : {Bad{photo, 3, "toIndex"}, Bad{photo, -1, "toIndex"}, Bad{inactive, 0, "fromIndex"}}) {
    try {
      bad.photo->SetDisplayPosition(bad.to);
      // Records the failure and goes on, so the remaining cases are still tried; FAIL would leave
      // the test here.
      ADD_FAILURE() << "no throw for " << bad.to;
    } catch (const Platform::ArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.ParamName(), bad.param);
    }
    EXPECT_EQ(project->ProjectPhotosOrderList()->Snapshot(), (std::vector<std::int32_t>{1, 4, 7}));
  }
  EXPECT_EQ(recorder.changes.size(), 1u);

  // Number 4 stands at index 1 in the project's order, yet this photo reports 0 because it has no
  // parent to look in. Setting a position on it neither throws nor touches the project.
  const auto loose = FromJson<DbProjectPhotos>({{"num", 4}});
  EXPECT_EQ(loose->DisplayPosition(), 0);
  loose->SetDisplayPosition(2);
  EXPECT_EQ(project->ProjectPhotosOrderList()->Snapshot(), (std::vector<std::int32_t>{1, 4, 7}));
}

// ---- Child rows ---------------------------------------------------------------------------

TEST_F(ProjectTables, ChildRefusesAParentOfAnotherKeyAndMemberDatesFollowTheSetterRule) {
  const auto project = ReadProject();
  // Parent key 501 differs from the project's 500, so attaching is refused. The checks after the
  // throw make sure the member was not left half attached.
  const auto member = Live(FromJson<DbProjectMembers>({{"parentID", 501}, {"dateInvited", "2026-01-02T03:04:05"}}));
  try {
    member->SetDbParent(project);
    FAIL() << "no throw";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "The given parent's rowID does not match ParentID.");
    EXPECT_EQ(e.ParamName(), "value");
  }
  EXPECT_EQ(member->DbParent(), nullptr);
  EXPECT_EQ(member->ParentList(), nullptr);

  // Recording starts after the refused attach. Writing the date it already has and clearing a date
  // that is already absent raise nothing, so only the joined date appears, with an absent old
  // value.
  Recorder recorder(*member);
  member->SetDateInvited(member->DateInvited());
  member->SetDateCompleted(std::nullopt);
  const auto joined = Platform::DateTime::Parse("2026-02-03T04:05:06");
  member->SetDateJoined(joined);
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].column, "pm6.dateJoined");
  EXPECT_EQ(recorder.changes[0].oldValue, ColumnValue(std::optional<Platform::DateTime>()));
}

TEST_F(ProjectTables, NeedLinkHoldsOnlyItsNeedAndAnswersFromMemory) {
  const auto link = FromJson<DbProjectNeeds>({{"needID", 77}});
  // The reference key comes from needID and the type is fixed by the link's class, so both are
  // known before a need row is held.
  EXPECT_EQ(link->ReferenceID(), 77);
  EXPECT_EQ(link->ReferenceType(), std::type_index(typeid(DbNeedMaster)));
  EXPECT_EQ(link->ReferenceRow(), nullptr);

  const auto need = FromJson<DbNeedMaster>({{"rowID", 77}});
  link->SetReferenceRow(need);
  EXPECT_EQ(link->TypedReferenceRow(), need);
  EXPECT_EQ(link->ReferenceRow(), std::static_pointer_cast<IDbMasterParent>(need));

  const auto project = ReadProject();
  // A project is also a master row, so the call compiles, but the link accepts only needs and
  // checks this at run time. The need held before must survive the failed call.
  EXPECT_THROW(link->SetReferenceRow(project), std::bad_cast);
  EXPECT_EQ(link->TypedReferenceRow(), need);

  link->SetNeedID(78);  // keeps the need already held
  // The link now names need 78 but still holds the row with key 77, and the lookup returns that
  // held row without sending a request. Whoever changes needID must replace the held row too if
  // the two are to agree.
  EXPECT_EQ(Platform::SyncWait(client_.GetReference<DbNeedMaster>(link), 5s), need);
  EXPECT_EQ(fake_->Count(), 0u);

  link->SetReferenceRow(nullptr);
  EXPECT_EQ(link->TypedReferenceRow(), nullptr);
}

// ---- Insert -------------------------------------------------------------------------------

TEST_F(ProjectTables, InsertWithoutPermissionSetIsRefusedBeforeAnyRequest) {
  const auto project = DbProjectMaster::Create(client_, DbStatusMasterKeys::Active);
  try {
    // The refusal reaches the test as an exception through the wait. It must come before anything
    // is sent, and the project must not have begun to fire events.
    Platform::SyncWait(client_.Insert(project), 5s);
    FAIL() << "no throw";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "The row has not had its PermissionsID set.");
  }
  EXPECT_EQ(fake_->Count(), 0u);
  EXPECT_FALSE(project->FireEvents());
}

TEST_F(ProjectTables, ChildrenAddedBeforeTheInsertAreInsertedAfterTheProject) {
  // Hands out a different key for each child insert, and being atomic it keeps them distinct even
  // if answers are produced on several threads. The responder refers to this local, so the
  // requests have to finish inside the test.
  std::atomic<int> nextKey{900};
  fake_->SetResponder([&](const HttpRequest& request) -> std::optional<HttpResponse> {
    // The project's insert is recognised by its table name in the path and answered with key 500.
    // Other inserts get 900 onwards, and requests that are not POST get an empty success.
    if (request.Method == "POST" && request.Path.find("/pm5") != std::string::npos) return HttpResponse{200, "500"};
    if (request.Method == "POST") return HttpResponse{200, std::to_string(nextKey++)};
    return HttpResponse{200, ""};
  });
  const auto project = DbProjectMaster::Create(client_, DbStatusMasterKeys::Active);
  project->SetPermissionsID(5);
  const auto owner = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);
  const auto invited = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Invited);
  const auto gone = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Inactive);
  const auto doc = DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  // The project has no key yet, so these rows can only be cached and numbered. The inactive one
  // takes a number as well: third in, it gets 2.
  for (const auto& m : {owner, invited, gone}) Platform::SyncWait(project->ProjectMembersList()->Add(m), 5s);
  Platform::SyncWait(project->ProjectDocsList()->Add(doc), 5s);
  EXPECT_EQ(fake_->Count(), 0u);
  EXPECT_EQ(gone->Num(), 2);
  const auto lists = project->GetDbLists();

  Platform::SyncWait(client_.Insert(project), 5s);
  // Insert alone is not the end of the work, so the test waits for the client to finish before it
  // reads the request log.
  ASSERT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());

  const auto requests = fake_->Requests();
  ASSERT_FALSE(requests.empty());
  // The project has to come first because the children carry its key, 500, as their ParentID, and
  // that key exists only once the service has answered.
  EXPECT_NE(requests[0].Path.find("/pm5"), std::string::npos) << requests[0].Path;
  int childInserts = 0;
  for (std::size_t i = 1; i < requests.size(); ++i) {
    // Only inserts are counted, so requests of other kinds may stand between them. Four are
    // expected: three members, including the inactive one, and one document.
    if (requests[i].Method == "POST") ++childInserts;
  }
  EXPECT_EQ(childInserts, 4);
  EXPECT_EQ(project->RowID(), 500);
  for (const auto& m : {owner, invited, gone}) {
    EXPECT_EQ(m->ParentID(), 500);
    EXPECT_TRUE(m->PKeySet());
    EXPECT_EQ(m->DbParent(), project);
  }
  EXPECT_EQ(doc->ParentID(), 500);
  EXPECT_EQ(project->ProjectMembersCount(), 2);  // the inactive member does not count
  EXPECT_EQ(project->ProjectDocsCount(), 1);
  // The project keeps the lists its factory built.
  EXPECT_EQ(project->GetDbLists(), lists);
  // The list caches all three members whatever their status, while the counter above stops at 2,
  // the active and the invited one.
  EXPECT_EQ(project->ProjectMembersList()->Count(), 3);
}

}  // namespace
}  // namespace Kelvora::Client::Tables
