// The task screen on the test service: Ana's project "Harbour", written by another client, with
// the deliverables "Plan" (tasks "Survey": 2 h, 10.0, three action items of which one is done,
// Ana responsible; and "Draw"), "Build" (task "Frame") and "Ship" (no task, target dates set).
// Bo sees it through a permission set; rows are read back through a second client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWEnterActivityScreenScript.h"
#include "Kelvora.App.Screens/LW/LWTaskScreenScript.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/TimeSpan.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberTasks;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectDocs;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using Screens::LW::LWTaskScreenScript;
using F = Client::PermissionsFlags;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;

// Plays the task screen through clicks, typed text and dropdown choices and checks what it shows
// and what it stores. MakeProject writes the project through the writer client, the test signs a
// member in, OpenAt opens the screen by the positions of a deliverable and a task, and ReadRow
// reads the outcome through a fresh client. The writer and the app hold separate objects for the
// same rows, so writes have to be flushed before the other side reads them. Permission sets decide
// what Bo may do, while Ana owns the project. The registration here runs before the tests.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kScreen = ScreenName::LWTask;
// Passed as a position it picks the last entry of a dropdown. For tasks that is the create option
// where the member may add, so it then opens the new-task form.
constexpr std::int32_t kLast = LWTaskScreenScript::LastOption;
// Has to match the text of the dropdown exactly, as options are compared by their text.
constexpr const char* kCreateOption = "+ New Task";

// The row members belong to the writer, so a change to them reaches the app through the service.
// Tests that need the app's own object take it from the screen or from AppProject.
class TaskScreen : public ScreenTest {
 protected:
  // The sets are stored here so that MakeProject and single deliverables can be given any of them
  // later.
  TaskScreen() {
    ana = NewMember("ana@example.org");
    bo = NewMember("bo@example.org");
    viewOnly = InsertSet(F::View);
    editAdd = InsertSet(F::View | F::Edit | F::Add);
    closed = InsertSet(F::None);
  }

