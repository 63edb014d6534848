// The task screen's three lists on the project world: documents (open, copy, edit, removal of
// the link, stale links skipped), responsible members (role names, profile click, removal and
// its guards) and activity (order, names, click).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/Base/TaskItemScript.h"
#include "Kelvora.App/UI/LW/TaskListTemplates.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/UI/Image.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDocs;
using UI::LW::TaskActivityItemScript;
using UI::LW::TaskDocumentItemScript;
using UI::LW::TaskMemberItemScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Checks the task lists by clicking their buttons and then comparing the screen, the app's rows
// and the service. The usual path is that the writer changes a task, Flush puts it on the service,
// SignInAs shows a screen, AppTask finds the app's own row of that task, and the list's Initialize
// builds the rows from it. The flush has to come before the app reads, or the app could see the
// task without its changes. Results on the service are read with a new client that holds none of
// the app's rows. DeliverableTaskRow gives the task row base a small concrete list, so that it can
// be tested without the deliverable screen.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The task family on a deliverable's tasks, as the deliverable screen lists them.
class DeliverableTaskRow final
    : public UI::LW::Base::TaskItemScript<Client::Tables::DbProjectDeliverables, DeliverableTaskRow> {
 public:
  DeliverableTaskRow() = default;
  DeliverableTaskRow(const DeliverableTaskRow&) = default;
  Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField, RefreshAction refreshDisplay) override {
    // Read before the base call, because that call moves `deliverable` away. The rows follow the
    // order of this list.
    auto tasks = co_await deliverable->ProjectTasksList()->TypedGetActive();
    co_await TaskItemScript::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay),
                                        std::move(tasks));
  }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DeliverableTaskRow>(*this);
  }

 protected:
  using TaskItemScript::Initialize;
  // Runs for one row: the base's ShowTask fills the texts, and the refresh action is not used.
  Platform::Task<> Initialize(ScriptPtr, RefreshAction) override {
    ShowTask();
    co_return;
  }
};

class TaskLists : public ProjectWorldTest {
 protected:
  TaskLists() {
    // The world has already written its three permission sets by now. SeedMemberCards adds more
    // until one gets id 5, the set that member cards need, and also writes the default photo row.
    SeedMemberCards();
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
  }
  // A document of the project, written by another client.
  std::shared_ptr<DbProjectDocs> NewDoc(const std::string& name, const std::string& url) {
    // The document is attached to the project only. A test links it to a task by putting its id
    // into the task's DocList.
    auto doc = Client::DbRow::Create<DbProjectDocs>(S::Active);
    doc->SetName(name);
    doc->SetURL(url);
    Client::ServiceTesting::Wait(project->ProjectDocsList()->Add(doc));
    return doc;
  }
  // The writer's task "Plan 1" and "Plan 2".
  std::shared_ptr<DbProjectTasks> WriterTask(int index) {
    // Index 0 is "Plan 1" and 1 is "Plan 2", both under the first deliverable; no other index is
    // valid in this world.
    return Client::ServiceTesting::Wait(deliverables[0]->ProjectTasksList()->TypedGetActive())[index];
  }
  // The app client's live task of the writer's task. Its project and deliverables are kept, as
  // the task screen keeps them: a task refers to its deliverable weakly, and the deliverable's
  // unions of its tasks' lists follow the tasks only while that row lives.
  std::shared_ptr<DbProjectTasks> AppTask(const std::shared_ptr<DbProjectTasks>& of) {
    // A further call replaces the rows kept by the previous one, so use the task of the latest
    // call.
    appProject_ = AppProject();
    appDeliverables_ = Run(appProject_->ProjectDeliverablesList()->TypedGetActive());
    // Matched by row id, because the app's rows and the writer's are different objects for the
    // same task.
    for (const auto& d : appDeliverables_)
      for (const auto& t : Run(d->ProjectTasksList()->TypedGetActive()))
        if (t->RowID() == of->RowID()) return t;
    // Marks the test as failed but does not stop it; the caller then gets null.
    ADD_FAILURE() << "no task " << of->RowID();
    return nullptr;
  }
  template <typename TRow>
  static std::vector<std::shared_ptr<TRow>> LiveRows(const std::shared_ptr<TRow>& list) {
    std::vector<std::shared_ptr<TRow>> live;
    // Rows() can still list a row whose object is destroyed or about to be, for instance right
    // after a removal. Those are dropped, so the tests count only what remains on the screen.
    for (const auto& row : list->Rows())
      if (row->GetGameObject() && !row->GetGameObject()->IsDestroyRequested() && row->GetGameObject()->Exists())
        live.push_back(std::static_pointer_cast<TRow>(row));
    return live;
  }
  template <typename TRow>
  static std::vector<std::string> Names(const std::shared_ptr<TRow>& list) {
    std::vector<std::string> names;
    for (const auto& row : LiveRows(list)) names.push_back(row->nameText->GetText());
    return names;
  }

