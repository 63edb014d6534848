// Deliverables, tasks and activity rows: their tuples, action items (JSON forms, literal,
// numbering, equality), display order and the permission-set search through the three levels.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"
#include "tests/Kelvora.Client/TableOps/TableOpsTestSupport.h"
#include "tests/Kelvora.Client/TagSequence.h"

namespace Kelvora::Client::TableOpsTests {
namespace {

using json = nlohmann::json;
using JsonConverters::ActionItemConverter;
using Tables::ActionItem;
using Tables::DbProjectActivity;
using Tables::DbProjectDeliverables;
using Tables::DbProjectMaster;
using Tables::DbProjectTasks;

// Each test gets its own transport double, client and tag sequence. The members are built in
// declaration order, so fake_ has to stand before client_, whose initializer reads it.
class DeliverablesTasks : public ::testing::Test {
 protected:
  std::shared_ptr<Testing::FakeTransport> fake_ = std::make_shared<Testing::FakeTransport>();
  KelvoraClient client_{fake_};
  // Fixing the tag makes the dollar-quoted literals in the tuples predictable, so they can be
  // compared as plain strings.
  Testing::TagSequence tags_{{1234567}};
};

// Placeholders are counted from 0 after the leading row key, so a tuple holds one value more than
// its placeholder count: 27 placeholders for a deliverable split into 28 values. Only the
// placeholders with a notable literal are listed, such as empty texts, NULLs, empty arrays and the
// status.
TEST_F(DeliverablesTasks, NewRowsWriteTheirTuplesByTheLiteralRules) {
  const auto deliverable = DbProjectDeliverables::Create(client_, DbStatusMasterKeys::Active);
  const auto task = DbProjectTasks::Create(client_, DbStatusMasterKeys::Active);
  const auto activity = DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::Active);
  struct Case {
    std::string tuple;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> expected;  // (placeholder, literal)
  };
  // Times taken at creation cannot be written out here, so the activity's expected literals are
  // made from the row's own StartTime and LastUpdated.
  const std::vector<Case> cases = {
      {deliverable->ToRowString(),
       27,
       {{2, Text("")},
        {3, Text("")},
        {4, "NULL"},
        {5, "NULL"},
        {6, "NULL"},
        {7, "'{}'"},
        {8, "'{}'"},
        {19, "NULL"},
        {20, "NULL"},
        {23, "NULL"},
        {26, "1"}}},
      {task->ToRowString(),
       28,
       {{2, Text("")},
        {3, "NULL"},
        {4, "False"},
        {6, "NULL"},
        {13, "NULL"},
        {14, "NULL"},
        {15, "0"},
        {21, "NULL"},
        {22, "NULL"},
        {23, "NULL"},
        {24, "NULL"}}},
      {activity->ToRowString(),
       11,
       {{3, "NULL"},
        {4, "NULL"},
        {5, Utilities::ToSqlString(activity->StartTime())},
        {6, "NULL"},
        {8, Utilities::ToSqlString(activity->LastUpdated())}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tuple);
    const auto values = SplitTupleValues(c.tuple);
    // This has to be an ASSERT, because the loop below indexes up to values[at + 1]. Placeholder
    // 26 of the deliverable reads index 27, the last of its 28 values.
    ASSERT_EQ(values.size(), c.size + 1);
    EXPECT_EQ(values[0], "DEFAULT");
    for (const auto& [at, literal] : c.expected) EXPECT_EQ(values[at + 1], literal) << "placeholder " << at;
  }
  // Index 5 is placeholder 4, which was NULL while the description was unset. An empty text gives
  // the same NULL here, unlike the columns above that expect Text("").
  activity->SetActivity("");
  EXPECT_EQ(SplitTupleValues(activity->ToRowString())[5], "NULL") << "an empty description is NULL";
}

// The two forms differ only in the JSON type handed to ReadJson: json(text) is a JSON string
// holding the object's text, while json::parse(text) is the object itself. Both have to give an
// equal item.
TEST_F(DeliverablesTasks, ActionItemsReadBothJsonFormsAndRefuseOthers) {
  const ActionItem item(3, "Draft", true);
  EXPECT_EQ(item.ToJsonText(), R"({"ID":3,"Name":"Draft","Done":true})");
  // A missing name is written as an explicit null and not left out, because reading requires the
  // Name key, as the refused inputs below show.
  EXPECT_EQ(ActionItem(1, std::nullopt, false).ToJsonText(), R"({"ID":1,"Name":null,"Done":false})");
  // The service's form (a string holding the object) and the own form (the object).
  EXPECT_EQ(ActionItemConverter::ReadJson(json(item.ToJsonText())), item);
  EXPECT_EQ(ActionItemConverter::ReadJson(json::parse(item.ToJsonText())), item);
  EXPECT_EQ(ActionItemConverter::ReadJson(json(R"({"ID":1,"Name":null,"Done":false})")).Name(), std::nullopt);
  // The refused inputs are a number, null, text that is not JSON, an object without Name, an ID
  // given as a string and an object without Done. All have to end in FormatException, so callers
  // need not know the JSON library's own exception types.
  for (const json& bad : {json(5), json(nullptr), json("not json"), json(R"({"ID":1,"Done":false})"),
                          json(R"({"ID":"1","Name":"x","Done":false})"), json::parse(R"({"ID":1,"Name":"x"})")}) {
    SCOPED_TRACE(bad.dump());
    EXPECT_THROW((void)ActionItemConverter::ReadJson(bad), Platform::FormatException);
  }

  // A row read from the service's form; written back as objects, which read again.
  auto task = FromJson<DbProjectTasks>({{"rowID", 7}, {"actionItemsList", {item.ToJsonText()}}});
  EXPECT_EQ(task->ActionItemsList()->Snapshot(), std::vector<ActionItem>{item});
  json out = json::object();
  task->WriteJson(out);
  // The element was read from a string but is written as an object, so a row that is read and
  // written again does not keep the service's form.
  EXPECT_EQ(out["actionItemsList"][0], json::parse(item.ToJsonText()));
  EXPECT_EQ(FromJson<DbProjectTasks>(out)->ActionItemsList()->Snapshot(), std::vector<ActionItem>{item});
  // One bad element fails the whole row; it is not skipped.
  EXPECT_THROW((void)FromJson<DbProjectTasks>({{"actionItemsList", {42}}}), Platform::FormatException);
}

TEST_F(DeliverablesTasks, AnItemLiteralKeepsQuotesAndATagLikeNameIntact) {
  // The item's name contains $o1234567$, which would end a literal quoted with that tag. The
  // literal therefore has to pass over the first tag and use 7654321.
  Testing::TagSequence tags({1234567, 7654321});
  const ActionItem item(0, R"(Say "hi" $o1234567$ <b>now</b>)", false);
  const std::string literal = item.ToString();
  // The backslashes before the quotes come from the JSON text. Dollar quoting adds no escapes of
  // its own, and the angle brackets stay as they are.
  EXPECT_EQ(literal, std::string("$o7654321$") + R"({"ID":0,"Name":"Say \"hi\" $o1234567$ <b>now</b>","Done":false})" +
                         "$o7654321$::JSONB");
  auto task = DbProjectTasks::Create(client_, DbStatusMasterKeys::Active);
  task->ActionItemsList()->Add(item);
  const std::string tuple = task->ToRowString();
  // Only the text on either side of the tag digits is compared, so the check does not depend on
  // which tag the row's literal takes.
  EXPECT_NE(tuple.find(R"(ARRAY[$o)"), std::string::npos);
  EXPECT_NE(tuple.find(R"(now</b>","Done":false}$o)"), std::string::npos);
}