  // What the set grants applies to everyone, which is how Bo gets rights without being named
  // anywhere.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  std::shared_ptr<DbProjectTasks> AddTask(const std::shared_ptr<DbProjectDeliverables>& deliverable, const char* name) {
    auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
    task->SetName(std::string(name));
    // Waits for the add, so the next task is placed after this one.
    Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->Add(task));
    return task;
  }
  // Called once in a test, after the constructor has made the sets: each call appends three
  // deliverables, and the tests use them by index.
  void MakeProject(const std::shared_ptr<DbPermissionsMaster>& set) {
    project = DbProjectMaster::Create(writer, S::Active);
    // Ana is made the owner, which lets her add tasks and edit even where the set gives everyone
    // just View.
    project->SetMemberRoleID(ana.role->MemberRoleID());
    project->SetName("Harbour");
    Client::PermissionUtils::SetPermissions(*project, *set);
    Client::ServiceTesting::Wait(writer.Insert(project));
    for (const char* name : {"Plan", "Build", "Ship"}) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
      deliverable->SetName(name);
      Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
      deliverables.push_back(deliverable);
    }
    // Ship alone has dates, so dates in a new task there must come from the deliverable.
    deliverables[2]->SetTargetStartDate(DateTime(2027, 3, 1, DateTimeKind::Utc));
    deliverables[2]->SetTargetDueDate(DateTime(2027, 3, 31, DateTimeKind::Utc));
    survey = AddTask(deliverables[0], "Survey");
    survey->SetEstimatedTime(TimeSpan::FromHours(2));
    survey->SetEstimatedCosts(10);
    // Entered by hand to agree with Survey, the one task with estimates. The tests start from
    // these totals of 2 h and 10.
    deliverables[0]->SetEstimatedTime(TimeSpan::FromHours(2));
    deliverables[0]->SetEstimatedCosts(10);
    // One item of three is done, which the screen shows as 1/3. The first argument is the count
    // before each add: 0, 1 and 2.
    for (const auto& [item, done] : {std::pair{"Walk the site", true}, {"Measure", false}, {"Report", false}})
      survey->ActionItemsList()->Add(Client::Tables::ActionItem(survey->ActionItemsList()->Count(), item, done));
    survey->ResponsibleMRIDList()->Add(ana.role->MemberRoleID());
    draw = AddTask(deliverables[0], "Draw");
    frame = AddTask(deliverables[1], "Frame");
    // The cache update that follows reads from the service, so the writer's rows have to be there
    // first.
    Flush();
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());
  }
  // Writes are queued on both clients. Each wait returns the failures, so an empty result also
  // shows that no write was refused.
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  // Positions count from 0 in the order shown, and kLast is accepted for either. The assertion
  // ends this helper, not the calling test.
  void OpenAt(std::int32_t deliverable, std::int32_t task) {
    Open(kScreen, {Data::Arg(AppProject()), Data::Arg(deliverable), Data::Arg(task)});
    ASSERT_EQ(Shown(), kScreen);
  }
  std::shared_ptr<LWTaskScreenScript> Screen() { return Platform::SceneManager::FindComponent<LWTaskScreenScript>(); }
  std::vector<std::string> TaskOptions() {
    std::vector<std::string> texts;
    for (const auto& option : Screen()->taskDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  // Gives a text for the case without a task too, so a comparison does not dereference null.
  std::string ShownTask() {
    const auto shown = Screen()->currentTask;
    return shown ? shown->Name().value_or("") : "<none>";
  }
  bool Active(const std::string& name) { return Visible(kScreen, name); }
  static std::string Label(const std::shared_ptr<UI::CellButtonScript>& cell) { return cell->TextComponent()->GetText(); }
  // Types into the inline field of an estimate cell, as a user does.
  void Estimate(const char* cell, const std::string& text) {
    // The click opens the inline field; before it there is nothing to type into.
    driver.Click(Path(kScreen, std::string("form/") + cell));
    Idle();
    // The field carries the name of its cell, so the name stands twice in the path.
    Type(kScreen, std::string("form/") + cell + "/FieldDisplay/" + cell, text);
    Idle();
  }
  std::optional<OpenedScreen> LastOpened(ScreenName screen) {
    for (auto it = Opened().rbegin(); it != Opened().rend(); ++it)
      if (it->screen == screen) return *it;
    return std::nullopt;
  }
  // Stands in for the platform's date picker. Calls take the answers in order and an empty one
  // cancels; a call beyond the last answer throws from at() instead of passing unnoticed.
  void AnswerPicks(std::vector<std::optional<DateTime>> answers) {
    services.javaBridge->OnCall("showPicker", [this, answers = std::move(answers)](const Platform::JavaCall& call) {
      const auto& answer = answers.at(picks++);
      // The picker answers in Unix seconds. The offset of zero keeps a UTC midnight on its own
      // day.
      const auto unix = answer ? Platform::DateTimeOffset(*answer, Platform::TimeSpan::Zero()).ToUnixTimeSeconds() : 0;
      // The reply goes to the receiver that the call itself named in its fourth argument.
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)), answer ? "ItemPicked" : "PickerCanceled",
                                      answer ? std::to_string(unix) : "");
    });
  }
  template <typename T>
  std::shared_ptr<T> ReadRow(std::int64_t rowID) {
    // A new client for each read, so no row cached by an earlier read can hide what is stored.
    Client::KelvoraClient reader(BaseUrl());
    return Client::ServiceTesting::Wait(reader.GetRow<T>(rowID, false));
  }
  std::vector<std::shared_ptr<DbProjectTasks>> StoredTasks(std::size_t deliverable) {
    Client::KelvoraClient reader(BaseUrl());
    const auto row = Client::ServiceTesting::Wait(reader.GetRow<DbProjectDeliverables>(deliverables[deliverable]->RowID()));
    return Client::ServiceTesting::Wait(row->ProjectTasksList()->TypedGetActive());
  }

  // Fixes the time zone so that dates do not shift with the machine's own. As a member it is set
  // before the constructor body makes any row.
  Platform::Testing::ZonePin pin_{"UTC0"};
  Member ana, bo;
  std::shared_ptr<DbPermissionsMaster> viewOnly, editAdd, closed;
  std::shared_ptr<DbProjectMaster> project;  // the writer's rows
  // Plan, Build and Ship at 0, 1 and 2, the same positions as in the dropdown.
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;
  std::shared_ptr<DbProjectTasks> survey, draw, frame;
  // Index of the next answer, and so also the number of pickers opened so far.
  std::size_t picks = 0;
};

