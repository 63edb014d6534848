// The add rows with suggestions on the project world: the task row of a member's profile (its
// suggestions, the picking popup, the writes of a pick) and the member row of the task screen
// (its suggestions, the member search of the no-match entry, the writes of a pick).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/AddRowTemplates.h"
#include "Kelvora.App/UI/LW/TaskListTemplates.h"
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Platform/Engine/UI/Button.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using UI::LW::AddMemberRowScript;
using UI::LW::AddTaskRowScript;
using UI::Popups::PopupDeliverableItemScript;
using UI::Popups::PopupTaskItemScript;
using UI::Popups::TaskPopupScript;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Initialised at namespace scope, so Register() runs while the test binary starts, before a test
// body can need the service. The pointer itself is not read again, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// OpenWithField pastes these two texts into a JSON string inside a quoted SQL literal, so a single
// or double quote in them would break the statement.
constexpr const char* kNoTask = "No such task: pick one";
constexpr const char* kNoMember = "Nobody by that name: search";

// Works with two views of the same data: the writer's rows (project, deliverables, member roles),
// which set up the world, and the signed-in app client's rows, which the widgets use. Setup is
// written and flushed first; the derived Row() then signs in and loads the screen, so the app
// client starts from the finished world.
class AddRows : public ProjectWorldTest {
 protected:
  // The project gives everyone View and Add; "Plan 2" keeps View only under a set of its own.
  // "Ship" has tasks up to "12. Ship 12"; a fourth deliverable "Empty" has none.
  AddRows() {
    adder = InsertSet(F::View | F::Add);
    Client::PermissionUtils::SetPermissions(*project, *adder);
    // Starts at 3 because the world already has "Ship 1" and "Ship 2". The two-digit numbers
    // matter to the suggestion tests: "12. Ship 12" also contains "2. Ship", and "1" is found in
    // 10, 11 and 12.
    for (int i = 3; i <= 12; ++i) {
      auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
      task->SetName("Ship " + std::to_string(i));
      // Waiting for one add before starting the next keeps the tasks in the order of their names,
      // so the seventh shows as "7. Ship 7".
      Client::ServiceTesting::Wait(deliverables[2]->ProjectTasksList()->Add(task));
    }
    auto empty = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    empty->SetName("Empty");
    // Added last, so it shows as "4. Empty" behind the three deliverables of the world.
    Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(empty));
    // WriterTask(0, 1) is "2. Plan 2". Its own set takes the place of the project's, so the Add
    // given to the whole project does not reach this task.
    Client::PermissionUtils::SetPermissions(*WriterTask(0, 1), *open);
    Flush();
  }

  // The writer's task at position `task` of deliverable `deliverable`.
  std::shared_ptr<DbProjectTasks> WriterTask(int deliverable, int task) {
    auto tasks = Client::ServiceTesting::Wait(
        deliverables[static_cast<std::size_t>(deliverable)]->ProjectTasksList()->TypedGetActive());
    // The index counts display positions from zero, so WriterTask(2, 1) is "2. Ship 2". Sorting
    // here keeps that true whatever order TypedGetActive returns; at() throws for a position past
    // the end.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const auto& a, const auto& b) { return a->DisplayPosition() < b->DisplayPosition(); });
    return tasks.at(static_cast<std::size_t>(task));
  }
  // The app client's live task of the writer's task.
  std::shared_ptr<DbProjectTasks> AppTask(const std::shared_ptr<DbProjectTasks>& of) {
    // The app client holds its own object for the row, so the match goes by RowID and not by
    // pointer. A miss is recorded as a non-fatal failure and gives null.
    for (const auto& d : Run(AppProject()->ProjectDeliverablesList()->TypedGetActive()))
      for (const auto& t : Run(d->ProjectTasksList()->TypedGetActive()))
        if (t->RowID() == of->RowID()) return t;
    ADD_FAILURE() << "no task " << of->RowID();
    return nullptr;
  }
  // The role holds the writer's task at position `task` of deliverable `deliverable`.
  void AssignWriter(const Member& who, int deliverable, int task) {
    // The qualified name is required: this overload hides the base's AssignWriter, and an
    // unqualified call with a task pointer would not compile.
    ProjectWorldTest::AssignWriter(who, WriterTask(deliverable, task), static_cast<std::size_t>(deliverable));
  }
  // Opens the screen whose catalogue holds the add row's field ("Add Task" or "Add Member",
  // at least two characters, with its no-match text).
  void OpenWithField(ScreenName screen, const std::string& name, const std::string& noMatch) {
    // The order counts: the field's row has to exist before the UPDATE can change it, and the
    // caches have to be refreshed before LoadScreen for the screen to get the new minimum and
    // no-match text.
    ScreenField(screen, name);
    // The rows are chosen by field name alone, so a field of the same name on another screen would
    // be changed as well.
    Sql("UPDATE \"fm2\" SET \"mincharacters\" = 2, \"jsonvalue\" = '{\"NoSuggestions\": \"" + noMatch +
        "\"}' WHERE \"name\" = '" + name + "'");
    Run(database->UpdateCaches());
    Run(app()->LoadScreen(screen, {}));
    Settle();
  }
  // The texts of the field's suggestion rows.
  static std::vector<std::string> Shown(const std::shared_ptr<UI::KVInputField>& field) {
    // Reads the labels in display order. The no-match entry is a suggestion row too, so a text
    // without a match gives one element and not an empty list.
    std::vector<std::string> texts;
    for (const auto& row : field->GetComponent<UI::InputSuggestionScript>()->Suggestions())
      texts.push_back(row->Text()->GetText());
    return texts;
  }
  static void TapSuggestion(const std::shared_ptr<UI::KVInputField>& field, std::size_t index) {
    // Raises the click event on the button itself instead of sending input through the driver;
    // at() throws if there is no such row.
    field->GetComponent<UI::InputSuggestionScript>()->Suggestions().at(index)->GetButton()->OnClick().Raise();
  }
  // The member-task rows of the role for the task, any status, as the service has them.
  std::vector<std::shared_ptr<DbMemberTasks>> MemberTasks(std::int64_t memberRoleID, std::int64_t taskID) {
    // A new client for this call reads what the service holds, not what the writer or the app has
    // in memory. Changes still waiting in those clients are not seen, so tests call Flush first.
    Client::KelvoraClient reader{BaseUrl()};
    const auto role = Client::ServiceTesting::Wait(reader.GetRow<DbMemberRoleMaster>(memberRoleID, false));
    std::vector<std::shared_ptr<DbMemberTasks>> rows;
    // GetAll and not TypedGetActive: an inactive leftover has to be counted, or a duplicate beside
    // it would go unnoticed.
    for (const auto& row : Client::ServiceTesting::Wait(role->MemberTasksList()->GetAll()))
      if (row->TaskID() == taskID) rows.push_back(row);
    return rows;
  }
  std::vector<std::int64_t> ServiceResponsible(std::int64_t taskID) {
    Client::KelvoraClient reader{BaseUrl()};
    return Client::ServiceTesting::Wait(reader.GetRow<DbProjectTasks>(taskID, false))->ResponsibleMRIDList()->Snapshot();
  }

  // The View and Add set of the project; AddMemberRow passes its ID on to the member cards.
  std::shared_ptr<DbPermissionsMaster> adder;
  // Raised by the callback that Row() hands to Initialize. Tests wait on it as the sign that a
  // pick has been carried out, and expect 0 where nothing may have been picked.
  int refreshes = 0;
};