 private:
  std::shared_ptr<DbProjectMaster> appProject_;
  std::vector<std::shared_ptr<DbProjectDeliverables>> appDeliverables_;
};

TEST_F(TaskLists, DocumentRowsOpenOnlyWebLinksCopyEditAndSkipAStaleLink) {
  const auto https = NewDoc("Plan", "https://example.org/plan");
  // Stored and listed like any document; only opening it is refused.
  const auto script = NewDoc("Trap", "javascript:alert(1)");
  auto task = WriterTask(0);
  // The id without a document stands in the middle, so the test also shows that the rows after it
  // are still built.
  task->DocList()->SetItems({https->RowID(), 987654, script->RowID()});
  Flush();
  SignInAs(owner);
  const auto appTask = AppTask(task);
  auto list = UI::LW::BuildTaskDocumentList(Canvas(), false);
  // Drops the warnings of the sign-in, so that those checked below come from building the list.
  log.Clear();
  Run(list->Initialize(appTask, nullptr, [] {}));
  driver.Step();
  // The stale id is left out with a warning; the others listed.
  EXPECT_THAT(Names(list), ElementsAre("Plan", "Trap"));
  EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr("987654")));
  const auto rows = LiveRows(list);

  // The two ways to open are both used: the open button on the first row, the row's own button on
  // the second.
  ASSERT_TRUE(rows[0]->openButton->Click());
  driver.Step();
  EXPECT_EQ(Notification(), "Opening document in browser");
  ASSERT_TRUE(rows[1]->GetComponent<Platform::Button>()->Click());
  driver.Step();
  EXPECT_EQ(Notification(), "Only web links can be opened");
  // Only the first link reached the platform; the refused one was stopped before it.
  EXPECT_THAT(services.appEnvironment->OpenedUrls(), ElementsAre("https://example.org/plan"));

  ASSERT_TRUE(rows[1]->copyButton->Click());
  driver.Step();
  EXPECT_EQ(Notification(), "URL Copied");
  // Copying has no limit to web links: the text goes to the clipboard exactly as stored.
  EXPECT_THAT(services.clipboard->Texts(), ElementsAre("javascript:alert(1)"));

  // Edit: the popup writes into the row; closing it renews the shown name.
  ASSERT_TRUE(rows[0]->editButton->Interactable());
  ASSERT_TRUE(rows[0]->editButton->Click());
  driver.Step();
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::DocumentPopupScript>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Document()->RowID(), https->RowID());
  // Writes straight into the live row the popup edits. The list does not show the name until the
  // popup closes.
  popup->Document()->SetName("Plan B");
  popup->Close();
  driver.Step();
  EXPECT_EQ(rows[0]->nameText->GetText(), "Plan B");
  // Back closes it as well, and the name is read again.
  ASSERT_TRUE(rows[0]->editButton->Click());
  driver.Step();
  const auto again = Platform::SceneManager::FindComponent<UI::Popups::DocumentPopupScript>();
  ASSERT_NE(again, nullptr);
  again->Document()->SetName("Plan C");
  // OnGoBack answers false although the popup goes away; the row then shows "Plan C", as it did
  // after Close.
  EXPECT_FALSE(again->OnGoBack());
  driver.Step();
  EXPECT_EQ(rows[0]->nameText->GetText(), "Plan C");
  Flush();
  // A new client has no row in memory, so the name it sees can only come from the service.
  Client::KelvoraClient reader{BaseUrl()};
  EXPECT_EQ(Client::ServiceTesting::Wait(reader.GetRow<DbProjectDocs>(https->RowID(), false))->Name(), "Plan C");
}

