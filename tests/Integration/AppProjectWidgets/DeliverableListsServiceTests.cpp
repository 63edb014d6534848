// The deliverable lists on the project world: the completion cascade seen in the deliverable and
// task rows (a checklist tick, the post, an added item), the task rows' texts and the timed
// task's tint, drops that store the order (also past a row the viewer may not see), and the
// responsible-member and document lists of a deliverable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/LW/ActionItemTemplates.h"
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Graphic.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::ActionItem;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDocs;
using UI::LW::DeliverableItemScript;
using UI::LW::DeliverableTaskItemScript;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Its initialiser has to run before the tests do, which is why the result is held in a
// namespace-scope variable that nothing reads.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// Builds the list widgets against the signed-in app client and compares them with rows read back
// from the service. Setup goes through the writer's rows and is flushed before the sign-in.
// Afterwards a test acts on the app's rows or through the driver, flushes, and checks both the
// shown texts and the stored values.
class DeliverableLists : public WorkRowsTest {
 protected:
  // Fills an existing list again from its parent. TList is deduced from the list alone, so the
  // parent may be something that converts to ParentPtr.
  template <typename TList>
  void Rebuild(const std::shared_ptr<TList>& list, const typename TList::ParentPtr& parent) {
    list->ResetDisplay();
    // A frame between clearing and filling, so that old rows are gone before the new ones are
    // made.
    driver.Step();
    Run(list->Initialize(parent, nullptr, nullptr));
    driver.RunUntilIdle();
  }
  // Initialises a new list and hands it back, so that building and filling fit in one declaration.
  template <typename TList>
  std::shared_ptr<TList> Built(std::shared_ptr<TList> list, const typename TList::ParentPtr& parent) {
    Run(list->Initialize(parent, nullptr, nullptr));
    driver.RunUntilIdle();
    return list;
  }
  // Takes the base component so that deliverable and task lists can both be passed; the reorder
  // script sits on the same object as the list.
  static std::shared_ptr<Platform::ReorderableList> ReorderableOf(const std::shared_ptr<Platform::Component>& list) {
    return list->Owner()->GetComponent<UI::LW::ReorderableProjectItemScript>()->reorderableList;
  }
  // The tint is on the graphic that the row's button targets, not on the row script.
  static Platform::Color Tint(const std::shared_ptr<DeliverableTaskItemScript>& row) {
    return row->GetComponent<Platform::Button>()->TargetGraphic()->GetColor();
  }
  // The writer's order list of the project's deliverables, as the service holds it.
  std::vector<std::int32_t> StoredDeliverableOrder() {
    // The order list holds the deliverables' Num values, not their row IDs, so expectations are
    // written with Num() too.
    return Read<DbProjectMaster>(project->RowID())->ProjectDeliverablesOrderList()->Snapshot();
  }
};