class AddTaskRow : public AddRows {
 protected:
  // The member's profile as the member sees it; "2. Build 2" is already the member's.
  std::shared_ptr<AddTaskRowScript> Row() {
    // Positions count from zero, so (1, 1) is "2. Build 2". It is assigned and flushed before the
    // sign-in so that the member's client already sees the task as held.
    AssignWriter(member, 1, 1);
    Flush();
    SignInAs(member);
    OpenWithField(ScreenName::LWProjectMemberProfile, "Add Task", kNoTask);
    // The row gets the role from the app's side; member.role is the writer's object and would not
    // show what the app client changes.
    role = Run(members->GetRole(member.role->MemberRoleID()));
    auto row = UI::LW::BuildAddTaskRow(Canvas());
    // Gives the freshly built row a frame before it is initialised.
    driver.Step();
    Run(row->Initialize(role, AppProject(), [this] { ++refreshes; }));
    return row;
  }
  std::shared_ptr<TaskPopupScript> OpenedPopup() {
    // The popup opens some frames after the tap, so this polls for it. If it does not come within
    // kManyFrames the search below finds nothing and the caller gets null, which tests assert
    // against.
    driver.RunUntil([] { return Platform::SceneManager::FindComponent<TaskPopupScript>() != nullptr; }, kManyFrames);
    const auto popup = Platform::SceneManager::FindComponent<TaskPopupScript>();
    // Built once the list's template is hidden.
    if (popup) driver.RunUntil([&] { return !popup->deliverableDisplay->Owner()->ActiveSelf(); }, kManyFrames);
    Settle();
    return popup;
  }
  static std::vector<std::shared_ptr<PopupDeliverableItemScript>> Deliverables(const TaskPopupScript& popup) {
    std::vector<std::shared_ptr<PopupDeliverableItemScript>> rows;
    // Rows() hands out the general row type. The cast is unchecked and relies on this display
    // holding deliverable items.
    for (const auto& row : popup.deliverableDisplay->Rows())
      rows.push_back(std::static_pointer_cast<PopupDeliverableItemScript>(row));
    return rows;
  }
  static std::vector<std::shared_ptr<PopupTaskItemScript>> Tasks(const PopupDeliverableItemScript& deliverable) {
    std::vector<std::shared_ptr<PopupTaskItemScript>> rows;
    for (const auto& row : deliverable.tasksDisplay->Rows())
      rows.push_back(std::static_pointer_cast<PopupTaskItemScript>(row));
    return rows;
  }
  // The popup's task row named `name`.
  static std::shared_ptr<PopupTaskItemScript> TaskRow(const TaskPopupScript& popup, const std::string& name) {
    // Compares the shown label, number included, so callers ask for "2. Build 2" and not "Build
    // 2".
    for (const auto& deliverable : Deliverables(popup))
      for (const auto& task : Tasks(*deliverable))
        if (task->nameText->GetText() == name) return task;
    ADD_FAILURE() << "no task row " << name;
    return nullptr;
  }

