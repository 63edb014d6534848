// The action-item lists on the project world: renames and drops address entries by the row's
// place, the delete and edit rules, the add row's numbering and counters, the activity
// checklist's clean-up and ticks, and the completed list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/LW/ActionItemTemplates.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Engine/Time.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::ActionItem;
using Client::Tables::DbProjectActivity;
using UI::LW::ActionItemScript;
using UI::LW::ActivityActionItemScript;
using UI::LW::CompletedActionItemScript;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives a task its action items, builds the app's rows over the app's own copy of that task and
// drives them as a user would, then compares the stored items, the row contents and the refresh
// count. Edits made on the app's copy are flushed before the task is read again by its row ID, so
// an expectation on the stored list covers the write and not just the objects on screen. The
// refresh counter is shared by the lists and the add row of a test, so steps that follow others
// zero it before counting.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ActionItems : public WorkRowsTest {
 protected:
  ActionItems() {
    writerTask = WriterTasks(0)[0];
    // The IDs start out equal to the places, so only a drag can tell a lookup by ID from a lookup
    // by place.
    writerTask->ActionItemsList()->SetItems(
        {ActionItem(0, "Draft", false), ActionItem(1, "Review", true), ActionItem(2, "Send", false)});
    Flush();
  }
  // The action item list of the app's task, built, its drag check done.
  std::shared_ptr<ActionItemScript> ItemList(const std::shared_ptr<DbProjectTasks>& task) {
    // The callback counts into the fixture, which outlives the list's use in the test. The idle
    // run after Initialize lets the drag check end, so a caller may ask at once whether the list
    // is draggable.
    auto list = UI::LW::BuildActionItemList(Canvas());
    Run(list->Initialize(task, nullptr, [this] { ++refreshes; }));
    driver.RunUntilIdle();
    return list;
  }
  static std::vector<std::string> FieldTexts(const std::shared_ptr<ActionItemScript>& list) {
    std::vector<std::string> texts;
    for (const auto& row : LiveRows(list)) texts.push_back(row->nameField->Text());
    return texts;
  }
  // Replaces the field's text of the row at `position` and ends the edit, as the user would.
  void Retype(const std::shared_ptr<ActionItemScript>& list, int position, const std::string& text) {
    // The row is addressed by its place under the row parent, not by its item, so after a drag
    // place 0 means the row that was moved there. The field is emptied first so that the typed
    // text stands alone.
    const auto path = list->rowParent->Path() + "/#" + std::to_string(position) + "/ActionItem";
    driver.GetComponent<UI::KVInputField>(path)->SetText("");
    driver.TypeText(path, text);
    driver.EndEdit(path);
  }
  std::vector<ActionItem> Stored() { return Read<DbProjectTasks>(writerTask->RowID())->ActionItemsList()->Snapshot(); }
  // The writer's running activity on the task with these completed ids.
  std::shared_ptr<DbProjectActivity> WriterActivity(std::vector<std::int32_t> completed) {
    // The activity belongs to the owner's role and began an hour ago. The add is awaited, because
    // callers use the row ID to find the app's copy.
    auto activity = Client::DbRow::Create<DbProjectActivity>(S::InProgress);
    activity->SetMemberRoleID(owner.role->MemberRoleID());
    activity->SetStartTime(Platform::Time::UtcNow() - Platform::TimeSpan(1, 0, 0));
    activity->ActionItemsCompletedList()->SetItems(completed);
    Client::ServiceTesting::Wait(writerTask->ProjectActivityList()->Add(activity));
    return activity;
  }
  // The writer's and the app's objects for one activity differ, so they are matched by row ID. A
  // miss is recorded as a failure and yields null, since ADD_FAILURE does not leave the function.
  std::shared_ptr<DbProjectActivity> AppActivity(const std::shared_ptr<DbProjectTasks>& appTask,
                                                 const std::shared_ptr<DbProjectActivity>& of) {
    for (const auto& a : Run(appTask->ProjectActivityList()->TypedGetActive()))
      if (a->RowID() == of->RowID()) return a;
    ADD_FAILURE() << "no activity " << of->RowID();
    return nullptr;
  }

  std::shared_ptr<DbProjectTasks> writerTask;
  int refreshes = 0;
};