// Follows one checklist item through tick, post, completion and reopening. Solo has a single task
// with a single item, so finishing that item is enough to complete both levels.
TEST_F(DeliverableLists, TheCascadeCompletesAndReopensTaskAndDeliverableAsTheirRowsShow) {
  auto solo = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
  solo->SetName("Solo");
  // Waits for the deliverable to be stored before a task is added under it.
  Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(solo));
  auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
  task->SetName("Only");
  Client::ServiceTesting::Wait(solo->ProjectTasksList()->Add(task));
  task->ActionItemsList()->Add(ActionItem(0, "Finish", false));
  // Has to come before StartActivity, whose second argument is the position in this vector: Solo
  // becomes number 3.
  deliverables.push_back(solo);
  (void)StartActivity(task, 3);
  Flush();
  SignInOnTaskScreen(owner);
  // Makes the app client take up the running activity; the gold tint of the task row below depends
  // on it.
  ASSERT_NE(Run(projects->UpdateCurrentActivity()), nullptr);

  const auto appProject = HeldProject();
  const auto deliverableRows = Built(UI::LW::BuildDeliverableList(Canvas()), appProject);
  // Solo was added last and so is the last row; the ID check confirms it before the later checks
  // rely on back().
  const auto appSolo = LiveRows(deliverableRows).back()->Item();
  ASSERT_EQ(appSolo->RowID(), solo->RowID());
  const auto taskRows = Built(UI::LW::BuildDeliverableTaskList(Canvas()), appSolo);
  const auto appTask = LiveRows(taskRows).front()->Item();
  const auto activities = Run(appTask->ProjectActivityList()->TypedGetActive());
  ASSERT_EQ(activities.size(), 1U);
  const auto activity = activities[0];
  EXPECT_EQ(Texts(deliverableRows, &DeliverableItemScript::completionText).back(), "0/1");
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::completionText), ElementsAre("0/1"));
  EXPECT_EQ(Tint(LiveRows(taskRows).front()), Settings::GoldColor);

  // The member ticks the item on the running activity; the post rolls it into the task.
  const auto checklist = UI::LW::BuildActivityActionItemList(Canvas());
  // Set before Initialize, so that the checklist's ticks go to the activity and not straight to
  // the task.
  checklist->SetActivity(activity);
  Run(checklist->Initialize(appTask, nullptr, nullptr));
  driver.Step();
  const auto ticks = LiveRows(checklist);
  ASSERT_EQ(ticks.size(), 1U);
  ASSERT_TRUE(ticks[0]->checkbox->Click());
  // The tick stores the item's ID, here 0, in the activity. The task still counts 0/1 until the
  // post carries it over.
  EXPECT_THAT(activity->ActionItemsCompletedList()->Snapshot(), ElementsAre(0));
  Flush();
  Run(projects->PostActivity(activity));
  // The cascade completes task and deliverable on its own time, after or before the post's
  // status fall-back: only the end state counts.
  driver.RunUntil([&] { return appTask->Status() == S::Completed && appSolo->Status() == S::Completed; },
                  kManyFrames);
  driver.RunUntilIdle();
  Flush();
  // The texts are read from rows filled anew, so the check does not depend on whether rows already
  // shown follow a status change.
  Rebuild(deliverableRows, appProject);
  Rebuild(taskRows, appSolo);
  EXPECT_EQ(Texts(deliverableRows, &DeliverableItemScript::completionText).back(), "1/1");
  EXPECT_EQ(Texts(deliverableRows, &DeliverableItemScript::statusText).back(), "Completed");
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::completionText), ElementsAre("1/1"));
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::statusText), ElementsAre("Completed"));
  // Read back from the service, since the waits above looked at the app client's objects alone.
  EXPECT_EQ(Read<DbProjectTasks>(task->RowID())->Status(), S::Completed);
  EXPECT_EQ(Read<DbProjectDeliverables>(solo->RowID())->Status(), S::Completed);
  // Pins the number behind the status; inserting a value in front of it in the enum would fail
  // here.
  EXPECT_EQ(static_cast<int>(S::Completed), 70);

  // A new item through the add row reopens both.
  const auto add = UI::LW::BuildAddActionItemRow(Canvas());
  // The row needs its task before an edit ends, because the new item is added to that task's
  // checklist.
  add->SetCurrentTask(appTask);
  int refreshes = 0;
  add->Initialize([&] { ++refreshes; });
  driver.Step();
  driver.TypeText(add->Field()->Owner()->Path(), "Polish");
  driver.EndEdit(add->Field()->Owner()->Path());
  // Checked without running frames in between: the item is added and the callback made while the
  // edit ends.
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(add->Field()->Text(), "");
  // The statuses fall back by the cascade in later frames, and both have to be Active before the
  // rows are read.
  driver.RunUntil([&] { return appTask->Status() == S::Active && appSolo->Status() == S::Active; }, kManyFrames);
  driver.RunUntilIdle();
  Flush();
  Rebuild(deliverableRows, appProject);
  Rebuild(taskRows, appSolo);
  // The finished item keeps its tick, so the count goes from 1/1 to 1/2 and not to 0/1.
  EXPECT_EQ(Texts(deliverableRows, &DeliverableItemScript::completionText).back(), "1/2");
  EXPECT_EQ(Texts(deliverableRows, &DeliverableItemScript::statusText).back(), "Active");
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::completionText), ElementsAre("1/2"));
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::statusText), ElementsAre("Active"));
}

