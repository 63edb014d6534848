// A member role's task tree and activity list on the project world: the order of projects,
// deliverables and tasks whatever the task index's order, the show-completed toggle, the task
// row's click, stale index rows, the activity rows' task names and the reads each level makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Button.h"
#include "tests/Integration/AppProjectWidgets/WorkRowsTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::ActionItem;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using UI::LW::MemberActivityItemScript;
using UI::LW::MemberTaskProjectItemScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class MyTasks : public WorkRowsTest {
 protected:
  MyTasks() {
    // A second project whose name sorts before "Harbour".
    anchor = DbProjectMaster::Create(writer, S::Active);
    anchor->SetMemberRoleID(owner.role->MemberRoleID());
    anchor->SetName("Anchor");
    Client::PermissionUtils::SetPermissions(*anchor, *open);
    Client::ServiceTesting::Wait(writer.Insert(anchor));
    main = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    main->SetName("Main");
    Client::ServiceTesting::Wait(anchor->ProjectDeliverablesList()->Add(main));
    for (const char* name : {"Main 1", "Main 2"}) {
      auto task = Client::DbRow::Create<DbProjectTasks>(S::Active);
      task->SetName(name);
      Client::ServiceTesting::Wait(main->ProjectTasksList()->Add(task));
      task->ActionItemsList()->Add(ActionItem(0, std::string("Do ") + name, false));
    }
    Flush();
  }
  // The writer's task `index` of a deliverable.
  std::shared_ptr<DbProjectTasks> TaskOf(const std::shared_ptr<DbProjectDeliverables>& deliverable, std::size_t index) {
    return Client::ServiceTesting::Wait(deliverable->ProjectTasksList()->TypedGetActive())[index];
  }
  // A task-index row of the owner for the task.
  std::shared_ptr<DbMemberTasks> Assign(const std::shared_ptr<DbProjectMaster>& of,
                                        const std::shared_ptr<DbProjectDeliverables>& deliverable,
                                        const std::shared_ptr<DbProjectTasks>& task) {
    auto row = Client::DbRow::Create<DbMemberTasks>(S::Active);
    row->SetProjectID(of->RowID());
    row->SetDeliverableID(deliverable->RowID());
    row->SetTaskID(task->RowID());
    Client::ServiceTesting::Wait(owner.role->MemberTasksList()->Add(row));
    return row;
  }
  // The app client's row of a role, as the screens hold it.
  std::shared_ptr<DbMemberRoleMaster> AppRole(const Member& who) { return Run(members->GetRole(who.role->MemberRoleID())); }
  std::shared_ptr<MemberTaskProjectItemScript> BuildTree(const Member& who) {
    auto tree = UI::LW::BuildMyTasksTree(Canvas());
    Run(tree->Initialize(AppRole(who), nullptr, nullptr));
    driver.Step();
    return tree;
  }
  // The shown rows of the tree, depth first: "Harbour", "  1. Plan", "    1. Plan 1".
  static std::vector<std::string> Shown(const std::shared_ptr<MemberTaskProjectItemScript>& tree) {
    std::vector<std::string> shown;
    for (const auto& project : LiveRows(tree)) {
      if (!project->Owner()->ActiveSelf()) continue;
      shown.push_back(project->nameText->GetText());
      for (const auto& deliverable : LiveRows(project->deliverableDisplay)) {
        if (!deliverable->Owner()->ActiveSelf()) continue;
        shown.push_back("  " + deliverable->nameText->GetText());
        for (const auto& task : LiveRows(deliverable->TasksDisplay()))
          if (task->Owner()->ActiveSelf()) shown.push_back("    " + task->nameText->GetText());
      }
    }
    return shown;
  }

  std::shared_ptr<DbProjectMaster> anchor;       // the writer's
  std::shared_ptr<DbProjectDeliverables> main;   // Anchor's only deliverable
};

