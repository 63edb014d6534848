// Entering activity and the activity view on the test service: ana's project "Harbour" written by
// another client, with "Plan" (task "Survey", two action items) and "Build" ("Frame", one item;
// "Paint", one item, nobody responsible); ana holds member-task rows for Survey and Frame. The
// wall clock is pinned; rows are read back through a fresh client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWActivityScreenScript.h"
#include "Kelvora.App.Screens/LW/LWDeliverableScreenScript.h"
#include "Kelvora.App.Screens/LW/LWEnterActivityScreenScript.h"
#include "Kelvora.App.Screens/LW/LWTaskScreenScript.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::WhereQuery;
using Client::Tables::ActionItem;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using Screens::LW::LWActivityScreenScript;
using Screens::LW::LWEnterActivityScreenScript;
using S = Client::DbStatusMasterKeys;
using F = Client::PermissionsFlags;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Operates the two activity screens as a member would and checks both what they show and what the
// service stores. The fixture writes the project with one client, refreshes the project manager's
// caches and signs ana in; tests then open a screen with rows of the app's own client, type, click
// and let the app settle. ReadBack waits for both clients and reads with a third, so unsent
// changes cannot pass as stored. Tests that check times pin the wall clock before opening, since a
// prepared activity takes its start from it.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kEnter = ScreenName::LWEnterActivity;
constexpr auto kView = ScreenName::LWActivity;
// Seconds into the minute, which the start drops; early in it, as the pinned clock moves on with
// the frames the test runs.
const DateTime kOpened(2026, 12, 28, 10, 42, 5, DateTimeKind::Utc);

DateTime Utc(int hour, int minute, int day = 28) { return DateTime(2026, 12, day, hour, minute, 0, DateTimeKind::Utc); }
// Builds the expected text through the same local conversion as the screens, so the checks that
// use it hold in whatever time zone the test runs.
std::string Full(DateTime utc) { return utc.ToLocalTime().ToString("f"); }
// The instant of a time of either kind (rows read from the service hold local times).
DateTime At(DateTime time) { return time.Kind() == DateTimeKind::Utc ? time : time.ToUniversalTime(); }
// Keeps an absent time absent, so a missing end can be compared directly with std::nullopt.
std::optional<DateTime> At(const std::optional<DateTime>& time) {
  return time ? std::optional(At(*time)) : std::nullopt;
}