// Gives the two Build tasks opposite traits: the first has items, a date and the critical mark,
// the second has no items but a running activity. One pass over the rows then shows both sides of
// each text.
TEST_F(DeliverableLists, RowsShowNumbersCountsDatesTheCriticalMarkAndTintOnlyTheTimedTask) {
  const auto start = Platform::DateTime(2027, 3, 14, 0, 0, 0, Platform::DateTimeKind::Utc);
  deliverables[0]->SetTargetStartDate(start);
  auto tasks = WriterTasks(1);
  // Items a, c and e are done, which makes 3 of 5 for this task.
  tasks[0]->ActionItemsList()->SetItems({ActionItem(0, "a", true), ActionItem(1, "b", false), ActionItem(2, "c", true),
                                         ActionItem(3, "d", false), ActionItem(4, "e", true)});
  tasks[0]->SetIsCriticalPath(true);
  tasks[0]->SetTargetStartDate(start);
  // The explicit vector empties the checklist, so the row has to cope with a count of 0/0.
  tasks[1]->ActionItemsList()->SetItems(std::vector<ActionItem>{});
  (void)StartActivity(tasks[1], 1);
  Flush();
  SignInOnTaskScreen(owner);
  // Without a current activity in the app client no row would be tinted, and the gold check would
  // fail.
  ASSERT_NE(Run(projects->UpdateCurrentActivity()), nullptr);

  const auto deliverableRows = Built(UI::LW::BuildDeliverableList(Canvas()), HeldProject());
  EXPECT_THAT(Texts(deliverableRows, &DeliverableItemScript::nameText), ElementsAre("1. Plan", "2. Build", "3. Ship"));
  EXPECT_THAT(Texts(deliverableRows, &DeliverableItemScript::targetStartText),
              ElementsAre(Extensions::ToShortDateString(start), "--", "--"));
  // A deliverable adds up the items of its tasks: Build has 3 + 0 done of 5 + 0, hence 3/5.
  EXPECT_THAT(Texts(deliverableRows, &DeliverableItemScript::completionText), ElementsAre("0/2", "3/5", "0/2"));
  EXPECT_THAT(Texts(deliverableRows, &DeliverableItemScript::statusText), ElementsAre("Active", "Active", "Active"));

  const auto build = LiveRows(deliverableRows)[1]->Item();
  const auto taskRows = Built(UI::LW::BuildDeliverableTaskList(Canvas()), build);
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::nameText), ElementsAre("1. Build 1", "2. Build 2"));
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::completionText), ElementsAre("3/5", "0/0"));
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::criticalText), ElementsAre("!", ""));
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::targetStartText),
              ElementsAre(Extensions::ToShortDateString(start), "--"));
  // "In Progress" belongs to the second task, whose activity is running; the deliverable above it
  // still reads Active.
  EXPECT_THAT(Texts(taskRows, &DeliverableTaskItemScript::statusText), ElementsAre("Active", "In Progress"));
  const auto rows = LiveRows(taskRows);
  EXPECT_NE(Tint(rows[0]), Settings::GoldColor);
  // Together with the line before, this ties the colour to the timed task and not to the list as a
  // whole.
  EXPECT_EQ(Tint(rows[1]), Settings::GoldColor);

  // A tap opens the deliverable, and a task row its task.
  ASSERT_TRUE(LiveRows(deliverableRows)[1]->GetComponent<Platform::Button>()->Click());
  Settle();
  ASSERT_FALSE(LWOpened().empty());
  EXPECT_EQ(LWOpened().back().screen, ScreenName::LWDeliverable);
}

// Makes three drops: one that moves a deliverable, one onto its own place, and one inside a task
// list. Stored order and row labels are checked separately, because a drop has to update both.
TEST_F(DeliverableLists, DropsStoreTheOrderRenumberTheRowsAndARebuildKeepsIt) {
  SignInOnTaskScreen(owner);
  const auto appProject = HeldProject();
  const auto list = Built(UI::LW::BuildDeliverableList(Canvas()), appProject);
  const auto reorderable = ReorderableOf(list);
  ASSERT_TRUE(reorderable->IsDraggable());
  // Indexes the fixture's vector, which stays in the original order Plan, Build, Ship whatever the
  // drops do.
  const auto num = [&](std::size_t i) { return deliverables[i]->Num(); };

  // The arguments are the old and the new row index: moving 2 to 0 turns Plan, Build, Ship into
  // Ship, Plan, Build.
  driver.Drop(reorderable->Path(), 2, 0);
  Flush();
  EXPECT_THAT(StoredDeliverableOrder(), ElementsAre(num(2), num(0), num(1)));
  // Read without a rebuild, so the drop itself has to have renumbered the labels.
  EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("1. Ship", "2. Plan", "3. Build"));

  // A drop on its own place writes nothing new but rewrites the same names.
  for (const auto& row : LiveRows(list)) row->nameText->SetText("stale");
  // The labels were overwritten just before. Seeing the right names again proves that the handler
  // ran although the order did not change.
  driver.Drop(reorderable->Path(), 1, 1);
  Flush();
  EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("1. Ship", "2. Plan", "3. Build"));
  EXPECT_THAT(StoredDeliverableOrder(), ElementsAre(num(2), num(0), num(1)));

  // Fills the list from the project the app holds now, which shows that the new order is kept in
  // the data and not just in the row objects.
  Rebuild(list, HeldProject());
  EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("1. Ship", "2. Plan", "3. Build"));

  // Tasks move inside their deliverable's order.
  const auto plan = LiveRows(list)[1]->Item();
  // Taken before the drop, so index 0 still means Plan 1 in the expectation below.
  const auto writerTasks = WriterTasks(0);
  const auto tasks = Built(UI::LW::BuildDeliverableTaskList(Canvas()), plan);
  driver.Drop(ReorderableOf(tasks)->Path(), 1, 0);
  Flush();
  // The order of tasks is kept on their deliverable, as the order of deliverables is kept on the
  // project.
  EXPECT_THAT(Read<DbProjectDeliverables>(deliverables[0]->RowID())->ProjectTasksOrderList()->Snapshot(),
              ElementsAre(writerTasks[1]->Num(), writerTasks[0]->Num()));
  EXPECT_THAT(Texts(tasks, &DeliverableTaskItemScript::nameText), ElementsAre("1. Plan 2", "2. Plan 1"));
}