TEST_F(ActionItems, RowsShowNameAndDoneAndARenameAfterADragChangesTheEntryNowAtTheRowsPlace) {
  SignInOnTaskScreen(owner);
  const auto appTask = AppTask(writerTask);
  const auto list = ItemList(appTask);
  EXPECT_THAT(FieldTexts(list), ElementsAre("Draft", "Review", "Send"));
  const auto rows = LiveRows(list);
  // The check mark shows Done and cannot be ticked here: completion is logged through activity.
  EXPECT_FALSE(rows[0]->checkbox->IsOn());
  EXPECT_TRUE(rows[1]->checkbox->IsOn());
  EXPECT_FALSE(rows[0]->checkbox->Click());
  EXPECT_FALSE(rows[0]->checkbox->IsOn());

  const auto reorderable = list->Owner()->GetComponent<UI::LW::ReorderableProjectItemScript>()->reorderableList;
  ASSERT_TRUE(reorderable->IsDraggable());
  // Moves Review from place 1 to place 0, which turns the ID order 0, 1, 2 into 1, 0, 2.
  driver.Drop(reorderable->Path(), 1, 0);
  Flush();
  EXPECT_THAT(Stored(), ElementsAre(ActionItem(1, "Review", true), ActionItem(0, "Draft", false),
                                    ActionItem(2, "Send", false)));

  // Place 0 now holds ID 1. Taking the place for an ID, or keeping the place from before the drag,
  // would rename Draft instead. The entry's ID and Done mark must survive the rename.
  Retype(list, 0, "Review twice");
  Flush();
  EXPECT_THAT(Stored(), ElementsAre(ActionItem(1, "Review twice", true), ActionItem(0, "Draft", false),
                                    ActionItem(2, "Send", false)));
  EXPECT_EQ(refreshes, 0);  // a rename rebuilds nothing
}

TEST_F(ActionItems, DeleteAndEditFollowTheItemAndTheViewersRights) {
  const auto deletable = InsertSet(F::View | F::Edit | F::Delete);
  Client::PermissionUtils::SetPermissions(*project, *editable);
  Flush();
  // The viewer is not the owner, so the permission set given to the task in each case is what the
  // rows are measured against.
  SignInOnTaskScreen(stranger);
  const auto appTask = AppTask(writerTask);
  // Whether a delete button shows depends on the item and is listed per row; the other three flags
  // hold for all rows of a case.
  struct Case {
    const char* name;
    std::shared_ptr<DbPermissionsMaster> set;
    std::vector<ActionItem> items;
    std::vector<bool> deleteShown;
    bool mayDelete, nameShown, readOnly;
  };
  const ActionItem open(0, "Draft", false), done(1, "Review", true);
  // A lone item offers no delete button even with the Delete right, and a Done item offers none
  // either, so open and Done together give true, false. Without Delete the open item's button
  // still shows but cannot be used.
  const std::vector<Case> cases = {
      {"single item", deletable, {open}, {false}, true, true, false},
      {"a Done item", deletable, {open, done}, {true, false}, true, true, false},
      {"without Delete", editable, {open, done}, {true, false}, false, true, false},
      {"without Edit", InsertSet(F::View | F::Delete), {open, done}, {true, false}, true, true, true},
      {"without View", closed, {open, done}, {true, false}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The set and the items are both in place before the list is built, since the rows are built
    // anew for each case.
    appTask->SetPermissionsID(c.set->RowID());
    appTask->ActionItemsList()->SetItems(c.items);
    Flush();
    const auto list = ItemList(appTask);
    const auto rows = LiveRows(list);
    ASSERT_EQ(rows.size(), c.items.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i]->deleteButton->Owner()->ActiveSelf(), c.deleteShown[i]) << i;
      EXPECT_EQ(rows[i]->deleteButton->Interactable(), c.mayDelete) << i;
      EXPECT_EQ(rows[i]->nameField->Owner()->ActiveSelf(), c.nameShown) << i;
      // A hidden field's read-only state is not checked, so the value in the case without View is
      // not compared.
      if (c.nameShown) {
        EXPECT_EQ(rows[i]->nameField->ReadOnly(), c.readOnly) << i;
      }
    }
    // A shown delete button removes its entry only with Delete, then the host refreshes.
    if (c.deleteShown[0]) {
      refreshes = 0;
      rows[0]->deleteButton->Click();
      driver.Step();
      Flush();
      // With Delete, two items become one and the host is told once; without it, both stay and no
      // refresh comes. The single-item case does not get here, as its button is hidden.
      EXPECT_EQ(Stored().size(), c.mayDelete ? c.items.size() - 1 : c.items.size());
      EXPECT_EQ(refreshes, c.mayDelete ? 1 : 0);
      if (c.mayDelete) {
        EXPECT_EQ(Stored().front(), done);
      }
    }
    // Removes the list together with its parent object and runs a frame, so the next case does not
    // start among these rows.
    Platform::Destroy(list->Owner()->Parent());
    driver.Step();
  }
}

