// The deliverable screen on the test service: a project "Harbour" written by another client with
// the deliverables "Plan" (a task with one action item), "Build" and "Ship", opened for its owner
// or for a member governed by a permission set; rows read back through a second client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDeliverableScreenScript.h"
#include "Kelvora.App.Screens/LW/LWTaskScreenScript.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Platform::DateTime;
using Platform::DateTimeKind;
using Screens::LW::LWDeliverableScreenScript;
using F = Client::PermissionsFlags;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the deliverable screen against stored data, with two clients at work: the writer sets the
// project up, and the app's own client serves the screen. A test makes the project, signs a member
// in, opens the screen at a position and acts on its form, then compares the dropdown, the cells
// and the rows read back. Changes pass between the two clients only through the service, so both
// must be flushed before the other side looks. What a member sees follows from the permission set
// of the project or of a single deliverable.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kScreen = ScreenName::LWDeliverable;
// Taken from the screen script, so the tests follow its value for "the last option" instead of
// repeating it.
constexpr std::int32_t kLast = LWDeliverableScreenScript::LastOption;
constexpr const char* kCreateOption = "+ New Deliverable";

// Call MakeProject before SignIn and OpenAt, and Flush after a change to a row. The project and
// deliverables held here belong to the writer; use AppProject or CurrentDeliverable for the app's
// rows.
class DeliverableScreen : public ScreenTest {
 protected:
  DeliverableScreen() {
    ana = NewMember("ana@example.org");
    bo = NewMember("bo@example.org");
    viewOnly = InsertSet(F::View);
    editAdd = InsertSet(F::View | F::Edit | F::Add);
    closed = InsertSet(F::None);
  }