TEST_F(TaskScreen, LastOptionsOpenTheNewTaskFormOfTheLastDeliverableOrAnEmptyScreen) {
  MakeProject(viewOnly);
  // Ana may add: the new-task form of Ship, with Ship's dates.
  SignIn(ana.role);
  // The last deliverable is Ship; it has no task, so its last task option is the create option.
  OpenAt(kLast, kLast);
  auto screen = Screen();
  EXPECT_EQ(screen->CurrentDeliverable()->Name(), "Ship");
  EXPECT_TRUE(screen->isNew);
  EXPECT_THAT(TaskOptions(), ElementsAre(kCreateOption));
  ASSERT_TRUE(screen->currentTask);
  // Ship's dates are copied into the new task as its first proposal.
  EXPECT_EQ(screen->currentTask->TargetStartDate(), deliverables[2]->TargetStartDate());
  EXPECT_EQ(screen->currentTask->TargetDueDate(), deliverables[2]->TargetDueDate());
  EXPECT_FALSE(Active("existing"));
  EXPECT_TRUE(screen->detailsBar->Open());
  EXPECT_TRUE(screen->nameField->Interactable());

  // Bo may only view: Ship has no task and no create option; with no deliverable listed at all,
  // the screen is empty too.
  SignIn(bo.role);
  // The first pass has deliverables but no right to add; the second hides all of them. Both must
  // end in the same empty screen.
  for (const bool hideAll : {false, true}) {
    SCOPED_TRACE(hideAll);
    if (hideAll) {
      // Each deliverable has permissions of its own, so closing them hides the list while the
      // project itself can still be opened.
      for (const auto& deliverable : deliverables) Client::PermissionUtils::SetPermissions(*deliverable, *closed);
      Flush();
    }
    OpenAt(kLast, kLast);
    screen = Screen();
    EXPECT_FALSE(screen->isNew);
    EXPECT_EQ(screen->currentTask, nullptr);
    EXPECT_TRUE(TaskOptions().empty());
    EXPECT_FALSE(Active("existing"));
    EXPECT_FALSE(screen->nameField->Interactable());
    EXPECT_FALSE(Active("form/createButton"));
  }
}

TEST_F(TaskScreen, EstimatesOfAStoredTaskAddTheirDifferenceAndInvalidTextsChangeNothing) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  OpenAt(0, 0);
  ASSERT_EQ(ShownTask(), "Survey");
  // The total moves by the difference: 2 h to 5 h adds 3 to the 2 of the deliverable, and 10 to
  // 12.5 adds 2.5. Adding the new values whole would give 7 h and 22.5.
  Estimate("estHoursCell", "5");
  Estimate("estCostCell", "12.5");
  const auto deliverable = Screen()->CurrentDeliverable();
  EXPECT_DOUBLE_EQ(deliverable->EstimatedTime().TotalHours(), 5);
  EXPECT_FLOAT_EQ(deliverable->EstimatedCosts(), 12.5F);
  EXPECT_EQ(Label(Screen()->estHoursCell), "Estimated hours: 5");

  // Not a finite, non-negative amount that the columns hold; 1e16 hours is past a duration.
  struct Case {
    const char* text;
    bool costToo;
  };
  // NaN and inf can be read as numbers but are not finite, 1e300 is finite but too large, and abc
  // is no number. 1e16 is tried for the hours alone, since as a cost it would be accepted and
  // change the 12.5.
  for (const auto& [text, costToo] : {Case{"NaN", true}, Case{"1e300", true}, Case{"-2", true}, Case{"abc", true},
                                      Case{"inf", true}, Case{"1e16", false}}) {
    SCOPED_TRACE(text);
    Estimate("estHoursCell", text);
    if (costToo) Estimate("estCostCell", text);
    // The task and the total are both checked, as a refused text could still have changed one of
    // them.
    EXPECT_DOUBLE_EQ(Screen()->currentTask->EstimatedTime().TotalHours(), 5);
    EXPECT_FLOAT_EQ(Screen()->currentTask->EstimatedCosts(), 12.5F);
    EXPECT_DOUBLE_EQ(deliverable->EstimatedTime().TotalHours(), 5);
    EXPECT_FLOAT_EQ(deliverable->EstimatedCosts(), 12.5F);
  }
  Flush();
  const auto stored = ReadRow<DbProjectDeliverables>(deliverables[0]->RowID());
  EXPECT_DOUBLE_EQ(stored->EstimatedTime().TotalHours(), 5);
  EXPECT_FLOAT_EQ(stored->EstimatedCosts(), 12.5F);
  EXPECT_DOUBLE_EQ(ReadRow<DbProjectTasks>(survey->RowID())->EstimatedTime().TotalHours(), 5);
}