// Two clients hold objects for the same rows: the writer, which the helpers below write with, and
// the app's client behind the screens. The row fields are the writer's objects. AppTask and
// AppActivity find the app's counterparts by RowID, and those are what a screen has to be given.
class ActivityScreens : public ScreenTest {
 protected:
  // The order counts. The permission set is inserted before the project that refers to it, and the
  // project before its deliverables and tasks, because adding to a live row's list inserts the
  // child at once. Caches and sign-in come last, when all rows are on the service.
  ActivityScreens() {
    ana = NewMember("ana@example.org");
    bo = NewMember("bo@example.org");
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    // Everyone may view, edit and add, so the refusals tested further down come from the
    // member-task rows and not from missing rights.
    set->SetEveryoneFlags(F::View | F::Edit | F::Add);
    Client::ServiceTesting::Wait(writer.Insert(set));
    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(ana.role->MemberRoleID());
    project->SetName("Harbour");
    Client::PermissionUtils::SetPermissions(*project, *set);
    Client::ServiceTesting::Wait(writer.Insert(project));
    // The order of creation gives the numbers the screens put before the names: Plan becomes "1.
    // Plan" and Build "2. Build", and within Build the task Frame comes first.
    const auto plan = Deliverable("Plan");
    survey = Task(plan, "Survey", {"Walk the site", "Measure the hall"});
    const auto build = Deliverable("Build");
    frame = Task(build, "Frame", {"Raise the walls"});
    paint = Task(build, "Paint", {"Mix the colours"});
    surveyRow = Assign(ana, survey, plan);
    frameRow = Assign(ana, frame, build);
    // Lists and counters follow the inserts as separate column updates. Without this wait the app
    // could load a parent whose counter still says it has no children.
    Flush();
    projects = std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects());
    Run(projects->UpdateCaches());
    SignIn(ana.role);
  }

  std::shared_ptr<DbProjectDeliverables> Deliverable(const std::string& name) {
    auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    deliverable->SetName(name);
    Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
    // Kept in order of creation, so index 0 is Plan and index 1 is Build where the tests compare
    // keys.
    deliverables.push_back(deliverable);
    return deliverable;
  }
  static std::shared_ptr<DbProjectTasks> Task(const std::shared_ptr<DbProjectDeliverables>& deliverable,
                                              const std::string& name, const std::vector<std::string>& items) {
    auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
    task->SetName(name);
    Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
    std::int32_t id = 0;
    // Items are numbered from 0 in the order given and start as not done, so "Measure the hall" is
    // item 1 of Survey. Those numbers are what an activity's completed list refers to. The task is
    // live by now, so the additions travel as updates that Flush waits for.
    for (const auto& item : items) task->ActionItemsList()->Add(ActionItem(id++, item, false));
    return task;
  }
  std::shared_ptr<DbMemberTasks> Assign(const Member& who, const std::shared_ptr<DbProjectTasks>& task,
                                        const std::shared_ptr<DbProjectDeliverables>& deliverable) {
    auto row = Client::DbRow::Create<DbMemberTasks>(S::Active);
    row->SetProjectID(project->RowID());
    row->SetDeliverableID(deliverable->RowID());
    row->SetTaskID(task->RowID());
    // Responsibility is recorded on both sides: a member-task row in the member's list, and the
    // member's role ID on the task. Keep the two together when changing the setup.
    Client::ServiceTesting::Wait(who.role->MemberTasksList()->Add(row));
    task->ResponsibleMRIDList()->Add(who.role->MemberRoleID());
    return row;
  }
  // An activity on the writer's task, written by the other client.
  std::shared_ptr<DbProjectActivity> WriteActivity(const std::shared_ptr<DbProjectTasks>& task, const Member& who,
                                                   S status, DateTime start, std::optional<DateTime> end,
                                                   const std::string& text, float cost,
                                                   std::vector<std::int32_t> completed = {}) {
    auto activity = Client::DbRow::Create<DbProjectActivity>(status);
    activity->SetMemberRoleID(who.role->MemberRoleID());
    activity->SetStartTime(start);
    activity->SetEndTime(end);
    activity->SetActivity(text);
    activity->SetLoggedCosts(cost);
    activity->ActionItemsCompletedList()->SetItems(completed);
    // Added last, so that the insert carries the columns set above instead of sending them as
    // later updates.
    Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
    return activity;
  }
  // Waits until both clients have sent their pending changes and fails the test if either reports
  // something left over. The app's client is skipped while database is not set.
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    if (database) {
      EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
    }
  }

  // The app client's live rows.
  std::shared_ptr<DbProjectTasks> AppTask(const std::shared_ptr<DbProjectTasks>& writers) {
    // Walks down from the project in the app's client, so the result is the object the screens
    // themselves work on. The match is by RowID because the argument is an object of the other
    // client.
    const auto appProject = Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
    for (const auto& deliverable : Run(appProject->ProjectDeliverablesList()->TypedGetActive()))
      for (const auto& task : Run(deliverable->ProjectTasksList()->TypedGetActive()))
        if (task->RowID() == writers->RowID()) return task;
    ADD_FAILURE() << "no task " << writers->RowID();
    return nullptr;
  }
  std::shared_ptr<DbProjectActivity> AppActivity(const std::shared_ptr<DbProjectTasks>& task, std::int64_t id) {
    // Accepts the writer's task, since AppTask translates it first.
    for (const auto& activity : Run(AppTask(task)->ProjectActivityList()->TypedGetActive()))
      if (activity->RowID() == id) return activity;
    ADD_FAILURE() << "no activity " << id;
    return nullptr;
  }
  static std::shared_ptr<LWEnterActivityScreenScript> Enter() {
    // Looked up on each call and not stored, so a test that leaves the screen and opens it again
    // works with the instance now in the scene.
    return Platform::SceneManager::FindComponent<LWEnterActivityScreenScript>();
  }
  static std::shared_ptr<LWActivityScreenScript> View() {
    return Platform::SceneManager::FindComponent<LWActivityScreenScript>();
  }
  void OpenEnter(const std::shared_ptr<DbProjectTasks>& task, std::shared_ptr<DbProjectActivity> running = nullptr) {
    // The order of the arguments is fixed: the task first, then the running activity if there is
    // one. With the task alone the screen prepares a new activity.
    std::vector<Data::Arg> args{Data::Arg(AppTask(task))};
    if (running) args.emplace_back(running);
    Open(kEnter, std::move(args));
    ASSERT_EQ(Shown(), kEnter);
  }
  void Click(const std::string& name) {
    driver.Click(Path(kEnter, name));
    // Lets the work started by the click finish, so the next line of the test sees its result.
    Idle();
  }
  // Fills the text and cost as the member does and ticks the checklist rows at `ticks`.
  void Fill(const std::string& text, const std::string& cost, const std::vector<int>& ticks) {
    Type(kEnter, "descriptionField", text);
    Type(kEnter, "costField", cost);
    const auto rows = Enter()->actionItemsDisplay->Rows();
    for (const int i : ticks) {
      // A tick is a position in the displayed checklist. at() throws for a position that is not
      // there, so a list that came up short ends the test instead of being ignored.
      const auto row = std::dynamic_pointer_cast<UI::LW::ActivityActionItemScript>(rows.at(static_cast<std::size_t>(i)));
      row->checkbox->SetIsOn(true);
    }
    Idle();
  }
  template <typename T>
  static std::string Text(const std::shared_ptr<T>& text) {
    // A missing component yields a text that no expectation uses, so the check fails with a
    // readable message instead of a null access.
    return text ? text->GetText() : "<none>";
  }
  std::string FieldText(const std::shared_ptr<UI::DateAndTimeFieldScript>& field) {
    // Reads the text the member sees and not the field's value. The path starts at the enter
    // screen, so this works for the date fields of that screen alone.
    return driver.GetComponent<UI::KVText>(Path(kEnter, field->Owner()->Name() + "/Text/Value"))->GetText();
  }
  static std::string Notification() {
    const auto popups = Platform::SceneManager::FindComponents<UI::Popups::NotificationPopupScript>();
    // Gives empty text when no popup exists, so comparing it with a notice fails plainly.
    return popups.empty() ? "" : popups.back()->GetComponentInChildren<UI::KVText>()->GetText();
  }

  // What another device reads back.
  struct Stored {
    std::vector<std::shared_ptr<DbProjectActivity>> activities;
    std::shared_ptr<DbProjectTasks> task;
    std::shared_ptr<DbProjectDeliverables> deliverable;
    std::shared_ptr<DbMemberTasks> memberTask;  // ana's for the task, if any
  };
  Stored ReadBack(const std::shared_ptr<DbProjectTasks>& task) {
    // The changes of both clients must have arrived before the new client reads. It searches by
    // parent conditions and not through the parents' lists, so the result does not depend on child
    // counters. If the task is not found, task and deliverable stay null.
    Flush();
    Client::KelvoraClient reader(BaseUrl());
    Stored stored;
    stored.activities = Client::ServiceTesting::Wait(
        reader.SearchRows<DbProjectActivity>(WhereQuery::From(DbProjectActivity::GetParentCondition(task->RowID())), false));
    for (const auto& deliverable : Client::ServiceTesting::Wait(reader.SearchRows<DbProjectDeliverables>(
             WhereQuery::From(DbProjectDeliverables::GetParentCondition(project->RowID())), false))) {
      for (const auto& row : Client::ServiceTesting::Wait(reader.SearchRows<DbProjectTasks>(
               WhereQuery::From(DbProjectTasks::GetParentCondition(deliverable->RowID())), false))) {
        if (row->RowID() != task->RowID()) continue;
        stored.task = row;
        stored.deliverable = deliverable;
      }
    }
    // Looks in ana's rows whoever wrote the activity. For Paint the result stays null, as she has
    // no row for it.
    for (const auto& row : Client::ServiceTesting::Wait(reader.SearchRows<DbMemberTasks>(
             WhereQuery::From(DbMemberTasks::GetParentCondition(ana.role->MemberRoleID())), false)))
      if (row->TaskID() == task->RowID()) stored.memberTask = row;
    return stored;
  }

  Member ana, bo;
  std::shared_ptr<DbProjectMaster> project;
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;
  std::shared_ptr<DbProjectTasks> survey, frame, paint;
  std::shared_ptr<DbMemberTasks> surveyRow, frameRow;
  std::shared_ptr<AppManager::ProjectManager> projects;
};