  // Waits for the insert, so the set is stored before a project or deliverable is made to refer to
  // it. The flags apply to everyone, and Ana still has full rights on her project as its owner.
  std::shared_ptr<DbPermissionsMaster> InsertSet(F everyone) {
    auto set = Client::DbRow::Create<DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  // Ana's project, governed by `set`, with Plan, Build and Ship (Plan has a task and an item).
  void MakeProject(const std::shared_ptr<DbPermissionsMaster>& set) {
    // The project is inserted before its children are added, and each child is awaited in turn, so
    // Plan, Build and Ship keep this order and get the numbers 1, 2 and 3.
    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(ana.role->MemberRoleID());
    project->SetName("Harbour");
    Client::PermissionUtils::SetPermissions(*project, *set);
    Client::ServiceTesting::Wait(writer.Insert(project));
    for (const char* name : {"Plan", "Build", "Ship"}) {
      auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
      deliverable->SetName(name);
      Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
      // Appends and does not clear, so a test that makes a second project has to empty the list
      // first or its indexes still point to the old rows.
      deliverables.push_back(deliverable);
    }
    auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
    task->SetName(std::string("Survey"));
    Client::ServiceTesting::Wait(deliverables[0]->ProjectTasksList()->Add(task));
    task->ActionItemsList()->Add(Client::Tables::ActionItem(0, "Walk the site", false));
    Flush();
    // The app did not make these rows itself, so its project cache is refreshed once the writer
    // has finished.
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());
  }
  // Waits for both clients and expects nothing left over from either, so a read or a new screen
  // afterwards meets the finished state whichever side made the change.
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  // Fetches the app's own object for the same row; the screen works on this one and not on the
  // writer's.
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  // Without a position the argument is left out altogether, which is a case of its own for the
  // screen. A failed assertion leaves only this helper, and the test goes on.
  void OpenAt(std::optional<std::int32_t> position) {
    std::vector<Data::Arg> args{Data::Arg(AppProject())};
    if (position) args.emplace_back(*position);
    Open(kScreen, std::move(args));
    ASSERT_EQ(Shown(), kScreen);
  }
  std::shared_ptr<LWDeliverableScreenScript> Screen() {
    return Platform::SceneManager::FindComponent<LWDeliverableScreenScript>();
  }
  std::vector<std::string> Options() {
    std::vector<std::string> texts;
    for (const auto& option : Screen()->deliverableDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  std::string ShownName() {
    const auto shown = Screen()->CurrentDeliverable();
    return shown ? shown->Name().value_or("") : "<none>";
  }
  bool Active(const std::string& name) { return Visible(kScreen, name); }
  std::string Label(const std::shared_ptr<UI::CellButtonScript>& cell) { return cell->TextComponent()->GetText(); }
  std::vector<std::string> TaskRows() {
    std::vector<std::string> names;
    for (const auto& row : Screen()->tasksDisplay->Rows())
      names.push_back(std::dynamic_pointer_cast<UI::LW::DeliverableTaskItemScript>(row)->nameText->GetText());
    return names;
  }
  // Walks the opened screens from the newest back, so the latest opening of a screen is the one
  // returned.
  std::optional<OpenedScreen> LastOpened(ScreenName screen) {
    for (auto it = Opened().rbegin(); it != Opened().rend(); ++it)
      if (it->screen == screen) return *it;
    return std::nullopt;
  }
  // The next picks of the date picker: a date, or none for a cancel.
  void AnswerPicks(std::vector<std::optional<DateTime>> answers) {
    // Stands in for the platform's date picker. Each call takes the next answer, counted by picks,
    // so set picks to 0 before using this again; a call beyond the answers throws through at().
    services.javaBridge->OnCall("showPicker", [this, answers = std::move(answers)](const Platform::JavaCall& call) {
      const auto& answer = answers.at(picks++);
      // The picker replies in Unix seconds at offset zero: 5 January 2027 becomes 1799107200. A
      // cancel sends its own message with an empty text instead of a time.
      const auto unix = answer ? Platform::DateTimeOffset(*answer, Platform::TimeSpan::Zero()).ToUnixTimeSeconds() : 0;
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)), answer ? "ItemPicked" : "PickerCanceled",
                                      answer ? std::to_string(unix) : "");
    });
  }
  // The project and its deliverables as a second client reads them.
  struct Stored {
    std::shared_ptr<DbProjectMaster> project;
    std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;
    int items = 0;  // the action items of every active task
  };
  // Uses a new client at each call, so nothing comes from rows already held in memory. Inactive
  // deliverables and tasks are left out, and items is counted one by one, independent of the
  // totals stored on the rows.
  Stored ReadBack() {
    Client::KelvoraClient reader(BaseUrl());
    Stored stored;
    stored.project = Client::ServiceTesting::Wait(reader.GetRow<DbProjectMaster>(project->RowID()));
    stored.deliverables = Client::ServiceTesting::Wait(stored.project->ProjectDeliverablesList()->TypedGetActive());
    for (const auto& deliverable : stored.deliverables)
      for (const auto& task : Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->TypedGetActive()))
        stored.items += task->ActionItemsList()->Count();
    return stored;
  }

  // Pins the time zone to UTC, so the dates in these tests do not depend on the machine's zone.
  Platform::Testing::ZonePin pin_{"UTC0"};
  Member ana, bo;
  std::shared_ptr<DbPermissionsMaster> viewOnly, editAdd, closed;
  std::shared_ptr<DbProjectMaster> project;                          // the writer's
  std::vector<std::shared_ptr<DbProjectDeliverables>> deliverables;  // the writer's
  std::size_t picks = 0;
};