  // The app client's role of the member, null until Row() has run.
  std::shared_ptr<DbMemberRoleMaster> role;
};

// Drives one field through a series of texts. A suggestion needs the text somewhere inside the
// numbered name, while validity needs the whole name; both ignore case and both leave out tasks
// that cannot be added.
TEST_F(AddTaskRow, SuggestionsNarrowWhileTheTextGrowsAndOnlyAnExactNameIsValid) {
  const auto row = Row();
  const auto field = row->Field();
  const auto path = field->Owner()->Path();
  // One entry sets the complete text, so the steps do not build on typed characters. Going from
  // "12" back to "1" checks that the list also widens again.
  struct Step {
    std::string text;  // the field's whole text after the step
    std::vector<std::string> shown;
  };
  // Plan 2 (View only) and Build 2 (held) never show.
  const std::vector<Step> steps{
      {"2.", {"2. Ship 2", "12. Ship 12"}},
      {"2. S", {"2. Ship 2", "12. Ship 12"}},
      {"2. Sh", {"2. Ship 2", "12. Ship 12"}},
      {"12", {"12. Ship 12"}},
      {"1", {"1. Plan 1", "1. Build 1", "1. Ship 1", "10. Ship 10", "11. Ship 11", "12. Ship 12"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    field->SetText(step.text);
    // The order is compared too: by deliverable, then by task position. "2. Sh" still finds "12.
    // Ship 12" because that name contains it from its second character on.
    EXPECT_THAT(Shown(field), testing::ElementsAreArray(step.shown));
  }
  // Validity: the exact name in another case selects its task; part of a name does not.
  field->SetText("2. s");
  // Part of the name was set just before, so the selection has to come from this change alone.
  field->SetText("2. ship 2");
  EXPECT_TRUE(field->IsValid());
  EXPECT_EQ(row->SelectedTask(), WriterTask(2, 1)->RowID());
  field->SetText("2. Ship");
  EXPECT_FALSE(field->IsValid());
  // -1 stands for no selection. It also shows that the task selected by the earlier full name is
  // dropped once the text stops matching.
  EXPECT_EQ(row->SelectedTask(), -1);
  field->SetText("2. Build 2");
  EXPECT_FALSE(field->IsValid()) << "held by the role";
  field->SetText("2. Plan 2");
  EXPECT_FALSE(field->IsValid()) << "no Add on it";
  // Empties the field so that the characters typed next do not follow the last name.
  field->SetText("");
  // A text matching nothing shows the row's no-match entry.
  driver.TypeText(path, "zz");
  EXPECT_THAT(Shown(field), ElementsAre(kNoTask));
  // Valid texts came and went without an end of edit, so nothing was picked.
  EXPECT_EQ(refreshes, 0);
}

TEST_F(AddTaskRow, ThePopupListsEveryTaskButOnlyTasksFreeToAddCanBeTapped) {
  auto dated = deliverables[1];
  dated->SetTargetStartDate(Platform::DateTime(2026, 3, 4, 0, 0, 0, Platform::DateTimeKind::Utc));
  // Flushed before Row() signs in, so that the member's client loads the start date with the
  // deliverable.
  Flush();
  const auto row = Row();
  driver.TypeText(row->Field()->Owner()->Path(), "zz");
  // Index 0 is safe to name as the no-match entry because "zz" occurs in no task name and leaves
  // it as the sole row.
  TapSuggestion(row->Field(), 0);  // the no-match entry opens the popup
  const auto popup = OpenedPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Title(), "Assign Task");

  const auto rows = Deliverables(*popup);
  // Fatal on a mismatch, since the checks below index rows 0 to 3.
  ASSERT_EQ(rows.size(), 4U);
  std::vector<std::string> names;
  for (const auto& deliverable : rows) names.push_back(deliverable->nameText->GetText());
  EXPECT_THAT(names, ElementsAre("1. Plan", "2. Build", "3. Ship", "4. Empty"));
  EXPECT_EQ(rows[0]->targetStartText->GetText(), "--");
  EXPECT_EQ(rows[1]->targetStartText->GetText(),
            Extensions::ToShortDateString(Platform::DateTime(2026, 3, 4, 0, 0, 0, Platform::DateTimeKind::Utc)));
  EXPECT_EQ(rows[1]->statusText->GetText(), "Active");
  // Two tasks of the world plus the ten from the constructor: the popup lists them all and leaves
  // the choice to the button state.
  EXPECT_EQ(Tasks(*rows[2]).size(), 12U);
  EXPECT_THAT(Tasks(*rows[3]), IsEmpty()) << "a deliverable without active tasks";
  EXPECT_FALSE(rows[3]->tasksDisplay->Owner()->ActiveSelf());

  // Two reasons block a tap, and they look different: a held task is italic with its marker, a
  // task without Add is merely not interactable.
  struct Case {
    const char* name;
    bool tappable, italic, marker;
  };
  for (const auto& c : std::vector<Case>{{"1. Build 1", true, false, false},
                                         {"2. Build 2", false, true, true},    // the role holds it
                                         {"2. Plan 2", false, false, false}}) {  // View only
    SCOPED_TRACE(c.name);
    const auto task = TaskRow(*popup, c.name);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetComponent<Platform::Button>()->Interactable(), c.tappable);
    EXPECT_EQ(task->nameText->GetFontStyle(),
              c.italic ? Platform::FontStyle::Italic : Platform::FontStyle::Normal);
    // The italics come from the font style, so the label stays the plain name and TaskRow can find
    // it by equality.
    EXPECT_EQ(task->nameText->GetText(), c.name) << "no tags around the name";
    EXPECT_EQ(task->assignedObj->ActiveSelf(), c.marker);
    EXPECT_EQ(task->targetStartText->GetText(), "--");
  }
  // Taps on the rows that may not be picked change nothing.
  EXPECT_FALSE(TaskRow(*popup, "2. Build 2")->GetComponent<Platform::Button>()->Click());
  EXPECT_FALSE(TaskRow(*popup, "2. Plan 2")->GetComponent<Platform::Button>()->Click());
  // A frame for a wrongly accepted tap to close the popup before its existence is checked.
  driver.Step();
  EXPECT_TRUE(popup->Exists());

  // Back closes it with none: nothing is sent.
  std::vector<std::shared_ptr<DbProjectTasks>> closed;
  // Subscribed before going back, or the close could be missed. The token is kept in a variable so
  // that the subscription lasts through the wait.
  auto token = popup->OnClose().Subscribe([&](const TaskPopupScript::TaskPtr& task) { closed.push_back(task); });
  // OnGoBack returns false even though the popup closes; the close itself is reported through
  // OnClose, possibly frames later.
  EXPECT_FALSE(popup->OnGoBack());
  driver.RunUntil([&] { return !closed.empty(); }, kManyFrames);
  Settle();
  // Exactly one report, carrying null: that is how a close without a pick differs from a pick.
  ASSERT_EQ(closed.size(), 1U);
  EXPECT_EQ(closed[0], nullptr);
  EXPECT_EQ(refreshes, 0);
  Flush();
  // "1. Build 1" was free to add, so an accidental write would show here.
  EXPECT_THAT(ServiceResponsible(WriterTask(1, 0)->RowID()), IsEmpty());
}