// The viewer's row indexes and the positions in the stored order differ here, because Build is
// hidden between the two visible rows.
TEST_F(DeliverableLists, ADropPastAHiddenRowLandsWhereItWasPut) {
  Client::PermissionUtils::SetPermissions(*project, *editable);
  // Build gets a set of its own, which replaces what the project grants the stranger and takes the
  // row out of the list.
  Client::PermissionUtils::SetPermissions(*deliverables[1], *closed);
  Flush();
  SignInOnTaskScreen(stranger);
  const auto list = Built(UI::LW::BuildDeliverableList(Canvas()), HeldProject());
  // The numbers come from the full order, so the hidden Build leaves a gap: 1, then 3.
  EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("1. Plan", "3. Ship"));
  const auto reorderable = ReorderableOf(list);
  ASSERT_TRUE(reorderable->IsDraggable());

  // Plan dropped below Ship goes after Ship, not between the hidden Build and Ship.
  driver.Drop(reorderable->Path(), 0, 1);
  Flush();
  // Taking the visible indexes 0 and 1 as stored positions would give Build, Plan, Ship. The drop
  // has to be placed relative to the visible neighbour, Ship.
  EXPECT_THAT(StoredDeliverableOrder(), ElementsAre(deliverables[1]->Num(), deliverables[2]->Num(), deliverables[0]->Num()));
  // Build is first now and still hidden, so the visible numbers start at 2.
  EXPECT_THAT(Texts(list, &DeliverableItemScript::nameText), ElementsAre("2. Ship", "3. Plan"));
}

TEST_F(DeliverableLists, MembersAreTheResponsibleActiveProjectMembersOnly) {
  SignInOnTaskScreen(owner);
  const auto appPlan = AppDeliverable(deliverables[0]);
  struct Case {
    const char* name;
    std::vector<std::int64_t> responsible;
    std::vector<std::string> shown;
  };
  // A row needs both conditions. The stranger is responsible but not in the project; the member is
  // in the project but missing from the first list, so that case shows nothing.
  for (const auto& c : {Case{"not a project member; the member not responsible", {stranger.role->MemberRoleID()}, {}},
                        Case{"both", {stranger.role->MemberRoleID(), member.role->MemberRoleID()}, {"Role 0"}}}) {
    SCOPED_TRACE(c.name);
    // Set on the app client's live deliverable, which the list reads directly, so no flush is
    // needed between the cases.
    appPlan->ResponsibleMRIDList()->SetItems(c.responsible);
    const auto list = Built(UI::LW::BuildDeliverableMemberList(Canvas()), appPlan);
    EXPECT_THAT(Texts(list, &UI::LW::DeliverableMemberItemScript::nameText), ElementsAreArray(c.shown));
    for (const auto& row : LiveRows(list)) EXPECT_EQ(row->Item()->MemberRoleID(), member.role->MemberRoleID());
    // Removes this case's list and gives the removal a frame, so that the next case starts without
    // the old rows.
    Platform::Destroy(list->rowParent);
    driver.Step();
  }
}

TEST_F(DeliverableLists, DocumentsSkipAStaleLinkAndAnEmptyListHasNoRows) {
  auto doc = Client::DbRow::Create<DbProjectDocs>(S::Active);
  doc->SetName("Spec");
  doc->SetURL("https://example.org/spec");
  Client::ServiceTesting::Wait(project->ProjectDocsList()->Add(doc));
  // No document has the first ID. It stands in front of the real one so that the list has to carry
  // on past the failed lookup.
  deliverables[0]->DocList()->SetItems({987654, doc->RowID()});
  Flush();
  SignInOnTaskScreen(owner);
  // Drops warnings from the setup and sign-in, so the one found below comes from building this
  // list.
  log.Clear();
  const auto docs = Built(UI::LW::BuildDeliverableDocumentList(Canvas()), AppDeliverable(deliverables[0]));
  EXPECT_THAT(Texts(docs, &UI::LW::DeliverableDocumentItemScript::nameText), ElementsAre("Spec"));
  // The stale link gives no row but is not silent: the warning names the ID.
  EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("987654")));
  // The second deliverable was given no links, the plain empty case beside the skipped one.
  const auto none = Built(UI::LW::BuildDeliverableDocumentList(Canvas()), AppDeliverable(deliverables[1]));
  EXPECT_THAT(LiveRows(none), IsEmpty());
}

}  // namespace
}  // namespace Kelvora::App::Testing