// A member who may not view Build: it is left out, positions still pick their own deliverable.
TEST_F(DeliverableScreen, OptionsListViewableActiveDeliverablesAndPositionsPickTheirOption) {
  MakeProject(viewOnly);
  // Closed on the deliverable itself, which overrides what the project's set would let Bo see.
  Client::PermissionUtils::SetPermissions(*deliverables[1], *closed);
  auto old = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
  old->SetName("Old");
  Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(old));
  // Old is added as active and then switched off, so it is missing because of its status, while
  // Build is missing because of its rights.
  old->SetStatus(S::Inactive);
  Flush();
  SignIn(bo.role);
  struct Case {
    std::optional<std::int32_t> position;
    const char* shown;
  };
  // A position counts in the project's list, not among the options: 2 means Ship, although it is
  // only the second option. Position 1 is Build, which Bo may not view, so the screen falls back
  // to the first option, Plan. Without the right to add, the last option is the last deliverable.
  for (const auto& [position, shown] : {Case{std::nullopt, "Plan"}, Case{2, "Ship"}, Case{kLast, "Ship"},
                                        Case{1, "Plan"}, Case{0, "Plan"}}) {
    SCOPED_TRACE(position.value_or(-1));
    OpenAt(position);
    // Ship keeps the number 3 with Build hidden, so the numbers do not reveal a new order but
    // leave a gap.
    EXPECT_THAT(Options(), ElementsAre("1. Plan", "3. Ship"));  // no create option without Add
    EXPECT_EQ(ShownName(), shown);
    EXPECT_FALSE(Screen()->isNew);
    EXPECT_TRUE(Active("existing"));
  }
}

TEST_F(DeliverableScreen, ProjectManagerOpensTheDeliverableAndBackKeepsItAfterAddTask) {
  MakeProject(viewOnly);
  Client::PermissionUtils::SetPermissions(*deliverables[1], *closed);
  Flush();
  SignIn(bo.role);
  const auto ship = Run(database->Client()->GetRow<DbProjectDeliverables>(deliverables[2]->RowID()));
  const auto appProject = AppProject();
  // A row fetched by its key has no parent. The test therefore looks for the same id in the
  // project's list and opens the screen with the row found there.
  ASSERT_EQ(ship->DbParent(), nullptr);
  const auto listed = Run(appProject->ProjectDeliverablesList()->TypedGetActive());
  std::shared_ptr<DbProjectDeliverables> live;
  for (const auto& deliverable : listed)
    if (deliverable->RowID() == ship->RowID()) live = deliverable;
  ASSERT_TRUE(live);
  Run(AppManager::Projects()->LoadScreen(live));
  Idle();
  ASSERT_EQ(Shown(), kScreen);
  EXPECT_EQ(ShownName(), "Ship");
  // The dropdown holds Plan at 0 and Ship at 1, while Ship's place in the project is 2; the two
  // ways of counting must not be mixed.
  EXPECT_EQ(Screen()->deliverableDropdown->Value(), 1);

  // Forward to the task screen on the same deliverable, then back to the same option.
  Screen()->tasksCountCell->addButton->OnClick().Raise();
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWTask);
  const auto task = Platform::SceneManager::FindComponent<Screens::LW::LWTaskScreenScript>();
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Project()->RowID(), project->RowID());
  ASSERT_TRUE(task->CurrentDeliverable());
  EXPECT_EQ(task->CurrentDeliverable()->Name(), "Ship");
  // The add button asks the task screen for its last option and passes the deliverable along with
  // the project.
  EXPECT_EQ(task->ShownTaskPosition(), kLast);
  Run(app()->GoBack());
  Idle();
  // Back must return to Ship, not to the first option, even though the screen was left for another
  // one in between.
  ASSERT_EQ(Shown(), kScreen);
  EXPECT_EQ(ShownName(), "Ship");
}