TEST_F(TaskScreen, ANewTaskCountsItsEstimatesAndItsItemOnceAfterTheInsertAndNothingWhileItFails) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  // Taken before the form is opened; the later checks compare item counts with these instead of
  // fixed numbers.
  const auto before = ReadRow<DbProjectDeliverables>(deliverables[0]->RowID());
  const auto projectBefore = ReadRow<DbProjectMaster>(project->RowID());

  // A refused insert: nothing is counted, the form stays.
  OpenAt(0, kLast);
  ASSERT_TRUE(Screen()->isNew);
  Type(kScreen, "form/nameField", "Pack");
  Estimate("estHoursCell", "5");
  Estimate("estCostCell", "7.5");
  // The 5 h belong to a task that is not stored yet, so the deliverable still has Survey's 2 h.
  EXPECT_DOUBLE_EQ(Screen()->CurrentDeliverable()->EstimatedTime().TotalHours(), 2);  // not yet
  // Refuses a row named Pack and lets others pass, also those with a null name, because IS
  // DISTINCT FROM treats null as an ordinary value.
  Sql("ALTER TABLE \"pt\" ADD CONSTRAINT \"refuse_pack\" CHECK (\"name\" IS DISTINCT FROM 'Pack')");
  // Called directly and not through the button, so the exception reaches the test.
  EXPECT_ANY_THROW(Run(Screen()->Create()));
  Idle();
  // Has to go before the second attempt, which stores the same name.
  Sql("ALTER TABLE \"pt\" DROP CONSTRAINT \"refuse_pack\"");
  EXPECT_TRUE(Screen()->isNew);
  EXPECT_DOUBLE_EQ(Screen()->CurrentDeliverable()->EstimatedTime().TotalHours(), 2);
  (void)Run(database->Client()->WaitUntilFinished());
  EXPECT_EQ(ReadRow<DbProjectDeliverables>(deliverables[0]->RowID())->ActionItemTotalQty(), before->ActionItemTotalQty());
  EXPECT_EQ(ReadRow<DbProjectMaster>(project->RowID())->ActionItemTotalQty(), projectBefore->ActionItemTotalQty());

  // The same form again, stored: 5 h and 7.5 once, the item "Complete Task" once.
  driver.Click(Path(kScreen, "form/createButton"));
  Idle();
  const auto screen = Screen();
  EXPECT_FALSE(screen->isNew);
  EXPECT_EQ(ShownTask(), "Pack");
  EXPECT_THAT(screen->currentTask->ActionItemsList()->Snapshot(),
              ElementsAre(::testing::Property(&Client::Tables::ActionItem::Name, "Complete Task")));
  Flush();
  const auto after = ReadRow<DbProjectDeliverables>(deliverables[0]->RowID());
  // 2 h and 5 h make 7, and 10 and 7.5 make 17.5. Had the refused attempt been counted too, it
  // would be 12 h and 25.
  EXPECT_DOUBLE_EQ(after->EstimatedTime().TotalHours(), 7);
  EXPECT_FLOAT_EQ(after->EstimatedCosts(), 17.5F);
  // The new task brings one action item, which counts once in the deliverable and once in the
  // project.
  EXPECT_EQ(after->ActionItemTotalQty(), before->ActionItemTotalQty() + 1);
  EXPECT_EQ(ReadRow<DbProjectMaster>(project->RowID())->ActionItemTotalQty(), projectBefore->ActionItemTotalQty() + 1);
  // Survey, Draw and Pack: the refused attempt left no row behind.
  EXPECT_EQ(StoredTasks(0).size(), 3U);
}