// Makes two picks by different routes, checks the app's live rows after the first, and reads both
// results back from the service at the end. "1. Build 1" starts without a member-task row and "1.
// Ship 1" with an inactive one, so creating and reusing are both covered.
TEST_F(AddTaskRow, PickingFromThePopupOrByNameMakesTheRoleResponsible) {
  // An inactive member-task row of the member for "1. Ship 1": the typed pick reactivates it.
  const auto ship1 = WriterTask(2, 0);
  auto stale = Client::DbRow::Create<DbMemberTasks>(S::Inactive);
  stale->SetProjectID(project->RowID());
  stale->SetDeliverableID(deliverables[2]->RowID());
  stale->SetTaskID(ship1->RowID());
  // Waits for the add to finish, because the last check compares the RowID of this row with the
  // one found on the service.
  Client::ServiceTesting::Wait(member.role->MemberTasksList()->Add(stale));
  Flush();
  const auto row = Row();
  const auto field = row->Field();

  // From the popup.
  row->PickTask();
  const auto popup = OpenedPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(TaskRow(*popup, "1. Build 1")->GetComponent<Platform::Button>()->Click());
  // The callback comes after the pick is handled, so the count and not the closing popup is
  // awaited.
  driver.RunUntil([&] { return refreshes == 1; }, kManyFrames);
  Settle();
  EXPECT_FALSE(popup->Exists());
  const auto build1 = WriterTask(1, 0);
  // Read from the app client before Flush: the pick has to be visible locally without a round trip
  // by the test.
  EXPECT_THAT(AppTask(build1)->ResponsibleMRIDList()->Snapshot(), ElementsAre(member.role->MemberRoleID()));

  // By name, in another case; the row then suggests it no more.
  driver.TypeText(field->Owner()->Path(), "1. ship 1");
  // "11. Ship 11" contains "1. Ship 1", so two rows show. Ending the edit still picks "1. Ship 1",
  // whose full name equals the text.
  EXPECT_THAT(Shown(field), ElementsAre("1. Ship 1", "11. Ship 11"));
  driver.EndEdit(field->Owner()->Path());
  driver.RunUntil([&] { return refreshes == 2; }, kManyFrames);
  Settle();
  EXPECT_EQ(field->Text(), "");
  driver.TypeText(field->Owner()->Path(), "1. ");
  // "1. Build 1" and "1. Ship 1" are both held by now, which leaves Plan 1 and, through its second
  // digit, "11. Ship 11".
  EXPECT_THAT(Shown(field), ElementsAre("1. Plan 1", "11. Ship 11"));

  Flush();
  for (const auto& task : {build1, ship1}) {
    SCOPED_TRACE(task->Name().value_or(""));
    EXPECT_THAT(ServiceResponsible(task->RowID()), ElementsAre(member.role->MemberRoleID()));
    const auto rows = MemberTasks(member.role->MemberRoleID(), task->RowID());
    ASSERT_EQ(rows.size(), 1U) << "one member-task row, the inactive one reused";
    EXPECT_TRUE(rows[0]->IsActive());
    EXPECT_EQ(rows[0]->ProjectID(), project->RowID());
  }
  // The same RowID proves that the inactive row was switched on, not replaced by a new one.
  EXPECT_EQ(MemberTasks(member.role->MemberRoleID(), ship1->RowID())[0]->RowID(), stale->RowID());
}