TEST_F(DeliverableScreen, LastOptionOpensTheNewFormWithAddAndTheLastDeliverableWithout) {
  struct Case {
    bool owner;  // ana: every right; bo: view only
    bool isNew;
  };
  MakeProject(viewOnly);
  // The same position gives two results: Bo has no right to add and gets Ship, while Ana gets the
  // form for a new deliverable.
  for (const auto& [owner, isNew] : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(owner);
    SignIn(owner ? ana.role : bo.role);
    OpenAt(kLast);
    const auto screen = Screen();
    EXPECT_EQ(screen->isNew, isNew);
    if (!isNew) {
      EXPECT_EQ(ShownName(), "Ship");
      EXPECT_FALSE(screen->detailsBar->Open());
      EXPECT_TRUE(Active("existing"));
      continue;
    }
    EXPECT_EQ(Options().back(), kCreateOption);
    EXPECT_TRUE(screen->detailsBar->Open());
    // The details are held open while a new deliverable is entered, as the name field is in them.
    EXPECT_FALSE(screen->detailsBar->Interactable());
    EXPECT_FALSE(Active("existing"));
    EXPECT_FALSE(Active("form/createButton"));
    Type(kScreen, "form/nameField", "Launch");
    Idle();
    EXPECT_TRUE(Active("form/createButton"));
    // An empty text is handled like no name at all, so the create button disappears again.
    screen->nameField->SetText("");  // cleared: not a name
    Idle();
    EXPECT_FALSE(Active("form/createButton"));

    // On a stored deliverable the create button stays hidden whatever the name.
    screen->deliverableDropdown->SetValue(0);
    Idle();
    EXPECT_EQ(ShownName(), "Plan");
    Type(kScreen, "form/nameField", "Plan B");
    Idle();
    // Type renames the stored Plan here, which disturbs nothing since this is the last round of
    // the loop.
    EXPECT_FALSE(Active("form/createButton"));
  }
}

TEST_F(DeliverableScreen, NothingListedAndNoAddShowsAnEmptyReadOnlyScreen) {
  MakeProject(viewOnly);
  // The project stays viewable while its deliverables are all closed, so the screen opens but has
  // nothing to list.
  for (const auto& deliverable : deliverables) Client::PermissionUtils::SetPermissions(*deliverable, *closed);
  Flush();
  SignIn(bo.role);
  // The hardest position for an empty list: there is no last deliverable, and without the right to
  // add there is no new form to fall back on.
  OpenAt(kLast);
  EXPECT_TRUE(Options().empty());
  EXPECT_FALSE(Screen()->isNew);
  EXPECT_EQ(Screen()->CurrentDeliverable(), nullptr);
  EXPECT_FALSE(Active("existing"));
  EXPECT_FALSE(Active("form/createButton"));
  EXPECT_FALSE(Screen()->nameField->Interactable());
}

TEST_F(DeliverableScreen, DatePicksMoveTheOtherDateOnlyWhenItIsSetAndCrossed) {
  // Given in UTC, as the picker's answers are read at offset zero; otherwise the comparison could
  // be off by a day.
  const DateTime d5(2027, 1, 5, DateTimeKind::Utc), d10(2027, 1, 10, DateTimeKind::Utc),
      d20(2027, 1, 20, DateTimeKind::Utc);
  struct Case {
    const char* name;
    std::optional<DateTime> start, due;
    const char* cell;
    std::optional<DateTime> pick;  // none: cancelled
    std::optional<DateTime> startAfter, dueAfter;
  };
  MakeProject(viewOnly);
  SignIn(ana.role);
  // A pick moves the other date just far enough to keep start no later than due. With start 5 and
  // due 10, picking 20 as start moves due to 20; with start 10 and due 20, picking 5 as due moves
  // start to 5. An unset date stays unset.
  for (const auto& c : std::vector<Case>{
           {"start after due moves due", d5, d10, "targetStartCell", d20, d20, d20},
           {"due before start moves start", d10, d20, "dueCell", d5, d5, d5},
           {"start before due moves nothing", d5, d20, "targetStartCell", d10, d10, d20},
           {"no due: nothing moves", std::nullopt, std::nullopt, "targetStartCell", d20, d20, std::nullopt},
           {"no start: nothing moves", std::nullopt, std::nullopt, "dueCell", d5, std::nullopt, d5},
           {"cancel changes nothing", d5, d10, "dueCell", std::nullopt, d5, d10},
       }) {
    SCOPED_TRACE(c.name);
    // Opened a first time only to reach the app's row. The dates are then set on it and the second
    // opening shows them; since both are set in each case, nothing carries over from the case
    // before.
    OpenAt(0);
    const auto plan = Screen()->CurrentDeliverable();  // the app's row, as another screen left it
    plan->SetTargetStartDate(c.start);
    plan->SetTargetDueDate(c.due);
    Flush();
    OpenAt(0);  // shown with those dates
    picks = 0;
    AnswerPicks({c.pick});
    driver.Click(Path(kScreen, std::string("form/") + c.cell));
    Idle();
    // Exactly one picker call, so moving the other date does not open a second picker.
    EXPECT_EQ(picks, 1U);
    const auto shown = Screen()->CurrentDeliverable();
    EXPECT_EQ(shown->TargetStartDate(), c.startAfter);
    EXPECT_EQ(shown->TargetDueDate(), c.dueAfter);
    const auto other = std::string(c.cell) == "dueCell" ? Screen()->targetStartCell : Screen()->dueCell;
    const auto otherDate = std::string(c.cell) == "dueCell" ? c.startAfter : c.dueAfter;
    // A label with "--" stands for an unset date, so the cell of the date that was not picked must
    // have it exactly when no date is expected there.
    EXPECT_EQ(Label(other).find("--") == std::string::npos, otherDate.has_value()) << Label(other);
    Flush();
    const auto stored = ReadBack().deliverables.at(0);
    EXPECT_EQ(stored->TargetStartDate(), c.startAfter);
    EXPECT_EQ(stored->TargetDueDate(), c.dueAfter);
  }
}