TEST_F(ActivityScreens, APreparedActivityStartsAtTheMinuteAndOnlyOffersTheStart) {
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  const auto screen = Enter();
  EXPECT_EQ(Text(screen->projectNameText), "Harbour");
  EXPECT_EQ(Text(screen->deliverableNameText), "1. Plan");
  EXPECT_EQ(Text(screen->taskNameText), "1. Survey");
  ASSERT_TRUE(screen->Activity());
  // Opening the screen prepares an activity in memory with status Inactive. Its start is 10:42
  // although the clock says 10:42:05, because the seconds are dropped.
  EXPECT_EQ(screen->Activity()->Status(), S::Inactive);
  EXPECT_EQ(At(screen->Activity()->StartTime()), Utc(10, 42));
  EXPECT_EQ(screen->Activity()->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_EQ(FieldText(screen->startTimeField), Full(Utc(10, 42)));
  EXPECT_FALSE(screen->endTimeField->Value());
  EXPECT_EQ(FieldText(screen->endTimeField), "");
  EXPECT_EQ(Text(screen->durationText), "Duration: 0:00");
  // The currency sign is two UTF-8 bytes. The literal is split after them because a hex escape
  // takes in as many hex digits as follow, and would otherwise swallow the zero.
  EXPECT_EQ(Text(screen->costField->TextComponent()), "\xC2\xA4" "0.00");
  EXPECT_TRUE(Visible(kEnter, "startButton"));
  EXPECT_FALSE(Visible(kEnter, "postButton"));
  EXPECT_FALSE(Visible(kEnter, "cancelButton"));
  EXPECT_TRUE(Visible(kEnter, "actionItems/ActivityActionItems"));
  EXPECT_EQ(screen->actionItemsDisplay->Rows().size(), 2U);

  // The duration grows with the clock: the minute tick refreshes it.
  Platform::Time::SetWallClock(kOpened + TimeSpan(1, 5, 0));
  // Moving the clock does not repaint the screen; the minute update does. It is now 11:47:05,
  // which is 1:05:05 after the start at 10:42 and shows as 1:05.
  AppManager::DoMinuteUpdate();
  EXPECT_EQ(Text(screen->durationText), "Duration: 1:05");
  // Nothing went to the service.
  EXPECT_THAT(ReadBack(survey).activities, IsEmpty());

  // The task's name opens the task screen at its position.
  Click("taskName");
  ASSERT_EQ(Shown(), ScreenName::LWTask);
  Idle();
  const auto taskScreen = Platform::SceneManager::FindComponent<Screens::LW::LWTaskScreenScript>();
  ASSERT_TRUE(taskScreen && taskScreen->currentTask);
  // Compared by RowID because the screen holds the app's objects and the fixture holds the
  // writer's.
  EXPECT_EQ(taskScreen->CurrentDeliverable()->RowID(), deliverables[0]->RowID());
  EXPECT_EQ(taskScreen->currentTask->RowID(), survey->RowID());
}

TEST_F(ActivityScreens, PickedTimesAreStoredAndShownAsTheActivityKeepsThem) {
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  const auto screen = Enter();
  const auto activity = screen->Activity();
  struct Step {
    const char* name;
    bool start;                    // which field is set
    std::optional<DateTime> value;  // none: cleared
    DateTime stored_start;
    std::optional<DateTime> stored_end;
    const char* duration;
  };
  // The steps build on one another, as all of them change the same activity. An end of 10:00 is
  // raised to the start, 10:42. An end of 12:15:40 loses its seconds, and 12:15 less 10:42 is
  // 1:33. A start of 12:30 takes the end along; a start of 9:00 leaves it, giving 3:30. With no
  // end the duration runs to the pinned clock: 10:42 less 9:00 is 1:42.
  const std::vector<Step> steps{
      {"an end before the start is the start", false, Utc(10, 0), Utc(10, 42), Utc(10, 42), "Duration: 0:00"},
      {"an end after it, cut to the minute", false, Utc(12, 15).AddSeconds(40), Utc(10, 42), Utc(12, 15),
       "Duration: 1:33"},
      {"a start after the end moves the end", true, Utc(12, 30), Utc(12, 30), Utc(12, 30), "Duration: 0:00"},
      {"an empty start changes nothing", true, std::nullopt, Utc(12, 30), Utc(12, 30), "Duration: 0:00"},
      {"an earlier start keeps the end", true, Utc(9, 0), Utc(9, 0), Utc(12, 30), "Duration: 3:30"},
      {"a cleared end stores none", false, std::nullopt, Utc(9, 0), std::nullopt, "Duration: 1:42"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    Platform::Time::SetWallClock(kOpened);  // a running duration is read at this moment
    const auto& field = step.start ? screen->startTimeField : screen->endTimeField;
    // A step without a value clears the field, which the two fields treat differently: the start
    // keeps its old time, while the end is really removed.
    field->SetValue(step.value ? std::optional(Platform::DateTimeOffset(*step.value)) : std::nullopt);
    Idle();
    EXPECT_EQ(At(activity->StartTime()), step.stored_start);
    EXPECT_EQ(At(activity->EndTime()), step.stored_end);
    // The fields must show what was stored, not what was picked. After the first step the end
    // field reads 10:42, although 10:00 was entered.
    EXPECT_EQ(FieldText(screen->startTimeField), Full(step.stored_start));
    EXPECT_EQ(FieldText(screen->endTimeField), step.stored_end ? Full(*step.stored_end) : "");
    EXPECT_EQ(Text(screen->durationText), step.duration);
  }
  // Until the start button is used, edits stay in memory and nothing is inserted.
  EXPECT_THAT(ReadBack(survey).activities, IsEmpty());
}

TEST_F(ActivityScreens, StartStoresTheActivityRunsTheTaskAndPointsTheMemberTaskAtIt) {
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  // Filled in before the start, so the checks below show that the first insert already carries the
  // text, the cost and the ticked item 1.
  Fill("Walked the site", "12.5", {1});
  EXPECT_FALSE(Visible(kEnter, "postButton"));
  Click("startButton");
  const auto activity = Enter()->Activity();
  // A key above zero shows that the prepared activity now has a row on the service. It is asserted
  // because the comparisons below rely on it.
  ASSERT_GT(activity->RowID(), 0);
  EXPECT_FALSE(Visible(kEnter, "startButton"));
  EXPECT_TRUE(Visible(kEnter, "postButton"));
  EXPECT_TRUE(Visible(kEnter, "cancelButton"));
  ASSERT_TRUE(projects->CurrentActivityTask());
  EXPECT_EQ(projects->CurrentActivityTask()->TaskID(), survey->RowID());

  const auto stored = ReadBack(survey);
  ASSERT_EQ(stored.activities.size(), 1U);
  const auto& row = stored.activities[0];
  EXPECT_EQ(row->RowID(), activity->RowID());
  EXPECT_EQ(row->Status(), S::InProgress);
  EXPECT_EQ(row->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_EQ(row->Activity(), "Walked the site");
  EXPECT_FLOAT_EQ(row->LoggedCosts(), 12.5F);
  EXPECT_EQ(At(row->StartTime()), Utc(10, 42));
  EXPECT_FALSE(row->EndTime());
  EXPECT_THAT(row->ActionItemsCompletedList()->Snapshot(), ElementsAre(1));
  EXPECT_EQ(stored.task->Status(), S::InProgress);
  ASSERT_TRUE(stored.memberTask);
  // The member-task row keeps two things: the activity now running, and the list of activities
  // that belong to it. A start sets both, a post clears just the first, and a cancel takes the
  // activity out of both.
  EXPECT_EQ(stored.memberTask->CurrentActivityID(), activity->RowID());
  EXPECT_THAT(stored.memberTask->ActivityIDList()->Snapshot(), ElementsAre(activity->RowID()));

  // The post button follows the fields' verdicts: a cost that does not parse hides it and is
  // not stored.
  Type(kEnter, "costField", "twelve");
  // The rejected text stays in the field, but the activity keeps its last valid cost of 12.5.
  EXPECT_FALSE(Enter()->costField->IsValid());
  EXPECT_FALSE(Visible(kEnter, "postButton"));
  EXPECT_FLOAT_EQ(activity->LoggedCosts(), 12.5F);
  // The comma is read as a group separator, giving 1200.25. The activity is running by now, so the
  // edit reaches the service without a further click.
  Type(kEnter, "costField", "1,200.25");
  EXPECT_TRUE(Visible(kEnter, "postButton"));
  EXPECT_FLOAT_EQ(ReadBack(survey).activities.at(0)->LoggedCosts(), 1200.25F);
}

TEST_F(ActivityScreens, StartReusesACancelledActivityOfTheTask) {
  // Written by bo for the day before, with its own cost, text, end and completed item, so that
  // each value left behind by a reuse would be visible in the checks below.
  const auto old = WriteActivity(survey, bo, S::Canceled, Utc(8, 0, 27), Utc(9, 0, 27), "Old notes", 3, {0});
  Flush();
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  Fill("Fresh notes", "7", {});
  Click("startButton");
  EXPECT_EQ(Enter()->Activity()->RowID(), old->RowID());
  const auto stored = ReadBack(survey);
  // Still one row: the start took over the cancelled one and added none. Owner, text, cost and
  // start are replaced, and the old end and completed item are cleared.
  ASSERT_EQ(stored.activities.size(), 1U);
  const auto& row = stored.activities[0];
  EXPECT_EQ(row->Status(), S::InProgress);
  EXPECT_EQ(row->MemberRoleID(), ana.role->MemberRoleID());
  EXPECT_EQ(row->Activity(), "Fresh notes");
  EXPECT_FLOAT_EQ(row->LoggedCosts(), 7.F);
  EXPECT_EQ(At(row->StartTime()), Utc(10, 42));
  EXPECT_FALSE(row->EndTime());
  EXPECT_THAT(row->ActionItemsCompletedList()->Snapshot(), IsEmpty());
  ASSERT_TRUE(stored.memberTask);
  EXPECT_EQ(stored.memberTask->CurrentActivityID(), old->RowID());
}

TEST_F(ActivityScreens, RefusedStartsWriteNothingAndSayWhy) {
  // Ana times Frame already (her member task points at its running activity).
  const auto running = WriteActivity(frame, ana, S::InProgress, Utc(9, 0), std::nullopt, "Framing", 0);
  // Sets the two columns that a start would have set, so ana counts as timing Frame without going
  // through the screen.
  frameRow->SetCurrentActivityID(running->RowID());
  frameRow->ActivityIDList()->Add(running->RowID());
  Flush();
  struct Case {
    const char* name;
    std::shared_ptr<DbProjectTasks> task;
    const char* notice;
  };
  // The cases are refused for different reasons: Paint has no member-task row for ana, while
  // Survey has one but her row for Frame points at a running activity.
  const std::vector<Case> cases{
      {"no task row of hers", paint, LWEnterActivityScreenScript::NotResponsibleText},
      {"another activity running", survey, LWEnterActivityScreenScript::AlreadyTimingText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenEnter(c.task);
    Click("startButton");
    EXPECT_EQ(Notification(), c.notice);
    // The prepared activity stays as it was and the start button stays visible, so the refusal
    // leaves the screen where the member found it.
    EXPECT_EQ(Enter()->Activity()->Status(), S::Inactive);
    EXPECT_TRUE(Visible(kEnter, "startButton"));
    const auto stored = ReadBack(c.task);
    EXPECT_THAT(stored.activities, IsEmpty());
    EXPECT_EQ(stored.task->Status(), S::Active);
    // Paint has no row to look at here. For Survey the row must still show no current activity and
    // an empty list.
    if (stored.memberTask) {
      EXPECT_FALSE(stored.memberTask->CurrentActivityID());
      EXPECT_THAT(stored.memberTask->ActivityIDList()->Snapshot(), IsEmpty());
    }
  }
}

TEST_F(ActivityScreens, PostLogsTheSpanUpToNowAndLeavesForMyTasks) {
  // A zone east of UTC: the stored times are UTC, the clock answers local time.
  Platform::Testing::ZonePin zone("JST-9");
  // Makes the manager read the pinned wall clock. In the zone name the minus follows POSIX and
  // means nine hours east, so 11:15 UTC is 20:15 local. Mixing that with the UTC start of 10:42
  // would log 9:33 instead of 0:33.
  projects->SetClock([] { return Platform::Time::Now(); });
  // Decides where the way back leads after posting, which BackTo checks in the loop.
  app()->SetLastHomeScreen(ScreenName::LCHome);
  struct Case {
    const char* name;
    std::shared_ptr<DbProjectTasks> task;
    std::vector<int> ticks;
    std::vector<bool> done;  // the task's items afterwards
    bool completes;
  };
  const std::vector<Case> cases{
      {"every open item ticked completes the task", survey, {0, 1}, {true, true}, true},
      {"no item ticked touches none", frame, {}, {false}, false},
  };
  // The cases run in one session. The second start is possible because posting the first activity
  // has cleared ana's running one; otherwise it would be refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::Time::SetWallClock(kOpened);
    OpenEnter(c.task);
    Fill("Worked", "20", c.ticks);
    Click("startButton");
    const auto activity = Enter()->Activity();
    ASSERT_GT(activity->RowID(), 0);
    // The end is cut to the minute as well: 11:15:05 is stored as 11:15, and 11:15 less 10:42
    // gives the 33 minutes expected below.
    Platform::Time::SetWallClock(Utc(11, 15).AddSeconds(5));
    Click("postButton");
    EXPECT_EQ(Shown(), ScreenName::LWMyTasks);
    EXPECT_EQ(BackTo(), ScreenName::LCHome);

    const auto stored = ReadBack(c.task);
    ASSERT_EQ(stored.activities.size(), 1U);
    const auto& row = stored.activities[0];
    EXPECT_EQ(row->Status(), S::Logged);
    ASSERT_TRUE(row->EndTime());
    EXPECT_EQ(At(*row->EndTime()), Utc(11, 15));
    EXPECT_EQ(stored.task->LoggedTime(), TimeSpan(0, 33, 0));
    EXPECT_FLOAT_EQ(stored.task->LoggedCosts(), 20.F);
    // The cases use tasks of different deliverables, so each deliverable's total equals the one
    // activity of its case.
    EXPECT_EQ(stored.deliverable->LoggedTime(), TimeSpan(0, 33, 0));
    EXPECT_FLOAT_EQ(stored.deliverable->LoggedCosts(), 20.F);
    EXPECT_EQ(At(stored.task->ActualStartDate()), Utc(10, 42));
    EXPECT_EQ(At(stored.deliverable->ActualStartDate()), Utc(10, 42));
    std::vector<bool> done;
    for (const auto& item : stored.task->ActionItemsList()->Snapshot()) done.push_back(item.Done());
    EXPECT_EQ(done, c.done);
    if (c.completes) {
      // Both items of Survey are done, so the task is completed at the activity's end. Plan holds
      // no other task, and it is delivered at the same moment.
      EXPECT_EQ(stored.task->Status(), S::Completed);
      EXPECT_EQ(At(stored.task->DateDelivered()), Utc(11, 15));
      EXPECT_EQ(At(stored.deliverable->DateDelivered()), Utc(11, 15));
    } else {
      // With work left over, the task returns from InProgress to Active and neither it nor its
      // deliverable gets a delivery date.
      EXPECT_EQ(stored.task->Status(), S::Active);
      EXPECT_FALSE(stored.task->DateDelivered());
      EXPECT_FALSE(stored.deliverable->DateDelivered());
    }
    ASSERT_TRUE(stored.memberTask);
    EXPECT_FALSE(stored.memberTask->CurrentActivityID());
    // The posted activity is no longer current but stays in the list.
    EXPECT_THAT(stored.memberTask->ActivityIDList()->Snapshot(), ElementsAre(activity->RowID()));
  }
}

TEST_F(ActivityScreens, CancelAsksAndOnYesDiscardsTheActivity) {
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  Fill("Started by mistake", "0", {});
  Click("startButton");
  const auto id = Enter()->Activity()->RowID();
  ASSERT_GT(id, 0);
  // Continued as the header's activity button opens it: the task and its running activity.
  Open(ScreenName::LWHome);
  // With the activity as second argument the screen continues it: same key, the stored start and
  // text, and no start button.
  OpenEnter(survey, AppActivity(survey, id));
  EXPECT_EQ(Enter()->Activity()->RowID(), id);
  EXPECT_EQ(FieldText(Enter()->startTimeField), Full(Utc(10, 42)));
  EXPECT_EQ(Text(Enter()->descriptionField->TextComponent()), "Started by mistake");
  EXPECT_FALSE(Visible(kEnter, "startButton"));

  // The answer has to be scripted before the click, because the dialog opens and is answered while
  // the click is handled.
  services.nativeDialogs->ScriptDialogAnswer("No");
  Click("cancelButton");
  ASSERT_FALSE(services.nativeDialogs->Dialogs().empty());
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().title, "Cancel");
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().message, "Are you sure you want to cancel and discard this activity?");
  EXPECT_EQ(Shown(), kEnter);
  // Answering No leaves the screen open and the stored activity running.
  EXPECT_EQ(ReadBack(survey).activities.at(0)->Status(), S::InProgress);

  services.nativeDialogs->ScriptDialogAnswer("Yes");
  Click("cancelButton");
  EXPECT_EQ(Shown(), ScreenName::LWMyTasks);
  EXPECT_EQ(BackTo(), ScreenName::LWHome);
  const auto stored = ReadBack(survey);
  ASSERT_EQ(stored.activities.size(), 1U);
  // Discarding keeps the row and marks it Canceled, the state in which a later start on the task
  // can take it over.
  EXPECT_EQ(stored.activities[0]->Status(), S::Canceled);
  EXPECT_EQ(stored.task->Status(), S::Active);
  ASSERT_TRUE(stored.memberTask);
  EXPECT_FALSE(stored.memberTask->CurrentActivityID());
  // Unlike posting, cancelling also takes the activity out of the list, and the task goes back to
  // Active.
  EXPECT_THAT(stored.memberTask->ActivityIDList()->Snapshot(), IsEmpty());
}

TEST_F(ActivityScreens, MissingOrMistypedArgumentsFailTheLoad) {
  Platform::Time::SetWallClock(kOpened);
  OpenEnter(survey);
  struct Case {
    std::vector<Data::Arg> args;
    std::string message;  // a prefix
  };
  // No argument at all fails on the missing index, and a string in place of a row fails on its
  // type. Both screens are held to the same messages.
  const std::vector<Case> cases{
      {{}, "There was no data at the given index in the collection."},
      {{Data::Arg(std::string("Survey"))}, "Data type: "},
  };
  for (const auto& c : cases) {
    std::string message;
    try {
      // The load is called directly on the open screen, so that its exception reaches this test
      // through Run.
      Run(Enter()->OnScreenLoaded(Data::Args(c.args)));
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_THAT(message, ::testing::StartsWith(c.message));
    // Cleared so that a view which throws nothing cannot pass with the message of the enter
    // screen.
    message.clear();
    // The view is not opened as a screen here: it is added to a bare object and loaded with the
    // same arguments.
    const auto view = Platform::GameObject::Create("view")->AddComponent<LWActivityScreenScript>();
    try {
      Run(view->OnScreenLoaded(Data::Args(c.args)));
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_THAT(message, ::testing::StartsWith(c.message));
  }
}

TEST_F(ActivityScreens, TheViewShowsOneActivityAndFollowsThePickedRow) {
  Platform::Time::SetWallClock(kOpened);
  // From 15:04 to 17:34 is the 2:30 expected below, 1234.5 is shown with a group separator and two
  // decimals, and completed item 1 is "Measure the hall".
  const auto logged = WriteActivity(survey, ana, S::Logged, DateTime(2026, 12, 25, 15, 4, 0, DateTimeKind::Utc),
                                    DateTime(2026, 12, 25, 17, 34, 0, DateTimeKind::Utc), "Walked", 1234.5F, {1});
  const auto running = WriteActivity(frame, bo, S::InProgress, kOpened - TimeSpan(1, 5, 0), std::nullopt, "Framing", 0);
  Flush();
  Open(kView, {Data::Arg(AppActivity(survey, logged->RowID()))});
  ASSERT_EQ(Shown(), kView);
  const auto view = View();
  // Reads the widgets anew on each call, so one helper serves both the activity opened first and
  // the one picked later.
  const auto texts = [&] {
    return std::vector<std::string>{Text(view->deliverableNameText), Text(view->taskNameText), Text(view->startTimeText),
                                    Text(view->endTimeText),         Text(view->durationText), Text(view->costText),
                                    Text(view->descriptionField->TextComponent())};
  };
  const auto completed = [&] {
    std::vector<std::string> names;
    for (const auto& row : view->actionItemsDisplay->Rows())
      names.push_back(std::dynamic_pointer_cast<UI::LW::CompletedActionItemScript>(row)->nameText->GetText());
    return names;
  };
  EXPECT_EQ(Text(view->projectNameText), "Harbour");
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "Activity in Harbour");
  EXPECT_THAT(texts(), ElementsAre("1. Plan", "1. Survey", "Friday, December 25, 2026 3:04 PM",
                                   "Friday, December 25, 2026 5:34 PM", "2:30", "\xC2\xA4" "1,234.50", "Walked"));
  EXPECT_THAT(completed(), ElementsAre("Measure the hall"));

  // Picking the running one shows it: no end, the bare duration up to now, nothing completed.
  std::shared_ptr<Platform::Toggle> other;
  // The row is found by key and not by position, so the test does not depend on how the list is
  // ordered.
  for (const auto& row : view->activityDisplay->Rows()) {
    const auto item = std::dynamic_pointer_cast<UI::LW::ProjectActivityItemScript>(row);
    if (item->Item()->RowID() == running->RowID()) other = item->GetComponent<Platform::Toggle>();
  }
  ASSERT_TRUE(other);
  Platform::Time::SetWallClock(kOpened);  // the running duration is read at this moment
  other->SetIsOn(true);
  Idle();
  // The start was 1:05:00 before the pinned clock, hence 1:05, shown here without the word that
  // the enter screen puts before it. The activity is bo's, yet ana sees it.
  EXPECT_THAT(texts(), ElementsAre("2. Build", "1. Frame", Full(kOpened - TimeSpan(1, 5, 0)), "--", "1:05",
                                   "\xC2\xA4" "0.00", "Framing"));
  EXPECT_THAT(completed(), IsEmpty());

  // The name buttons open the shown activity's deliverable and task, and the project; coming
  // back shows the activity last picked.
  driver.Click(Path(kView, "deliverableName"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWDeliverable);
  // Build is expected, not Plan: the button follows the picked activity and not the one the screen
  // was opened with.
  EXPECT_EQ(Platform::SceneManager::FindComponent<Screens::LW::LWDeliverableScreenScript>()->CurrentDeliverable()->RowID(),
            deliverables[1]->RowID());
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kView);
  // The view is looked up again after going back instead of using the earlier pointer. The
  // selection has to survive the trip, although the screen was first opened with the other
  // activity.
  EXPECT_EQ(View()->activityDisplay->Selected()->RowID(), running->RowID());
  EXPECT_EQ(Text(View()->taskNameText), "1. Frame");

  driver.Click(Path(kView, "taskName"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWTask);
  const auto taskScreen = Platform::SceneManager::FindComponent<Screens::LW::LWTaskScreenScript>();
  ASSERT_TRUE(taskScreen && taskScreen->currentTask);
  // The task screen receives both the deliverable and the task of the picked activity.
  EXPECT_EQ(taskScreen->CurrentDeliverable()->RowID(), deliverables[1]->RowID());
  EXPECT_EQ(taskScreen->currentTask->RowID(), frame->RowID());
  Run(app()->GoBack());
  Idle();
  driver.Click(Path(kView, "projectName"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWProject);
}

}  // namespace
}  // namespace Kelvora::App::Testing