// The base constructor has run by the time this one starts, so the project's sets and tasks exist
// before the members are added.
class AddMemberRow : public AddRows {
 protected:
  // Project members: the member "Mia Lopez" (responsible for Plan 1), two of the name "Ana
  // Lopez", and the organisation role "Harbour Works"; the owner looks at Plan 1's task screen.
  AddMemberRow() {
    SeedMemberCards(adder->RowID());
    Rename(member, "Mia", "Lopez");
    firstAna = NewMember("ana@example.org");
    secondAna = NewMember("ana2@example.org");
    Rename(firstAna, "Ana", "Lopez");
    Rename(secondAna, "Ana", "Lopez");
    // The vector type is spelled out because two string literals in braces can also be read as the
    // iterator pair of a single std::string.
    organisation = NewMember(std::vector<std::string>{"boss@example.org", "works@example.org"});
    organisationRole = organisation.roles[1];
    organisationRole->SetOrgName("Harbour Works");
    // The member is not in the loop because the world's project already has that role. The three
    // join behind it, which gives the order Mia, Ana, Ana in the suggestions.
    for (const auto& role : {firstAna.role, secondAna.role, organisationRole}) {
      auto joined = Client::DbRow::Create<DbProjectMembers>(S::Active);
      joined->SetMemberRoleID(role->MemberRoleID());
      Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
    }
    // (0, 0) is "1. Plan 1", the task that Row() makes current, so Mia starts out as someone to
    // leave out.
    AssignWriter(member, 0, 0);
    Flush();
  }
  // Changes the writer's role in memory; the constructor's Flush sends it.
  static void Rename(const Member& who, const std::string& first, const std::string& last) {
    who.role->SetFirstName(first);
    who.role->SetLastName(last);
  }
  std::shared_ptr<AddMemberRowScript> Row() {
    SignInAs(owner);
    OpenWithField(ScreenName::LWTask, "Add Member", kNoMember);
    // Looked up after the sign-in and taken from the app client, so tests see on this object what
    // the row writes.
    task = AppTask(WriterTask(0, 0));
    auto row = UI::LW::BuildAddMemberRow(Canvas());
    driver.Step();
    Run(row->Initialize(AppProject(), [this] { ++refreshes; }));
    // The current task decides who is left out as already responsible. It is set apart from
    // Initialize, so a test can switch it on the same row.
    row->SetCurrentTask(task);
    return row;
  }