TEST_F(TaskScreen, ATaskMadeAfterOthersWereDeactivatedOrMovedStandsBeforeTheCreateOption) {
  MakeProject(viewOnly);
  // Survey drops out of the list and Extra moves to the front, so the stored positions no longer
  // simply follow the order in which the tasks were added.
  survey->SetStatus(S::Inactive);
  const auto extra = AddTask(deliverables[0], "Extra");
  extra->SetDisplayPosition(0);
  Flush();
  SignIn(ana.role);
  OpenAt(0, kLast);
  Type(kScreen, "form/nameField", "Pack");
  driver.Click(Path(kScreen, "form/createButton"));
  Idle();
  const auto screen = Screen();
  const auto options = TaskOptions();
  ASSERT_EQ(options.size(), 4U);
  EXPECT_EQ(options[0], "1. Extra");
  // The number in the label comes from the task itself and not from its place in the dropdown, so
  // the text is built from the task.
  EXPECT_EQ(options[2], Extensions::GetNumberedName(*screen->currentTask));
  EXPECT_EQ(options[3], kCreateOption);
  // The third entry, after Extra and Draw and before the create option.
  EXPECT_EQ(screen->taskDropdown->Value(), 2);
  EXPECT_EQ(ShownTask(), "Pack");
  // The stored position is compared here, which is a different thing from the dropdown value
  // above.
  EXPECT_EQ(screen->ShownTaskPosition(), screen->currentTask->DisplayPosition());
}

TEST_F(TaskScreen, SwitchingDeliverableShowsTheFirstTaskOrKeepsTheNewFormWhereTasksMayBeAdded) {
  // Everyone may edit and add, so what Bo can do differs between the deliverables only through the
  // set put on Ship below.
  MakeProject(editAdd);
  Client::PermissionUtils::SetPermissions(*deliverables[2], *viewOnly);  // Ship: Bo may not add there
  Flush();
  SignIn(bo.role);
  struct Case {
    const char* name;
    std::int32_t task;  // on Plan
    int pick;           // the deliverable picked
    bool isNew;
    const char* shown;
  };
  // In the last row the new form cannot be kept, because Bo may not add to Ship, and Ship has no
  // task to show instead, so nothing is shown.
  for (const auto& c : {Case{"existing task to Build", 1, 1, false, "Frame"},
                        Case{"new task to Build", kLast, 1, true, "<new>"},
                        Case{"new task to Ship, no Add", kLast, 2, false, "<none>"}}) {
    SCOPED_TRACE(c.name);
    OpenAt(0, c.task);
    Screen()->deliverableDropdown->SetValue(c.pick);
    Idle();
    const auto screen = Screen();
    EXPECT_EQ(screen->CurrentDeliverable()->RowID(), deliverables[static_cast<std::size_t>(c.pick)]->RowID());
    EXPECT_EQ(screen->isNew, c.isNew);
    // The new form does have a current task, one without a name, so the table marks it with a text
    // of its own.
    EXPECT_EQ(c.isNew ? std::string("<new>") : ShownTask(), c.shown);
    // The part for stored tasks must be hidden both for a new task and for no task.
    EXPECT_EQ(Active("existing"), !c.isNew && screen->currentTask != nullptr);
  }
}