TEST_F(MyTasks, ProjectsByNameTasksByPositionWhateverTheIndexOrderEachListReadOnce) {
  const auto& plan = deliverables[0];
  const auto& build = deliverables[1];
  Assign(project, build, TaskOf(build, 1));
  Assign(project, plan, TaskOf(plan, 1));
  Assign(anchor, main, TaskOf(main, 0));
  Assign(project, plan, TaskOf(plan, 0));
  Flush();
  SignInAs(owner);
  const auto from = transport->Searches().size();
  const auto tree = BuildTree(owner);
  EXPECT_THAT(Shown(tree), ElementsAre("Anchor", "  1. Main", "    1. Main 1",  //
                                       "Harbour", "  1. Plan", "    1. Plan 1", "    2. Plan 2", "  2. Build",
                                       "    2. Build 2"));
  EXPECT_THAT(Texts(tree, &MemberTaskProjectItemScript::statusText), ElementsAre("Active", "Active"));
  // One read of the index, one of each project's deliverables, one of each deliverable's tasks
  // (Plan's two tasks together), however many ids a list names.
  const auto reads = [&](const std::string& column) {
    std::size_t n = 0;
    for (auto i = from; i < transport->Searches().size(); ++i)
      if (transport->Searches()[i].find(column) != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(reads("mt2.parentID"), 1U);
  EXPECT_EQ(reads("pd.rowID"), 2U);
  EXPECT_EQ(reads("pt.rowID"), 3U);

  // A role without index rows: no rows at all.
  const auto empty = BuildTree(stranger);
  EXPECT_THAT(LiveRows(empty), IsEmpty());
}

TEST_F(MyTasks, ShowCompletedHidesCompletedTasksAndEmptiedRowsAndAStaleIndexRowIsSkipped) {
  const auto& plan = deliverables[0];
  const auto& build = deliverables[1];
  const auto& ship = deliverables[2];
  const auto done = TaskOf(plan, 0);
  done->SetStatus(S::Completed);
  Assign(project, plan, done);
  Assign(project, plan, TaskOf(plan, 1));
  const auto built = TaskOf(build, 0);
  built->SetStatus(S::Completed);
  Assign(project, build, built);
  // Its only task is deactivated after it was assigned.
  const auto gone = TaskOf(ship, 0);
  Assign(project, ship, gone);
  gone->SetStatus(S::Inactive);
  const auto mainDone = TaskOf(main, 1);
  mainDone->SetStatus(S::Completed);
  Assign(anchor, main, mainDone);
  Flush();
  SignInAs(owner);
  log.Clear();
  const auto tree = BuildTree(owner);
  // The stale row is left out with one warning; the rest of the tree is there.
  std::size_t warnings = 0;
  for (const auto& warning : log.Warnings())
    if (warning.find(std::to_string(gone->RowID())) != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1U);

  struct Case {
    bool show;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      // On: every task; Ship, left without a task row, stays hidden.
      {true,
       {"Anchor", "  1. Main", "    2. Main 2", "Harbour", "  1. Plan", "    1. Plan 1", "    2. Plan 2", "  2. Build",
        "    1. Build 1"}},
      // Off: the completed tasks go, and with them Build and the whole of Anchor.
      {false, {"Harbour", "  1. Plan", "    2. Plan 2"}},
      {true,
       {"Anchor", "  1. Main", "    2. Main 2", "Harbour", "  1. Plan", "    1. Plan 1", "    2. Plan 2", "  2. Build",
        "    1. Build 1"}},
  };
  for (const auto& c : cases) {
    tree->showCompletedToggle->SetIsOn(c.show);  // as a tap on the toggle
    EXPECT_EQ(Shown(tree), c.shown) << "show " << c.show;
  }

  // Ticking Plan 2's only action item completes it through the cascade: off hides it, and the
  // project with it.
  const auto plan2 = LiveRows(LiveRows(LiveRows(tree)[1]->deliverableDisplay)[0]->TasksDisplay())[1]->Item();
  const auto items = plan2->ActionItemsList()->Snapshot();
  ASSERT_EQ(items.size(), 1U);
  plan2->ActionItemsList()->Set(0, items[0].SetDone(true));
  driver.RunUntil([&] { return plan2->Status() == S::Completed; }, kManyFrames);
  tree->showCompletedToggle->SetIsOn(false);
  EXPECT_THAT(Shown(tree), IsEmpty());
  Flush();
}

TEST_F(MyTasks, ATaskRowStartsAnActivityWhileNoneIsTimedElseOpensTheTask) {
  const auto& plan = deliverables[0];
  const auto task = TaskOf(plan, 1);
  Assign(project, plan, task);
  Flush();
  SignInAs(owner);
  ASSERT_EQ(projects->CurrentActivityTask(), nullptr);
  auto tree = BuildTree(owner);
  const auto row = [](const std::shared_ptr<MemberTaskProjectItemScript>& t) {
    return LiveRows(LiveRows(LiveRows(t)[0]->deliverableDisplay)[0]->TasksDisplay())[0];
  };
  ASSERT_TRUE(row(tree)->GetComponent<Platform::Button>()->Click());
  driver.RunUntil([&] { return !LWOpened().empty(); }, kManyFrames);
  ASSERT_EQ(LWOpened().size(), 1U);
  EXPECT_EQ(LWOpened()[0].screen, ScreenName::LWEnterActivity);
  std::shared_ptr<DbProjectTasks> sent;
  ASSERT_EQ(LWOpened()[0].args.Count(), 1);
  ASSERT_TRUE(LWOpened()[0].args[0].TryGet(sent));
  EXPECT_EQ(sent->RowID(), task->RowID());

  // With an activity running, a rebuilt row opens the task screen.
  auto activity = Client::DbRow::Create<DbProjectActivity>(S::InProgress);
  activity->SetMemberRoleID(owner.role->MemberRoleID());
  activity->SetStartTime(Platform::Time::UtcNow() - Platform::TimeSpan(1, 0, 0));
  Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
  auto timing = Client::DbRow::Create<DbMemberTasks>(S::Active);
  timing->SetProjectID(project->RowID());
  timing->SetDeliverableID(plan->RowID());
  timing->SetTaskID(task->RowID());
  timing->SetCurrentActivityID(activity->RowID());
  // Written through the signed-in member's own role row, as starting an activity does.
  Run(AppRole(owner)->MemberTasksList()->Add(timing));
  Flush();
  ASSERT_NE(Run(projects->UpdateCurrentActivity()), nullptr);
  // The click left the screen the tree was on; the next one is built on a new screen.
  Run(app()->LoadScreen(ScreenName::LWTask));
  Settle();
  tree = BuildTree(owner);
  const auto before = LWOpened().size();
  ASSERT_TRUE(row(tree)->GetComponent<Platform::Button>()->Click());
  driver.RunUntil([&] { return LWOpened().size() > before; }, kManyFrames);
  ASSERT_EQ(LWOpened().size(), before + 1);
  const auto& opened = LWOpened().back();
  EXPECT_EQ(opened.screen, ScreenName::LWTask);
  std::int32_t deliverablePosition = -1;
  std::int32_t taskPosition = -1;
  ASSERT_EQ(opened.args.Count(), 3);
  ASSERT_TRUE(opened.args[1].TryGet(deliverablePosition));
  ASSERT_TRUE(opened.args[2].TryGet(taskPosition));
  EXPECT_EQ(deliverablePosition, 0);
  EXPECT_EQ(taskPosition, 1);
}

TEST_F(MyTasks, ActivityRowsAreNamedAfterTheirNumberedTaskNewestFirst) {
  const auto& plan = deliverables[0];
  const auto now = Platform::Time::UtcNow();
  auto index = std::vector<std::shared_ptr<DbMemberTasks>>{};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto task = TaskOf(plan, i);
    auto activity = Client::DbRow::Create<DbProjectActivity>(S::Completed);
    activity->SetMemberRoleID(owner.role->MemberRoleID());
    // The second task's activity is the newer one.
    activity->SetStartTime(now - Platform::TimeSpan(static_cast<int>(50 - 24 * i), 0, 0));
    activity->SetEndTime(now - Platform::TimeSpan(static_cast<int>(48 - 24 * i), 0, 0));
    Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
    Assign(project, plan, task)->ActivityIDList()->Add(activity->RowID());
  }
  Flush();
  SignInAs(owner);
  auto list = UI::LW::BuildMemberActivityList(Canvas());
  list->SetProjectID(project->RowID());
  Run(list->Initialize(AppRole(owner), nullptr, nullptr));
  driver.Step();
  EXPECT_THAT(Texts(list, &MemberActivityItemScript::nameText), ElementsAre("2. Plan 2", "1. Plan 1"));
  ASSERT_TRUE(LiveRows(list)[0]->GetComponent<Platform::Button>()->Click());
  driver.RunUntil([&] { return !LWOpened().empty(); }, kManyFrames);
  EXPECT_EQ(LWOpened().back().screen, ScreenName::LWActivity);

  // A project that is not there fails the build with the not-found failure.
  auto missing = UI::LW::BuildMemberActivityList(Canvas());
  missing->SetProjectID(987654);
  EXPECT_THROW(Run(missing->Initialize(AppRole(owner), nullptr, nullptr)), Platform::KeyNotFoundException);
}

}  // namespace
}  // namespace Kelvora::App::Testing