  Member firstAna, secondAna, organisation;
  std::shared_ptr<DbMemberRoleMaster> organisationRole;
  // The app client's "1. Plan 1", null until Row() has run.
  std::shared_ptr<DbProjectTasks> task;
};

TEST_F(AddMemberRow, SuggestionsLeaveOutResponsibleMembersAndEqualNamesResolveToTheFirst) {
  const auto row = Row();
  const auto field = row->Field();
  const auto path = field->Owner()->Path();
  // "LOP" matches inside the surname in any case; Harbour Works does not contain it.
  driver.TypeText(path, "LOP");
  EXPECT_THAT(Shown(field), ElementsAre("Ana Lopez", "Ana Lopez")) << "Mia is responsible already";
  field->SetText("mia lopez");
  EXPECT_FALSE(field->IsValid());
  EXPECT_THAT(Shown(field), ElementsAre(kNoMember)) << "a responsible member's exact name matches nobody";
  field->SetText("ana lopez");
  EXPECT_TRUE(field->IsValid());
  ASSERT_EQ(row->SuggestedMembers().size(), 2U);
  // Both Anas equal the text, and the tie goes to the one suggested first.
  EXPECT_EQ(row->SelectedMember(), row->SuggestedMembers()[0]);
  field->SetText("Ana Lo");
  EXPECT_FALSE(field->IsValid());
  field->SetText("works");
  EXPECT_THAT(Shown(field), ElementsAre("Harbour Works")) << "an organisation under its organisation name";
  // Switching the task takes effect at the next change.
  row->SetCurrentTask(AppTask(WriterTask(0, 1)));
  // Plan 2 has nobody responsible, so Mia is back, in front because she joined the project first.
  field->SetText("lopez");
  EXPECT_THAT(Shown(field), ElementsAre("Mia Lopez", "Ana Lopez", "Ana Lopez"));
}