TEST_F(DeliverablesTasks, AddActionItemNumbersOneAboveTheLargestAndEqualAssignmentsRaiseNothing) {
  auto task = DbProjectTasks::Create(client_, DbStatusMasterKeys::Active);
  // Numbering starts at 0 on an empty list, not at 1.
  task->AddActionItem("first");
  EXPECT_EQ(task->ActionItemsList()->Get(0), ActionItem(0, "first", false));
  // The largest ID stands in the middle and the count is 3, so 6 can come only from the maximum, 5
  // + 1. Numbering from the last item or from the count would both give 3, and numbering that
  // filled gaps would give 1.
  task->ActionItemsList()->SetItems({ActionItem(0, "a", false), ActionItem(5, "b", true), ActionItem(2, "c", false)});
  task->AddActionItem("next");
  EXPECT_EQ(task->ActionItemsList()->Get(3).ID(), 6);

  // Subscribing after the list is filled keeps the counter at 0 until the Set under test.
  int records = 0;
  auto s = task->ActionItemsList()->OnChange().Subscribe([&](const auto&) { ++records; });
  // The new item is another object with the same ID, name and flag, so equality by value is what
  // keeps the list silent.
  task->ActionItemsList()->Set(1, ActionItem(5, "b", true));
  EXPECT_EQ(records, 0);
  // Done takes part in equality; otherwise ticking an item off would count as no change and raise
  // nothing.
  EXPECT_NE(ActionItem(5, "b", true), ActionItem(5, "b", false));
  EXPECT_EQ(ActionItem(5, "b", true).GetHashCode(), ActionItem(5, "b", true).GetHashCode());
}