TEST_F(TaskLists, EditFollowsEditAndRemovalFollowsDelete) {
  const auto doc = NewDoc("Plan", "https://example.org/plan");
  auto task = WriterTask(0);
  task->DocList()->SetItems({doc->RowID()});
  Flush();
  // Viewing is enough to see the row and open the document, while editing and removing stay
  // disabled.
  SignInAs(stranger);  // the project's set gives everyone View only
  auto list = UI::LW::BuildTaskDocumentList(Canvas(), true);
  Run(list->Initialize(AppTask(task), nullptr, [] {}));
  driver.Step();
  const auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_FALSE(rows[0]->editButton->Interactable());
  EXPECT_FALSE(rows[0]->deleteButton->Interactable());
  EXPECT_TRUE(rows[0]->openButton->Interactable());
}

TEST_F(TaskLists, RemovingADocumentAsksFirstAndTakesEveryLinkOfItOutOfTheTaskOnly) {
  const auto keep = NewDoc("Plan", "https://example.org/plan");
  // Braces and a percent sign would be altered if the name were treated as a format; the question
  // must show it unchanged.
  const auto braces = NewDoc("{1} 100%", "https://example.org/x");
  auto task = WriterTask(0);
  // Linked twice on purpose: the list shows one row for it, so three links give two rows, and one
  // removal has to take out both links.
  task->DocList()->SetItems({braces->RowID(), keep->RowID(), braces->RowID()});
  Flush();
  SignInAs(owner);
  const auto appTask = AppTask(task);
  auto list = UI::LW::BuildTaskDocumentList(Canvas(), true);
  int refreshes = 0;
  Run(list->Initialize(appTask, nullptr, [&] { ++refreshes; }));
  driver.Step();
  auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 2U);
  // Picks the row by its document, so the test does not depend on the order of the two rows.
  const auto target = rows[0]->Item()->RowID() == braces->RowID() ? rows[0] : rows[1];
  ASSERT_TRUE(target->deleteButton->Interactable());

  // "No" and a dialog closed without an answer must both leave the rows and all three links as
  // they were.
  for (const std::optional<std::string>& answer : {std::optional<std::string>("No"), std::optional<std::string>()}) {
    // Taken before the click, so the wait below ends on a new dialog and not on one from the round
    // before.
    const auto asked = services.nativeDialogs->Dialogs().size();
    // The answer has to be scripted before the click that opens the dialog.
    services.nativeDialogs->ScriptDialogAnswer(answer);
    ASSERT_TRUE(target->deleteButton->Click());
    driver.RunUntil([&] { return services.nativeDialogs->Dialogs().size() > asked; }, kManyFrames);
    // Some extra frames, so that a removal wrongly started by this answer would have time to show.
    for (int i = 0; i < 10; ++i) driver.Step();
    EXPECT_EQ(LiveRows(list).size(), 2U);
    EXPECT_EQ(appTask->DocList()->Snapshot().size(), 3U);
  }
  const auto& asked = services.nativeDialogs->Dialogs().back();
  EXPECT_EQ(asked.title, "Remove Document");
  EXPECT_EQ(asked.message, "Are you sure you want to remove {1} 100%?");

  services.nativeDialogs->ScriptDialogAnswer("Yes");
  ASSERT_TRUE(target->deleteButton->Click());
  driver.RunUntil([&] { return refreshes == 1; }, kManyFrames);
  driver.Step();
  EXPECT_EQ(refreshes, 1);
  EXPECT_THAT(Names(list), ElementsAre("Plan"));
  // The links [braces, keep, braces] become [keep].
  EXPECT_THAT(appTask->DocList()->Snapshot(), ElementsAre(keep->RowID()));
  Flush();
  // On the service: the link is gone, the document stays on the project.
  Client::KelvoraClient reader{BaseUrl()};
  const auto read = Client::ServiceTesting::Wait(reader.GetRow<DbProjectTasks>(task->RowID(), false));
  EXPECT_THAT(read->DocList()->Snapshot(), ElementsAre(keep->RowID()));
  EXPECT_TRUE(Client::ServiceTesting::Wait(reader.GetRow<DbProjectDocs>(braces->RowID(), false))->IsActive());
  const auto deliverable =
      Client::ServiceTesting::Wait(reader.GetRow<DbProjectDeliverables>(deliverables[0]->RowID(), false));
  // The deliverable's own list follows its tasks: no task holds the removed document any more, so
  // it is gone here too.
  EXPECT_THAT(deliverable->DocList()->Snapshot(), ElementsAre(keep->RowID()));
}