TEST_F(ActionItems, TheAddRowNumbersAboveTheHighestIDCountsEachAddOnceAndIgnoresBlanks) {
  SignInOnTaskScreen(owner);
  const auto appTask = AppTask(writerTask);
  const auto appDeliverable = appTask->DbParent();
  const auto appProject = appDeliverable->DbParent();
  const auto add = UI::LW::BuildAddActionItemRow(Canvas());
  add->SetCurrentTask(appTask);
  add->Initialize([this] { ++refreshes; });
  driver.Step();
  const auto path = add->Field()->Owner()->Path();
  struct Case {
    const char* name;
    std::vector<ActionItem> before;
    std::string typed;
    std::vector<std::int32_t> idsAfter;
  };
  // The new ID is the highest plus one: 0, 1 and 4 give 5, neither the free 2 nor the item count
  // 3. An empty list starts at 0, and a text of blanks adds nothing.
  const std::vector<Case> cases = {
      {"ids 0, 1 and 4", {ActionItem(0, "a", false), ActionItem(1, "b", true), ActionItem(4, "c", false)}, "Next", {0, 1, 4, 5}},
      {"an empty list", {}, "First", {0}},
      {"only blanks", {ActionItem(0, "a", false)}, "   ", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    appTask->ActionItemsList()->SetItems(c.before);
    Flush();
    // Totals are taken after the case's items are flushed and compared as differences, so counts
    // left by the setup or earlier cases do not matter.
    const auto deliverableTotal = Read<DbProjectDeliverables>(appDeliverable->RowID())->ActionItemTotalQty();
    const auto projectTotal = Read<DbProjectMaster>(project->RowID())->ActionItemTotalQty();
    refreshes = 0;
    driver.TypeText(path, c.typed);
    driver.EndEdit(path);
    Flush();
    std::vector<std::int32_t> ids;
    const auto stored = Stored();
    for (const auto& item : stored) ids.push_back(item.ID());
    EXPECT_THAT(ids, ElementsAreArray(c.idsAfter));
    // Either 1 or 0: three items growing to four give 1, the blank text gives 0. The same number
    // is expected of the refreshes and of both totals.
    const int added = static_cast<int>(c.idsAfter.size() - c.before.size());
    EXPECT_EQ(refreshes, added);
    if (added == 1) {
      EXPECT_EQ(stored.back(), ActionItem(c.idsAfter.back(), c.typed, false));
    }
    // The field is emptied after blanks too, which leaves it ready for the next case's typing.
    EXPECT_EQ(add->Field()->Text(), "");
    EXPECT_EQ(Read<DbProjectDeliverables>(appDeliverable->RowID())->ActionItemTotalQty(), deliverableTotal + added);
    EXPECT_EQ(Read<DbProjectMaster>(project->RowID())->ActionItemTotalQty(), projectTotal + added);
    // The app's own project object must agree with the stored total, not just the row read afresh.
    EXPECT_EQ(appProject->ActionItemTotalQty(), projectTotal + added);
  }

  // No ID is left above the largest: nothing is added and the typed text stays.
  const ActionItem last(std::numeric_limits<std::int32_t>::max(), "Last", false);
  appTask->ActionItemsList()->SetItems({last});
  Flush();
  refreshes = 0;
  driver.TypeText(path, "More");
  driver.EndEdit(path);
  Flush();
  EXPECT_THAT(Stored(), ElementsAre(last));
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(Notification(), "No action item ID is left above 2147483647.");
  EXPECT_EQ(add->Field()->Text(), "More");
}

TEST_F(ActionItems, TheChecklistDropsGoneAndDoneIDsFirstAndListsATickedIDOnce) {
  // 7 was deleted, 1 was completed meanwhile.
  const auto writerActivity = WriterActivity({0, 7, 1});
  Flush();
  SignInOnTaskScreen(owner);
  const auto appTask = AppTask(writerTask);
  const auto activity = AppActivity(appTask, writerActivity);
  const auto checklist = UI::LW::BuildActivityActionItemList(Canvas());
  // The activity is set before Initialize, which checks its IDs against the task's items: of 0, 7
  // and 1 only 0 is both present and open.
  checklist->SetActivity(activity);
  Run(checklist->Initialize(appTask, nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(activity->ActionItemsCompletedList()->Snapshot(), ElementsAre(0));
  EXPECT_THAT(Texts(checklist, &ActivityActionItemScript::nameText), ElementsAre("Draft", "Send"));
  const auto rows = LiveRows(checklist);
  EXPECT_TRUE(rows[0]->checkbox->IsOn());
  EXPECT_FALSE(rows[1]->checkbox->IsOn());

  // Row 1 shows Send, whose ID is 2, so the ticks must list the item's ID and not the row's place.
  // On, off and on again leaves 2 in the list once.
  for (const bool on : {true, false, true}) rows[1]->checkbox->SetIsOn(on);
  EXPECT_THAT(activity->ActionItemsCompletedList()->Snapshot(), ElementsAre(0, 2));
  // Listed meanwhile by another path: a tick does not list it twice.
  rows[1]->checkbox->SetIsOn(false);
  activity->ActionItemsCompletedList()->Add(2);
  rows[1]->checkbox->SetIsOn(true);
  Flush();
  EXPECT_THAT(Read<DbProjectActivity>(writerActivity->RowID())->ActionItemsCompletedList()->Snapshot(),
              ElementsAre(0, 2));

  // All Done: an empty checklist, and the activity lists none of them.
  appTask->ActionItemsList()->SetItems({ActionItem(0, "Draft", true), ActionItem(2, "Send", true)});
  Flush();
  // A new checklist over the same activity repeats the clean-up. With both items Done, the listed
  // 0 and 2 are dropped and the list hides itself.
  const auto allDone = UI::LW::BuildActivityActionItemList(Canvas());
  allDone->SetActivity(activity);
  Run(allDone->Initialize(appTask, nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(LiveRows(allDone), IsEmpty());
  EXPECT_FALSE(allDone->Owner()->ActiveSelf());
  EXPECT_THAT(activity->ActionItemsCompletedList()->Snapshot(), IsEmpty());
}

TEST_F(ActionItems, TheCompletedListNamesTheItemsInListOrderAndSkipsAGoneID) {
  // The order 2, 9, 0 differs from the task's, so Send before Draft shows that the activity's list
  // sets the order. Neither item is marked Done on the task, yet both are named; 9 matches no
  // item.
  const auto writerActivity = WriterActivity({2, 9, 0});
  Flush();
  SignInOnTaskScreen(owner);
  const auto activity = AppActivity(AppTask(writerTask), writerActivity);
  const auto completed = UI::LW::BuildCompletedActionItemList(Canvas());
  // Cleared just before Initialize, so the warning about item 9 can only come from building this
  // list or later.
  log.Clear();
  Run(completed->Initialize(activity, nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(Texts(completed, &CompletedActionItemScript::nameText), ElementsAre("Send", "Draft"));
  EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("action item 9")));
}

}  // namespace
}  // namespace Kelvora::App::Testing