TEST_F(AddMemberRow, TheNoMatchEntryOpensTheMemberSearchWithTheText) {
  const auto row = Row();
  const auto path = row->Field()->Owner()->Path();
  driver.TypeText(path, "Zed");
  EXPECT_THAT(Shown(row->Field()), ElementsAre(kNoMember));
  TapSuggestion(row->Field(), 0);
  // Tests for an empty list before calling back(), which is undefined on an empty vector. The same
  // check follows the wait because the wait can also end by running out of frames.
  driver.RunUntil([&] { return !LWOpened().empty() && LWOpened().back().screen == ScreenName::LWMemberSearch; },
                  kManyFrames);
  Settle();
  ASSERT_FALSE(LWOpened().empty());
  const auto& opened = LWOpened().back();
  ASSERT_EQ(opened.screen, ScreenName::LWMemberSearch);
  // The search screen takes its arguments by position: the project, two left empty, then the typed
  // text.
  ASSERT_EQ(opened.args.Count(), 4);
  std::shared_ptr<DbProjectMaster> shown;
  ASSERT_TRUE(opened.args[0].TryGet(shown));
  EXPECT_EQ(shown->RowID(), project->RowID());
  EXPECT_TRUE(opened.args[1].IsEmpty());
  EXPECT_TRUE(opened.args[2].IsEmpty());
  std::string text;
  ASSERT_TRUE(opened.args[3].TryGet(text));
  // The text arrives as typed, capital letter included, although matching ignores case.
  EXPECT_EQ(text, "Zed");
  EXPECT_EQ(refreshes, 0);
}

TEST_F(AddMemberRow, AddingAMemberWritesTheTaskAndItsMemberTaskRow) {
  const auto row = Row();
  const auto path = row->Field()->Owner()->Path();
  // Lower case on purpose: ending the edit picks the member whose full name equals the text in any
  // case.
  driver.TypeText(path, "harbour works");
  driver.EndEdit(path);
  driver.RunUntil([&] { return refreshes == 1; }, kManyFrames);
  Settle();
  EXPECT_EQ(row->Field()->Text(), "");
  const auto id = organisationRole->MemberRoleID();
  // Mia is in the list as well, hence Contains; the exact order is checked on the service below.
  EXPECT_THAT(task->ResponsibleMRIDList()->Snapshot(), Contains(id));
  driver.TypeText(path, "works");
  EXPECT_THAT(Shown(row->Field()), ElementsAre(kNoMember)) << "suggested no more";

  Flush();
  // The new role goes behind the existing one, so Mia's place in the list is kept.
  EXPECT_THAT(ServiceResponsible(task->RowID()), ElementsAre(member.role->MemberRoleID(), id));
  const auto rows = MemberTasks(id, task->RowID());
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_TRUE(rows[0]->IsActive());
  EXPECT_EQ(rows[0]->DeliverableID(), deliverables[0]->RowID());
  Client::KelvoraClient reader{BaseUrl()};
  const auto deliverable = Client::ServiceTesting::Wait(reader.GetRow<DbProjectDeliverables>(deliverables[0]->RowID(), false));
  // Adding to the task also makes the role responsible on the deliverable that holds it.
  EXPECT_THAT(deliverable->ResponsibleMRIDList()->Snapshot(), Contains(id));
  // After the refresh the task's member list shows it.
  auto list = UI::LW::BuildTaskMemberList(Canvas());
  Run(list->Initialize(task, nullptr, [] {}));
  driver.Step();
  std::vector<std::int64_t> listed;
  // This loop variable hides the fixture's member for the length of the loop.
  for (const auto& member : list->Rows())
    listed.push_back(std::static_pointer_cast<UI::LW::TaskMemberItemScript>(member)->Item()->MemberRoleID());
  EXPECT_THAT(listed, Contains(id));
}

}  // namespace
}  // namespace Kelvora::App::Testing