TEST_F(TaskLists, MemberRowsShowRolesInListOrderOpenTheProfileAndGuardRemoval) {
  // The owner joins with three roles, one retired; the member is responsible for two tasks.
  auto joined = Client::DbRow::Create<DbProjectMembers>(S::Active);
  joined->SetMemberRoleID(owner.role->MemberRoleID());
  // The retired role stands between the other two, so the expected "Helper, Lead" shows both that
  // it is skipped and that the list order is kept.
  joined->RoleIDList()->SetItems({helper->RowID(), retired->RowID(), lead->RowID()});
  Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
  auto task = WriterTask(0);
  auto other = WriterTask(1);
  AssignWriter(member, task);
  AssignWriter(owner, task);
  AssignWriter(member, other);
  // The owner logged activity on the task: it cannot be removed from it.
  auto activity = Client::DbRow::Create<DbProjectActivity>(S::Completed);
  // Logged by the owner, not by the member: this one difference is what disables the remove button
  // of the owner's row only.
  activity->SetMemberRoleID(owner.role->MemberRoleID());
  activity->SetStartTime(Platform::DateTime::UtcNow() - Platform::TimeSpan(2, 0, 0));
  activity->SetEndTime(Platform::DateTime::UtcNow() - Platform::TimeSpan(1, 0, 0));
  Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(activity));
  Flush();

  SignInAs(owner);
  const auto appTask = AppTask(task);
  auto list = UI::LW::BuildTaskMemberList(Canvas());
  int refreshes = 0;
  log.Clear();
  Run(list->Initialize(appTask, nullptr, [&] { ++refreshes; }));
  driver.Step();
  auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 2U);  // the project's member order: member first, then owner
  EXPECT_EQ(rows[0]->nameText->GetText(), "Role 0");
  EXPECT_EQ(rows[0]->roleText->GetText(), "Lead");
  EXPECT_EQ(rows[1]->roleText->GetText(), "Helper, Lead");
  EXPECT_EQ(rows[1]->statusText->GetText(), "Active");
  // The retired role is left out of the text but not silently: a warning names its id.
  EXPECT_THAT(log.Warnings(), testing::Contains(HasSubstr(std::to_string(retired->RowID()))));
  // The member has no activity on this task, so it can be removed, although it is also responsible
  // for the second task.
  EXPECT_TRUE(rows[0]->deleteButton->Interactable());
  EXPECT_FALSE(rows[1]->deleteButton->Interactable());

  // The row's own button opens the profile, so this works even where removal is disabled.
  ASSERT_TRUE(rows[1]->GetComponent<Platform::Button>()->Click());
  Settle();
  ASSERT_FALSE(LWOpened().empty());
  EXPECT_EQ(LWOpened().back().screen, ScreenName::LWProjectMemberProfile);
  ASSERT_EQ(LWOpened().back().args.Count(), 3);
}

