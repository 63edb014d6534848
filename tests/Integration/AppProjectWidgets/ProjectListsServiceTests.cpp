// The project screen's lists and the activity selector on the project world: the task list
// under each deliverable, the document tree (only what links documents; the removal refreshes
// the tree), the members, the need links' numbering and click, and the selector's toggles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/LW/ProjectListTemplates.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Toggle.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDocs;
using Client::Tables::DbProjectNeeds;
using UI::LW::DeliverableTaskItemScript;
using UI::LW::ProjectActivityItemScript;
using UI::LW::ProjectDocumentDeliverableItemScript;
using UI::LW::ProjectMemberItemScript;
using UI::LW::ProjectNeedItemScript;
using UI::LW::ProjectTaskDeliverableItemScript;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Builds each list of the project screen over rows that another client wrote, and compares the
// texts, order and nesting of the live rows with what was stored. A test first writes its tasks,
// documents, needs or activities, then calls Flush so the service has them, then signs in on the
// task screen, and only then builds and initializes its list; the app would otherwise read older
// data. Clicks and toggles go through the real controls, and their effect is seen in refresh
// callbacks, opened screens or rows read again.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ProjectLists : public WorkRowsTest {
 protected:
  // Both indexes count from zero, in the writer's order: TaskOf(1, 1) is the task "Build 2" of the
  // second deliverable. Display positions set later do not change this numbering by themselves.
  std::shared_ptr<DbProjectTasks> TaskOf(std::size_t deliverable, std::size_t index) {
    return WriterTasks(deliverable)[index];
  }
  // A document of the project, written by another client.
  std::shared_ptr<DbProjectDocs> NewDoc(const std::string& name) {
    auto doc = Client::DbRow::Create<DbProjectDocs>(S::Active);
    doc->SetName(name);
    doc->SetURL("https://example.org/" + name);
    // Waiting for the add matters because callers use the document's key at once to link it to a
    // task.
    Client::ServiceTesting::Wait(project->ProjectDocsList()->Add(doc));
    return doc;
  }
  // An ended activity of the member role on the task, `hoursAgo` before now.
  std::shared_ptr<DbProjectActivity> Logged(const std::shared_ptr<DbProjectTasks>& task, std::int64_t memberRoleID,
                                            int hoursAgo) {
    auto activity = Client::DbRow::Create<DbProjectActivity>(S::Completed);
    activity->SetMemberRoleID(memberRoleID);
    // The activity lasts about one hour: for hoursAgo 30 it starts 31 hours ago and ends 30 hours
    // ago. Different values thus give a clear order by time.
    activity->SetStartTime(Platform::Time::UtcNow() - Platform::TimeSpan(hoursAgo + 1, 0, 0));
    activity->SetEndTime(Platform::Time::UtcNow() - Platform::TimeSpan(hoursAgo, 0, 0));
    Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
    return activity;
  }
};