TEST_F(DeliverableScreen, CreatingListsTheNewDeliverableBeforeTheCreateOptionAndCountsItsItemOnce) {
  for (const bool deactivateFirst : {false, true}) {
    SCOPED_TRACE(deactivateFirst);
    // MakeProject appends, so without this deliverables[1] would be the Build of the first round's
    // project in the second round.
    deliverables.clear();
    MakeProject(viewOnly);
    if (deactivateFirst) {
      // Switching Build off closes the gap in the numbers: Ship becomes 2 and the new one 3. This
      // differs from a deliverable hidden by rights, which keeps its number.
      deliverables[1]->SetStatus(S::Inactive);
      Flush();
    }
    SignIn(ana.role);
    // Read before creating, so the checks below compare growth and also hold in the round with one
    // deliverable fewer.
    const auto before = ReadBack();
    OpenAt(kLast);
    ASSERT_TRUE(Screen()->isNew);
    Type(kScreen, "form/nameField", "Launch");
    Idle();
    driver.Click(Path(kScreen, "form/createButton"));
    Idle();

    const auto screen = Screen();
    EXPECT_FALSE(screen->isNew);
    ASSERT_EQ(ShownName(), "Launch");
    const auto created = screen->CurrentDeliverable();
    std::vector<std::string> expected =
        deactivateFirst ? std::vector<std::string>{"1. Plan", "2. Ship"} : std::vector<std::string>{"1. Plan", "2. Build", "3. Ship"};
    expected.push_back(Extensions::GetNumberedName(*created));
    expected.push_back(kCreateOption);
    EXPECT_THAT(Options(), ElementsAreArray(expected));
    // Checks the number as plain text too, since the expected entry above comes from the same
    // helper the app has at hand.
    EXPECT_EQ(expected[expected.size() - 2], deactivateFirst ? "3. Launch" : "4. Launch");
    // The new deliverable is selected just before the create option: index 3 of five options, or 2
    // of four when Build is off.
    EXPECT_EQ(screen->deliverableDropdown->Value(), static_cast<int>(expected.size()) - 2);
    EXPECT_TRUE(Active("existing"));
    // A new deliverable comes with a first task, whose single action item is what the totals below
    // must include.
    EXPECT_THAT(TaskRows(), ElementsAre(::testing::HasSubstr("Create Tasks")));

    Flush();
    const auto after = ReadBack();
    ASSERT_EQ(after.deliverables.size(), before.deliverables.size() + 1);
    const auto stored = after.deliverables.back();
    EXPECT_EQ(stored->RowID(), created->RowID());
    EXPECT_EQ(stored->Num(), created->Num());
    // The project keeps its order as a list of Num values, so the new one must be added there as
    // well as to the deliverables.
    EXPECT_EQ(after.project->ProjectDeliverablesOrderList()->Snapshot().back(), created->Num());
    EXPECT_EQ(stored->ActionItemTotalQty(), 1);
    EXPECT_EQ(after.project->ActionItemTotalQty(), before.project->ActionItemTotalQty() + 1);
    // Comparing with the items actually counted catches an item added twice to the total: Plan's
    // one and the new one make 2.
    EXPECT_EQ(after.project->ActionItemTotalQty(), after.items);
  }
}