TEST_F(TaskLists, RemovingAMemberReleasesItFromThisTaskOnly) {
  auto task = WriterTask(0);
  auto other = WriterTask(1);
  AssignWriter(member, task);
  // The second assignment is what must survive: removal may touch only the first task's row.
  AssignWriter(member, other);
  Flush();
  SignInAs(owner);
  const auto appTask = AppTask(task);
  auto list = UI::LW::BuildTaskMemberList(Canvas());
  int refreshes = 0;
  Run(list->Initialize(appTask, nullptr, [&] { ++refreshes; }));
  driver.Step();
  auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 1U);
  ASSERT_TRUE(rows[0]->deleteButton->Interactable());
  ASSERT_TRUE(rows[0]->deleteButton->Click());
  // The refresh is awaited because the removal goes on over several frames after the click.
  driver.RunUntil([&] { return refreshes == 1; }, kManyFrames);
  Settle();
  driver.Step();
  EXPECT_THAT(LiveRows(list), IsEmpty());
  EXPECT_EQ(Notification(), "Removed member from task");
  EXPECT_THAT(appTask->ResponsibleMRIDList()->Snapshot(), IsEmpty());
  Flush();
  Client::KelvoraClient reader{BaseUrl()};
  const auto role = Client::ServiceTesting::Wait(
      reader.GetRow<Client::Tables::DbMemberRoleMaster>(member.role->MemberRoleID(), false));
  // GetAll and not the active rows: the released row is kept and made inactive, so two rows are
  // still expected.
  const auto tasks = Client::ServiceTesting::Wait(role->MemberTasksList()->GetAll());
  ASSERT_EQ(tasks.size(), 2U);
  // For the first task both sides are false, for the other both are true, so one line checks the
  // released and the kept row.
  for (const auto& row : tasks) EXPECT_EQ(row->IsActive(), row->TaskID() == other->RowID()) << row->TaskID();
  const auto read = Client::ServiceTesting::Wait(reader.GetRow<DbProjectTasks>(task->RowID(), false));
  EXPECT_THAT(read->ResponsibleMRIDList()->Snapshot(), IsEmpty());
  // The deliverable keeps the member while its other task holds it.
  const auto deliverable =
      Client::ServiceTesting::Wait(reader.GetRow<DbProjectDeliverables>(deliverables[0]->RowID(), false));
  // The deliverable gathers the members of its tasks, so the member leaves it only when no task
  // holds it any more.
  EXPECT_THAT(deliverable->ResponsibleMRIDList()->Snapshot(), ElementsAre(member.role->MemberRoleID()));
}