TEST_F(DeliverablesTasks, AddActionItemRefusesWhenTheLargestIDIsTaken) {
  auto task = DbProjectTasks::Create(client_, DbStatusMasterKeys::Active);
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  // The largest ID here is 2147483646, so exactly one more number is left and "last" takes it.
  task->ActionItemsList()->SetItems({ActionItem(3, "a", false), ActionItem(kLargest - 1, "b", false)});
  task->AddActionItem("last");
  EXPECT_EQ(task->ActionItemsList()->Get(2).ID(), kLargest);
  // The message is checked as well as the type, which EXPECT_THROW alone would not do. ADD_FAILURE
  // lets the test run on to the count below.
  try {
    task->AddActionItem("one too many");
    ADD_FAILURE() << "no InvalidOperationException";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "No action item ID is left above 2147483647.");
  }
  // Two items were set and one was added. The refused call must leave the list as it was.
  EXPECT_EQ(task->ActionItemsList()->Count(), 3);
}

TEST_F(DeliverablesTasks, ListsDisplayOrderAndParentChecks) {
  auto project = FromJson<DbProjectMaster>({{"rowID", 500}, {"permissionsID", 1}});
  project->CreateDbLists(client_);
  const auto lists = project->GetDbLists();
  ASSERT_EQ(lists.size(), 6u);
  EXPECT_EQ(lists[1], std::static_pointer_cast<IDbList>(project->ProjectDeliverablesList()));

  auto deliverable = FromJson<DbProjectDeliverables>({{"rowID", 600}, {"parentID", 500}, {"num", 4}});
  // DisplayPosition has three outcomes: 0 without a parent, -1 when the parent's order list lacks
  // the row's number, and otherwise the index of that number in the list.
  EXPECT_EQ(deliverable->DisplayPosition(), 0) << "no parent";
  deliverable->SetDisplayPosition(3);  // nothing without a parent
  deliverable->SetDbParent(project);
  EXPECT_EQ(deliverable->DisplayPosition(), -1) << "number not in the order";
  project->ProjectDeliverablesOrderList()->SetItems({2, 4, 9});
  EXPECT_EQ(deliverable->DisplayPosition(), 1);
  // The move takes the number out and puts it back at the new index: {2, 4, 9} loses 4 and becomes
  // {2, 9}, then {2, 9, 4}.
  deliverable->SetDisplayPosition(2);
  EXPECT_EQ(project->ProjectDeliverablesOrderList()->Snapshot(), (std::vector<std::int32_t>{2, 9, 4}));
  // Three entries allow positions 0 to 2, so a position equal to the count is already out of
  // range.
  EXPECT_THROW(deliverable->SetDisplayPosition(3), Platform::ArgumentOutOfRangeException);

  deliverable->CreateDbLists(client_);
  // A row's lists can be created only once.
  EXPECT_THROW(deliverable->CreateDbLists(client_), Platform::InvalidOperationException);
  auto other = FromJson<DbProjectMaster>({{"rowID", 501}});
  EXPECT_THROW(deliverable->SetDbParent(other), Platform::ArgumentException);
  auto task = FromJson<DbProjectTasks>({{"rowID", 700}, {"parentID", 600}});
  // The key 600 matches the task's parentID, so the refusal comes from the parent's type alone.
  EXPECT_THROW(task->SetDbParent(FromJson<DbProjectMaster>({{"rowID", 600}})), std::bad_cast);
}