TEST_F(ProjectLists, TaskListNestsEachDeliverablesTasksInOrder) {
  // The two tasks swap places: Build 2 moves to position 0 and is shown as "1. Build 2", so the
  // number follows the position and not the task's name.
  TaskOf(1, 0)->SetDisplayPosition(1);
  TaskOf(1, 1)->SetDisplayPosition(0);
  Flush();
  SignInOnTaskScreen(owner);
  auto list = UI::LW::BuildProjectTaskList(Canvas());
  Run(list->Initialize(HeldProject(), nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(Texts(list, &ProjectTaskDeliverableItemScript::nameText), ElementsAre("1. Plan", "2. Build", "3. Ship"));
  // None of the two tasks under each deliverable is completed.
  EXPECT_THAT(Texts(list, &ProjectTaskDeliverableItemScript::completionText), ElementsAre("0/2", "0/2", "0/2"));
  EXPECT_THAT(Texts(list, &ProjectTaskDeliverableItemScript::targetStartText), ElementsAre("--", "--", "--"));
  const auto rows = LiveRows(list);
  // The task list is a field of its deliverable's row, so the nested texts are read from the
  // second row, "2. Build".
  EXPECT_THAT(Texts(rows[1]->taskDisplay, &DeliverableTaskItemScript::nameText),
              ElementsAre("1. Build 2", "2. Build 1"));
  ASSERT_TRUE(rows[2]->GetComponentInChildren<Platform::Button>()->Click());
  // The screen opens some frames after the click. The emptiness test has to come first, since
  // back() needs at least one entry.
  driver.RunUntil([&] { return !LWOpened().empty() && LWOpened().back().screen == ScreenName::LWDeliverable; },
                  kManyFrames);
}

TEST_F(ProjectLists, DocumentTreeHoldsOnlyWhatLinksDocumentsAndItsRemovalRefreshesTheTree) {
  const auto spec = NewDoc("Spec");
  const auto notes = NewDoc("Notes");
  // Build 2 links two documents; no other task links any.
  auto task = TaskOf(1, 1);
  task->DocList()->SetItems({spec->RowID(), notes->RowID()});
  Flush();
  SignInOnTaskScreen(owner);
  int refreshes = 0;
  auto tree = UI::LW::BuildProjectDocumentTree(Canvas());
  Run(tree->Initialize(HeldProject(), nullptr, [&] { ++refreshes; }));
  driver.Step();
  // Plan and Ship link no documents and are left out, but Build keeps its number 2 although it is
  // the only row. The same holds for its task, which stays "2. Build 2".
  EXPECT_THAT(Texts(tree, &ProjectDocumentDeliverableItemScript::nameText), ElementsAre("2. Build"));
  const auto tasks = LiveRows(tree)[0]->taskDisplay;
  EXPECT_THAT(Texts(tasks, &UI::LW::ProjectDocumentTaskItemScript::nameText), ElementsAre("2. Build 2"));
  const auto docs = LiveRows(tasks)[0]->docDisplay;
  EXPECT_THAT(Texts(docs, &UI::LW::TaskDocumentItemScript::nameText), ElementsAre("Spec", "Notes"));

  // The removal confirmed: the link goes and the tree's own refresh runs, once.
  services.nativeDialogs->ScriptDialogAnswer("Yes");
  ASSERT_TRUE(LiveRows(docs)[0]->deleteButton->Click());
  driver.RunUntil([&] { return refreshes == 1; }, kManyFrames);
  // One more frame after the first refresh, so that a second one would show up in the count below.
  driver.Step();
  EXPECT_EQ(refreshes, 1);
  // The list fetched before the removal is read again, which shows that the refresh updated it in
  // place.
  EXPECT_THAT(Texts(docs, &UI::LW::TaskDocumentItemScript::nameText), ElementsAre("Notes"));
  Flush();
  // Read from the service after the flush, so the link is gone there too and not just on the
  // screen. The other link is kept.
  EXPECT_EQ(Read<DbProjectTasks>(task->RowID())->DocList()->Snapshot(), std::vector<std::int64_t>{notes->RowID()});
}

TEST_F(ProjectLists, AProjectWithoutDocumentsHasAnEmptyTree) {
  SignInOnTaskScreen(owner);
  auto tree = UI::LW::BuildProjectDocumentTree(Canvas());
  Run(tree->Initialize(HeldProject(), nullptr, nullptr));
  EXPECT_THAT(LiveRows(tree), IsEmpty());
}

TEST_F(ProjectLists, MembersAreTheProjectsActiveMembers) {
  Flush();
  SignInOnTaskScreen(owner);
  auto list = UI::LW::BuildProjectMemberList(Canvas());
  Run(list->Initialize(HeldProject(), nullptr, nullptr));
  driver.Step();
  // The signed-in owner gets no row; the single one belongs to the member holding Lead.
  ASSERT_EQ(LiveRows(list).size(), 1U);
  EXPECT_EQ(LiveRows(list)[0]->Item()->MemberRoleID(), member.role->MemberRoleID());
  EXPECT_THAT(Texts(list, &ProjectMemberItemScript::roleText), ElementsAre(HasSubstr("Lead")));
}

TEST_F(ProjectLists, NeedLinksReadFromOneAndOpenTheNeedNumberedFromZero) {
  // The need is inserted first because the link stores its key, and both calls are waited for so
  // that the needs keep their order.
  for (int i = 0; i < 2; ++i) {
    auto need = Client::Tables::DbNeedMaster::Create(writer, S::Active);
    need->SetMemberRoleID(owner.role->MemberRoleID());
    need->SetPermissionsID(open->RowID());
    Client::ServiceTesting::Wait(writer.Insert(need));
    auto link = Client::DbRow::Create<DbProjectNeeds>(S::Active);
    link->SetNeedID(need->RowID());
    Client::ServiceTesting::Wait(project->ProjectNeedsList()->Add(link));
  }
  Flush();
  SignInOnTaskScreen(owner);
  auto list = UI::LW::BuildProjectNeedList(Canvas());
  Run(list->Initialize(HeldProject(), nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(Texts(list, &ProjectNeedItemScript::nameText), ElementsAre("Need 1", "Need 2"));
  EXPECT_THAT(Texts(list, &ProjectNeedItemScript::statusText), ElementsAre("Active", "Active"));
  // The screen list already has entries, so the click is recognised by the list growing beyond
  // this size.
  const auto before = LWOpened().size();  // the task screen the lists stand on
  ASSERT_TRUE(LiveRows(list)[0]->GetComponent<Platform::Button>()->Click());
  driver.RunUntil([&] { return LWOpened().size() > before; }, kManyFrames);
  const auto& opened = LWOpened().back();
  EXPECT_EQ(opened.screen, ScreenName::LWProjectNeed);
  // The screen receives the project and a number counted from zero: the row labelled "Need 1"
  // sends 0. The start value of -1 cannot be mistaken for that result.
  ASSERT_EQ(opened.args.Count(), 2);
  std::shared_ptr<DbProjectMaster> sentProject;
  std::int32_t num = -1;
  ASSERT_TRUE(opened.args[0].TryGet(sentProject));
  ASSERT_TRUE(opened.args[1].TryGet(num));
  EXPECT_EQ(sentProject->RowID(), project->RowID());
  EXPECT_EQ(num, 0);
}

TEST_F(ProjectLists, ActivitySelectorMovesSelectedOnlyWhenAnotherRowTurnsOn) {
  // One activity under each deliverable, logged from oldest to newest, so newest first means the
  // reverse of this order: 10, 20, then 30 hours ago.
  const auto oldest = Logged(TaskOf(0, 0), member.role->MemberRoleID(), 30);
  const auto middle = Logged(TaskOf(1, 1), owner.role->MemberRoleID(), 20);
  // Logged by a member role the search does not know.
  const auto unknown = Logged(TaskOf(2, 0), 987654321, 10);
  Flush();
  SignInOnTaskScreen(owner);
  int refreshes = 0;
  auto list = UI::LW::BuildProjectActivityList(Canvas());
  // Rebuilds the list around a given selection. The old rows are cleared and a frame is run first,
  // and the selection is set before Initialize because the toggles take their first state from it.
  const auto build = [&](std::shared_ptr<DbProjectActivity> selected) {
    list->ResetDisplay();
    driver.Step();
    list->SetSelected(std::move(selected));
    Run(list->Initialize(HeldProject(), nullptr, [&] { ++refreshes; }));
    list->Owner()->Parent()->SetActive(true);  // the screen shows the panel once it is built
    driver.Step();
  };
  const auto toggles = [&] {
    std::vector<bool> on;
    for (const auto& row : LiveRows(list)) on.push_back(row->GetComponent<Platform::Toggle>()->IsOn());
    return on;
  };
  // Earlier warnings are dropped so that the one found below belongs to this build.
  log.Clear();
  // The writer's row stands for the app's: rows equal by table and key.
  build(middle);
  // Every deliverable's and task's activity, newest first, named after their members.
  ASSERT_EQ(LiveRows(list).size(), 3U);
  EXPECT_EQ(LiveRows(list)[0]->Item()->RowID(), unknown->RowID());
  // The unknown member role does not stop the list: its row is shown with an empty name, and the
  // warning carries its key.
  EXPECT_THAT(Texts(list, &ProjectActivityItemScript::nameText), ElementsAre("", "Role 0", "Role 0"));
  EXPECT_THAT(log.Warnings(), Contains(HasSubstr("987654321")));
  EXPECT_THAT(toggles(), ElementsAre(false, true, false));
  // Switching on the toggle of the given selection while building does not count as a choice.
  EXPECT_EQ(refreshes, 0);

  // Two toggles change here, the oldest going on and the middle one off, yet there is a single
  // refresh.
  LiveRows(list)[2]->GetComponent<Platform::Toggle>()->SetIsOn(true);
  EXPECT_EQ(refreshes, 1);
  ASSERT_NE(list->Selected(), nullptr);
  EXPECT_EQ(list->Selected()->RowID(), oldest->RowID());
  // The group turned the old one off: that changes nothing.
  EXPECT_THAT(toggles(), ElementsAre(false, false, true));
  // Turning the selected row off by hand leaves the selection where it was and asks for no
  // refresh.
  LiveRows(list)[2]->GetComponent<Platform::Toggle>()->SetIsOn(false);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(list->Selected()->RowID(), oldest->RowID());

  // A Selected that is not among the rows: every toggle off.
  auto elsewhere = Client::DbRow::Create<DbProjectActivity>(S::Completed);
  build(elsewhere);
  EXPECT_THAT(toggles(), ElementsAre(false, false, false));
}

}  // namespace
}  // namespace Kelvora::App::Testing