TEST_F(TaskLists, TaskRowsCountDoneItemsMarkTheCriticalPathTintTheTimedTaskAndOpenIt) {
  using Client::Tables::ActionItem;
  auto planned = WriterTask(0);
  auto empty = WriterTask(1);
  // Three of the five are done (a, c and e), which gives "3/5". The task without items must show
  // "0/0".
  planned->ActionItemsList()->SetItems({ActionItem(0, "a", true), ActionItem(1, "b", false), ActionItem(2, "c", true),
                                        ActionItem(3, "d", false), ActionItem(4, "e", true)});
  planned->SetIsCriticalPath(true);
  empty->ActionItemsList()->SetItems({});
  // The owner is timing the second task.
  auto timing = Client::DbRow::Create<DbMemberTasks>(S::Active);
  timing->SetProjectID(project->RowID());
  timing->SetDeliverableID(deliverables[0]->RowID());
  timing->SetTaskID(empty->RowID());
  // A current activity is what makes this the timed task; UpdateCurrentActivity below has to find
  // it.
  timing->SetCurrentActivityID(77);
  Client::ServiceTesting::Wait(owner.role->MemberTasksList()->Add(timing));
  Flush();
  SignInAs(owner);
  // Has to run before the list is built, since the gold tint of a row depends on what the manager
  // knows as the current task.
  ASSERT_NE(Run(projects->UpdateCurrentActivity()), nullptr);
  AppTask(planned);  // holds the app's deliverables
  const auto panel = UI::LW::Base::BuildListPanel("Tasks", Canvas());
  auto list = UI::LW::Base::BuildItemRow<DeliverableTaskRow>("TaskRow", panel);
  const auto object = list->Owner();
  // The tint is read from this image, so the template's button is pointed at it before the rows
  // are copied.
  object->GetComponent<Platform::Button>()->SetTargetGraphic(object->GetComponent<Platform::Image>());
  // The plain row template is given these three texts by hand. They must exist before Initialize,
  // so that each row gets its own copy; their place on the row does not matter here.
  for (auto* text : {&list->completionText, &list->statusText, &list->criticalText})
    *text = UI::AnchoredChild("text", object, {0, 0}, {0.1f, 1})->AddComponent<UI::KVText>();
  const auto appDeliverable = Run(AppProject()->ProjectDeliverablesList()->TypedGetActive())[0];
  Run(list->Initialize(appDeliverable, nullptr, nullptr));
  driver.Step();
  const auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 2U);
  const auto background = [](const std::shared_ptr<DeliverableTaskRow>& row) {
    return row->GetComponent<Platform::Image>()->GetColor();
  };
  struct Expected {
    std::string name, completion, critical;
    bool gold;
  };
  // The number before the name counts from 1, in list order. Only the timed task is gold, and the
  // comparison below also fails if the other one is.
  const Expected expected[] = {{"1. Plan 1", "3/5", "!", false}, {"2. Plan 2", "0/0", "", true}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(rows[i]->nameText->GetText(), expected[i].name);
    EXPECT_EQ(rows[i]->completionText->GetText(), expected[i].completion);
    EXPECT_EQ(rows[i]->criticalText->GetText(), expected[i].critical);
    EXPECT_EQ(background(rows[i]) == Settings::GoldColor, expected[i].gold);
  }
  EXPECT_EQ(rows[0]->statusText->GetText(), "Active");

  ASSERT_TRUE(rows[1]->GetComponent<Platform::Button>()->Click());
  Settle();
  ASSERT_FALSE(LWOpened().empty());
  EXPECT_EQ(LWOpened().back().screen, ScreenName::LWTask);
  const auto& shown = LWOpened().back().args;
  ASSERT_EQ(shown.Count(), 3);
  // Starts at -1, which is no valid index, so a value that was never filled in cannot pass for a
  // task.
  int taskOption = -1;
  ASSERT_TRUE(shown[2].TryGet(taskOption));
  // The index counts from zero: the row shown as "2. Plan 2" opens with 1.
  EXPECT_EQ(taskOption, 1);
}