TEST_F(TaskScreen, DatesInterlockTheToggleIsStoredAndTheStatusIsSpaced) {
  const DateTime d5(2027, 1, 5, DateTimeKind::Utc), d10(2027, 1, 10, DateTimeKind::Utc),
      d20(2027, 1, 20, DateTimeKind::Utc);
  MakeProject(viewOnly);
  survey->SetTargetStartDate(d5);
  survey->SetTargetDueDate(d10);
  survey->SetStatus(S::InProgress);
  Flush();
  SignIn(ana.role);
  OpenAt(0, 0);
  EXPECT_EQ(Label(Screen()->statusCell), "Status: In Progress");
  // The start moves to the 20th, past the due date of the 10th, and takes it along. The due date
  // then moves to the 5th and pulls the start back, so both end on the 5th.
  AnswerPicks({d20, d5});
  driver.Click(Path(kScreen, "form/targetStartCell"));  // after the due: the due follows
  Idle();
  EXPECT_EQ(Screen()->currentTask->TargetDueDate(), d20);
  driver.Click(Path(kScreen, "form/dueCell"));  // before the start: the start follows
  Idle();
  EXPECT_EQ(Screen()->currentTask->TargetStartDate(), d5);
  // Two clicks opened two pickers; the date that follows is set without asking.
  EXPECT_EQ(picks, 2U);
  driver.Click(Path(kScreen, "form/criticalToggle"));
  Idle();
  Flush();
  const auto stored = ReadRow<DbProjectTasks>(survey->RowID());
  EXPECT_EQ(stored->TargetStartDate(), d5);
  EXPECT_EQ(stored->TargetDueDate(), d5);
  EXPECT_TRUE(stored->IsCriticalPath());
}