// The cases fix the precedence: the task's own sets, the deliverable's tasks set, the
// deliverable's own set, the project's deliverables set, the project's tasks or activity set, and
// last the project's own set.
TEST_F(DeliverablesTasks, PermissionSetSearchRunsThroughTasksAndActivityToTheProject) {
  struct Case {
    const char* name;
    json task, deliverable, project;
    std::int64_t forTask;
    std::int64_t forActivity;
  };
  const json base = {{"rowID", 500}, {"permissionsID", 1}};
  const std::vector<Case> cases = {
      {"nothing set: the project's own set", {}, {}, base, 1, 1},
      {"project tasks and activity sets",
       {},
       {},
       {{"rowID", 500}, {"permissionsID", 1}, {"projectTasksPID", 20}, {"projectActivityPID", 30}},
       20,
       30},
      {"the project's deliverables set comes first",
       {},
       {},
       {{"rowID", 500}, {"permissionsID", 1}, {"projectDeliverablesPID", 10}, {"projectTasksPID", 20}},
       10,
       10},
      {"the deliverable's own set before the project's", {}, {{"permissionsID", 40}}, base, 40, 40},
      {"the deliverable's tasks set before its own",
       {},
       {{"permissionsID", 40}, {"projectTasksPID", 41}},
       base,
       41,
       41},
      {"the task's own set first; its activity set for activity",
       {{"permissionsID", 50}, {"projectActivityPID", 51}},
       {{"projectTasksPID", 41}},
       base,
       50,
       51},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto project = FromJson<DbProjectMaster>(c.project);
    project->CreateDbLists(client_);
    // An empty {} in the table is JSON null, so it is turned into an object before the keys are
    // added. The keys 500, 600 and 700 have to chain through parentID, because SetDbParent refuses
    // a parent with another key.
    json d = c.deliverable.is_null() ? json::object() : c.deliverable;
    d["rowID"] = 600;
    d["parentID"] = 500;
    auto deliverable = FromJson<DbProjectDeliverables>(d);
    deliverable->CreateDbLists(client_);
    deliverable->SetDbParent(project);
    json t = c.task.is_null() ? json::object() : c.task;
    t["rowID"] = 700;
    t["parentID"] = 600;
    auto task = FromJson<DbProjectTasks>(t);
    task->CreateDbLists(client_);
    task->SetDbParent(deliverable);
    auto activity = FromJson<DbProjectActivity>({{"rowID", 800}, {"parentID", 700}});
    activity->SetDbParent(task);

    // Resetting pid before each search keeps an earlier result from passing for the new one.
    std::int64_t pid = -1;
    // The search returns the project even when the set was found on the task or the deliverable;
    // only pid tells which set applies.
    EXPECT_EQ(task->GetPermissionsInfo(typeid(DbProjectTasks), pid, false), project);
    EXPECT_EQ(pid, c.forTask);
    pid = -1;
    EXPECT_EQ(activity->GetPermissionsInfo(typeid(DbProjectActivity), pid, false), project);
    EXPECT_EQ(pid, c.forActivity);
  }
}

}  // namespace
}  // namespace Kelvora::Client::TableOpsTests