TEST_F(DeliverableScreen, AFailedInsertLeavesBothTotalsAsBefore) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  const auto before = ReadBack();
  OpenAt(kLast);
  Type(kScreen, "form/nameField", "Unstorable");
  Idle();
  // Makes the database refuse this one name, so the insert fails while other rows can still be
  // written.
  Sql("ALTER TABLE \"pd\" ADD CONSTRAINT \"refuse_unstorable\" CHECK (\"name\" IS DISTINCT FROM 'Unstorable')");
  // Create is awaited directly instead of tapped, so that its exception reaches the test.
  EXPECT_ANY_THROW(Run(Screen()->Create()));
  Idle();
  // Removed before the checks; the expectation above does not end the test when it fails, so this
  // line still runs.
  Sql("ALTER TABLE \"pd\" DROP CONSTRAINT \"refuse_unstorable\"");
  EXPECT_THAT(Options(), ElementsAre("1. Plan", "2. Build", "3. Ship", kCreateOption));
  // The screen stays on the new form after the failure, without an option for the deliverable that
  // was not stored.
  EXPECT_TRUE(Screen()->isNew);
  (void)Run(database->Client()->WaitUntilFinished());
  const auto after = ReadBack();
  EXPECT_EQ(after.deliverables.size(), before.deliverables.size());
  EXPECT_EQ(after.project->ActionItemTotalQty(), before.project->ActionItemTotalQty());
  // The app's own row is checked besides the stored one, as a total raised in memory before the
  // insert has to be taken back there too.
  EXPECT_EQ(AppProject()->ActionItemTotalQty(), before.project->ActionItemTotalQty());
}

TEST_F(DeliverableScreen, RenamingChangesOnlyTheSelectedOptionAndTheStoredName) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  OpenAt(1);
  Type(kScreen, "form/nameField", "Forge");
  Idle();
  // The renamed option shows the bare name without its number, and the others keep their texts.
  EXPECT_THAT(Options(), ElementsAre("1. Plan", "Forge", "3. Ship", kCreateOption));
  Flush();
  EXPECT_EQ(ReadBack().deliverables.at(1)->Name(), "Forge");
}

TEST_F(DeliverableScreen, CellsShowCountsProgressAndHelpWithoutTasks) {
  MakeProject(viewOnly);
  SignIn(ana.role);
  OpenAt(0);  // Plan: one task, one open item
  auto screen = Screen();
  EXPECT_EQ(Label(screen->tasksCountCell), "Tasks: 1");
  // Plan has one action item and it is open, so this is a true zero, unlike the text shown below
  // when there are no items at all.
  EXPECT_EQ(Label(screen->percentCompleteCell), "Done: 0");
  EXPECT_THAT(TaskRows(), ElementsAre(::testing::HasSubstr("Survey")));
  EXPECT_EQ(Screen()->CurrentDisplay(), screen->tasksDisplay->Owner()->Parent());

  OpenAt(2);  // Ship: no tasks
  screen = Screen();
  EXPECT_EQ(Label(screen->tasksCountCell), "Tasks: 0");
  // Without tasks there is nothing to show on a tap, so the cell offers help instead.
  EXPECT_EQ(screen->tasksCountCell->CurrentAction(), UI::CellButtonScript::ClickKind::Help);
  EXPECT_EQ(Label(screen->percentCompleteCell), "Done: no action items");
  EXPECT_TRUE(TaskRows().empty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