TEST_F(TaskScreen, TheActivityButtonStartsOnlyForAResponsibleMemberTimingNothingOnAnOpenTask) {
  MakeProject(viewOnly);
  // Ana has a running row for Frame but no current activity on it, so at first it times nothing
  // and does not block the button.
  auto running = Client::DbRow::Create<DbMemberTasks>(S::Active);
  running->SetProjectID(project->RowID());
  running->SetDeliverableID(deliverables[1]->RowID());
  running->SetTaskID(frame->RowID());
  Client::ServiceTesting::Wait(ana.role->MemberTasksList()->Add(running));
  Flush();
  struct Case {
    const char* name;
    bool responsible, completed, timing;
    bool allowed;
  };
  // The app's own rows are changed (a row read less than 30 s ago is not read again).
  SignIn(ana.role);
  OpenAt(0, 0);
  // The same object serves all cases, as reopening the screen shows the app's cached row again.
  const auto task = Screen()->currentTask;
  std::shared_ptr<DbMemberTasks> appRunning;
  for (const auto& row : Run(AppManager::Members()->Current()->MemberTasksList()->TypedGetActive()))
    if (row->TaskID() == frame->RowID()) appRunning = row;
  ASSERT_TRUE(appRunning);
  for (const auto& c : {Case{"may start", true, false, false, true}, Case{"completed", true, true, false, false},
                        Case{"not responsible", false, false, false, false},
                        Case{"timing another task", true, false, true, false}}) {
    SCOPED_TRACE(c.name);
    task->ResponsibleMRIDList()->SetItems(c.responsible ? std::vector<std::int64_t>{ana.role->MemberRoleID()}
                                                        : std::vector<std::int64_t>{bo.role->MemberRoleID()});
    task->SetStatus(c.completed ? S::Completed : S::Active);
    // Any id will do: that one is set is what marks the other task as being timed.
    appRunning->SetCurrentActivityID(c.timing ? std::optional<std::int64_t>(4711) : std::nullopt);
    Flush();
    OpenAt(0, 0);
    const auto add = Screen()->activityCountCell->addButton;
    // The button stays visible in all cases and just its being enabled changes, so it is the rule
    // that blocks it and not a missing right.
    EXPECT_TRUE(add->Owner()->ActiveInHierarchy());  // the owner has Add on the activity
    EXPECT_EQ(add->Interactable(), c.allowed);
    if (c.timing) {
      // The timer stops elsewhere: this screen learns it only when loaded again.
      appRunning->SetCurrentActivityID(std::nullopt);
      Flush();
      // Going to Draw and back shows Survey again without asking anew whether something is being
      // timed.
      Screen()->taskDropdown->SetValue(1);
      Idle();
      Screen()->taskDropdown->SetValue(0);
      Idle();
      EXPECT_FALSE(Screen()->activityCountCell->addButton->Interactable());
      OpenAt(0, 0);
      EXPECT_TRUE(Screen()->activityCountCell->addButton->Interactable());
    }
  }
  // A press opens the entering screen with the task.
  const auto shownTask = Screen()->currentTask;
  // The last case ended with the timer stopped and Ana responsible, so the button can be pressed
  // here.
  driver.Click(Path(kScreen, "existing/activityCountCell/AddButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWEnterActivity);
  const auto entering = Platform::SceneManager::FindComponent<Screens::LW::LWEnterActivityScreenScript>();
  ASSERT_TRUE(entering);
  // The same object is handed over, not a copy or an id to be looked up.
  EXPECT_EQ(entering->task, shownTask);
}

TEST_F(TaskScreen, ActionItemCountsAndTheMembersAddButtonFocusesTheAddRow) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  OpenAt(0, 0);
  auto screen = Screen();
  EXPECT_EQ(Label(screen->actionItemsCell), "Action items: 1/3");
  // Action items are the display a task opens with, so the switch to the members below is a real
  // change.
  EXPECT_EQ(screen->CurrentDisplay(), screen->actionItemsDisplay->Owner()->Parent());
  screen->taskDropdown->SetValue(1);  // Draw: no items
  Idle();
  EXPECT_EQ(Label(screen->actionItemsCell), "Action items: 0/0");

  driver.Click(Path(kScreen, "existing/membersCountCell/AddButton"));
  Idle();
  // One press does three things: it switches the display, marks the cell as chosen and puts the
  // cursor into the add row.
  EXPECT_EQ(screen->CurrentDisplay(), screen->membersDisplay->Owner()->Parent());
  EXPECT_TRUE(screen->membersCountCell->IsOn());
  EXPECT_TRUE(screen->memberAddRow->Field()->IsFocused());
  const auto& rows = screen->memberAddRow->Owner()->Parent()->Children();
  // The add row stands after the listed members.
  EXPECT_EQ(rows.back(), screen->memberAddRow->Owner());
}

TEST_F(TaskScreen, AddingADocumentLinksRenamesOrStoresItOnce) {
  MakeProject(viewOnly);
  const auto docOf = [&](const char* name, const char* url, S status) {
    auto doc = Client::DbRow::Create<DbProjectDocs>(status);
    doc->SetName(std::string(name));
    doc->SetURL(std::string(url));
    Client::ServiceTesting::Wait(project->ProjectDocsList()->Add(doc));
    return doc;
  };
  const auto spec = docOf("Spec", "https://example.org/spec", S::Active);
  // Inactive but still with its link, so adding the same address again must find this row instead
  // of making a second one.
  const auto old = docOf("Old plan", "https://example.org/plan", S::Inactive);
  frame->DocList()->Add(old->RowID());  // another task lists it
  Flush();
  SignIn(ana.role);
  struct Case {
    const char* name;
    const char* docName;
    const char* url;
    bool confirm;
    int newDocs;                    // project documents stored by the add
    // The value -1 stands for the id of the new document, which is not known until it is stored.
    std::optional<std::int64_t> linked;  // the id appended (none: nothing appended)
  };
  // The order matters: "listed already" repeats the row before it, which linked the document. The
  // list grows from 0 to 1, 1, 2 and 3 entries.
  const std::vector<Case> cases{
      {"closed without confirming", "Draft", "https://example.org/draft", false, 0, std::nullopt},
      {"same link and name", "Spec", "https://example.org/spec", true, 0, spec->RowID()},
      {"listed already", "Spec", "https://example.org/spec", true, 0, std::nullopt},
      {"same link, other name", "Plan", "https://example.org/plan", true, 0, old->RowID()},
      {"new link", "Budget", "https://example.org/budget", true, 1, -1},
  };
  OpenAt(0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto screen = Screen();
    const auto listedBefore = screen->currentTask->DocList()->Snapshot();
    // Counts inactive documents too. Reactivating the old plan would otherwise look like a new
    // document.
    const auto docsBefore = Run(AppProject()->ProjectDocsList()->GetAll()).size();
    driver.Click(Path(kScreen, "existing/docsCountCell/AddButton"));
    Idle();
    const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DocumentPopupScript>();
    ASSERT_TRUE(popup);
    popup->Document()->SetName(std::string(c.docName));
    popup->Document()->SetURL(std::string(c.url));
    if (c.confirm) {
      // Confirming is the one way to add; closing the popup with the same fields filled in must
      // change nothing.
      popup->OnConfirmClicked();
    } else {
      popup->Close();
    }
    Idle();
    Flush();
    auto expected = listedBefore;
    // The popup's document has its row id by now, because the app has come to rest and the writes
    // are done.
    if (c.linked) expected.push_back(*c.linked == -1 ? popup->Document()->RowID() : *c.linked);
    EXPECT_EQ(screen->currentTask->DocList()->Snapshot(), expected);
    EXPECT_EQ(Label(screen->docsCountCell), "Documents: " + std::to_string(expected.size()));
    EXPECT_EQ(Run(AppProject()->ProjectDocsList()->GetAll()).size(), docsBefore + static_cast<std::size_t>(c.newDocs));
  }
  // The renamed document is active and named so for Frame too; the deliverable lists the task's.
  const auto renamed = ReadRow<DbProjectDocs>(old->RowID());
  // Linking it brought the old document back to active under the name typed in the popup, and its
  // id stayed the same.
  EXPECT_EQ(renamed->Status(), S::Active);
  EXPECT_EQ(renamed->Name(), "Plan");
  const auto storedTask = ReadRow<DbProjectTasks>(survey->RowID());
  const auto storedDeliverable = ReadRow<DbProjectDeliverables>(deliverables[0]->RowID());
  // Adding to the task adds to its deliverable as well, so every id of the task must be found
  // there.
  for (const auto id : storedTask->DocList()->Snapshot()) {
    EXPECT_TRUE(storedDeliverable->DocList()->Contains(id)) << id;
  }
  // The specification, the renamed plan and the budget; the closed draft and the repeated link
  // added nothing.
  EXPECT_EQ(storedTask->DocList()->Count(), 3);
}

// Task rows open the screen through the project manager, by position; Back returns to the task.
TEST_F(TaskScreen, ATaskRowOpensItsTaskAndBackComesBackToIt) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  // The manager is given the app's own row, so the task is looked up through AppProject and the
  // writer's object is not used.
  std::shared_ptr<DbProjectTasks> live;
  for (const auto& deliverable : Run(AppProject()->ProjectDeliverablesList()->TypedGetActive()))
    for (const auto& task : Run(deliverable->ProjectTasksList()->TypedGetActive()))
      if (task->RowID() == draw->RowID()) live = task;
  ASSERT_TRUE(live);
  // No positions are passed: the manager works them out from the task, and Draw is the second of
  // Plan, at 1.
  Run(AppManager::Projects()->LoadScreen(live));
  Idle();
  ASSERT_EQ(Shown(), kScreen);
  EXPECT_EQ(ShownTask(), "Draw");
  EXPECT_EQ(Screen()->taskDropdown->Value(), 1);

  driver.Click(Path(kScreen, "projectName"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWProject);
  // Going back restores deliverable and task together; the first task of Plan would be Survey, so
  // Draw shows that the position was kept.
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kScreen);
  EXPECT_EQ(Screen()->CurrentDeliverable()->Name(), "Plan");
  EXPECT_EQ(ShownTask(), "Draw");
}

}  // namespace
}  // namespace Kelvora::App::Testing