TEST_F(TaskLists, ActivityIsNewestFirstByEndElseStartAndNamesItsMember) {
  // Whole seconds, as the service stores them; the pinned clock then moves with real time only.
  const auto ticks = Platform::Time::UtcNow().Ticks();
  // A second has ten million ticks, so taking off the remainder drops the fraction: 25,000,000
  // ticks become 20,000,000, two whole seconds.
  const Platform::DateTime now(ticks - ticks % 10'000'000, Platform::DateTimeKind::Utc);
  Platform::Time::SetWallClock(now);
  auto task = WriterTask(0);
  // Ended yesterday; running since an hour ago (its start is later than the other's end).
  auto ended = Client::DbRow::Create<DbProjectActivity>(S::Completed);
  ended->SetMemberRoleID(member.role->MemberRoleID());
  // From 26 to 24 hours ago, which is the "2:00" expected below.
  ended->SetStartTime(now - Platform::TimeSpan(26, 0, 0));
  ended->SetEndTime(now - Platform::TimeSpan(24, 0, 0));
  // Two items completed, shown as "2".
  ended->ActionItemsCompletedList()->SetItems({0, 1});
  Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(ended));
  // Has no end time, so its start decides its place: 1:05 hours ago is later than the other's end
  // 24 hours ago, which puts it first.
  auto running = Client::DbRow::Create<DbProjectActivity>(S::InProgress);
  running->SetMemberRoleID(member.role->MemberRoleID());
  running->SetStartTime(now - Platform::TimeSpan(1, 5, 0));
  Client::ServiceTesting::Wait(task->ProjectActivityList()->Add(running));
  Flush();
  SignInAs(owner);
  Platform::Time::SetWallClock(now);  // the frames of the sign-in moved it on
  auto list = UI::LW::BuildTaskActivityList(Canvas());
  const auto appTask = AppTask(task);
  // Taken after AppTask, so the searches made to find the task are not counted.
  const auto searchesBefore = transport->Searches().size();
  Run(list->Initialize(appTask, nullptr, nullptr));
  // The member of both activities is searched once, with its id listed once.
  std::vector<std::string> memberSearches;
  const auto searches = transport->Searches();
  for (auto i = searchesBefore; i < searches.size(); ++i)
    if (searches[i].find("mrm.memberRoleID") != std::string::npos) memberSearches.push_back(searches[i]);
  ASSERT_EQ(memberSearches.size(), 1U);
  // The closing brace right after the id shows that it is listed once; both activities name the
  // same member, and a repeated id would not match.
  EXPECT_THAT(memberSearches[0], HasSubstr("{" + std::to_string(member.role->MemberRoleID()) + "}"));
  driver.Step();
  auto rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0]->Item()->RowID(), running->RowID());
  EXPECT_EQ(rows[0]->nameText->GetText(), "Role 0");
  EXPECT_EQ(rows[1]->nameText->GetText(), "Role 0");
  // The pinned clock moves on with the frames of the build: the running duration lies between
  // the one at the pinned time and the one at the clock's time now.
  const auto minutesOf = [](const std::string& text) {
    // Turns hours and minutes into minutes: "2:00" gives 120. Text without a colon gives -1, which
    // fails the lower bound instead of passing unnoticed.
    const auto colon = text.find(':');
    return colon == std::string::npos ? -1 : std::stoi(text.substr(0, colon)) * 60 + std::stoi(text.substr(colon + 1));
  };
  const auto runningMinutes = [&](int atLeast, Platform::DateTime pinned) {
    // One minute is added for the part that the cast cuts off. If the clock moved ten seconds,
    // `elapsed` is 1 and a duration of 65 or 66 minutes is accepted.
    const int elapsed = static_cast<int>((Platform::Time::UtcNow() - pinned).TotalMinutes()) + 1;
    const int shown = minutesOf(rows[0]->durationText->GetText());
    EXPECT_GE(shown, atLeast) << rows[0]->durationText->GetText();
    EXPECT_LE(shown, atLeast + elapsed) << rows[0]->durationText->GetText();
  };
  runningMinutes(65, now);
  EXPECT_EQ(rows[0]->statusText->GetText(), "In Progress");
  EXPECT_EQ(rows[1]->durationText->GetText(), "2:00");
  EXPECT_EQ(rows[1]->actionItemsText->GetText(), "2");
  EXPECT_EQ(rows[0]->dateText->GetText(), Extensions::ToShortDateString(now - Platform::TimeSpan(1, 5, 0)));

  // Two hours on, a rebuilt list shows the running activity two hours longer; the ended one stays.
  const auto later = now + Platform::TimeSpan(2, 0, 0);
  Platform::Time::SetWallClock(later);
  // Clears the first build, so that the same list object can be initialized a second time.
  list->ResetDisplay();
  list->Owner()->Parent()->SetActive(true);  // the host opens the list again
  driver.Step();
  Run(list->Initialize(appTask, nullptr, nullptr));
  driver.Step();
  // Fetched again, because the rows of the first build no longer belong to the list.
  rows = LiveRows(list);
  ASSERT_EQ(rows.size(), 2U);
  // Started 1:05 before `now` and seen two hours later: 3:05, or 185 minutes.
  runningMinutes(3 * 60 + 5, later);
  // A finished activity is measured from its start to its end, so moving the clock does not change
  // it.
  EXPECT_EQ(rows[1]->durationText->GetText(), "2:00");

  ASSERT_TRUE(rows[1]->GetComponent<Platform::Button>()->Click());
  Settle();
  ASSERT_FALSE(LWOpened().empty());
  EXPECT_EQ(LWOpened().back().screen, ScreenName::LWActivity);
  const auto& shown = LWOpened().back().args;
  ASSERT_EQ(shown.Count(), 1);
  std::shared_ptr<DbProjectActivity> shownActivity;
  // The screen gets the activity row itself as its only argument; it is the app's object, so it is
  // compared with the writer's by id.
  ASSERT_TRUE(shown[0].TryGet(shownActivity));
  EXPECT_EQ(shownActivity->RowID(), ended->RowID());
}

}  // namespace
}  // namespace Kelvora::App::Testing
