// The project-work home, the project list, the own task tree and the one-project display base on
// the test service: projects made through the app's project manager for the signed-in member,
// activities started on the owner's default task, member-project rows added through the role's
// own list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"
#include "Kelvora.App.Screens/LW/LWEnterActivityScreenScript.h"
#include "Kelvora.App.Screens/LW/LWHomeScreenScript.h"
#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using S = Client::DbStatusMasterKeys;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The initializer does the work: it registers the service environment during static
// initialization, before the tests run. Nothing reads the pointer afterwards, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kHome = ScreenName::LWHome;
constexpr auto kProjects = ScreenName::LWViewProjects;
constexpr auto kTasks = ScreenName::LWMyTasks;

// Two clients work side by side here: `writer` stands for another device, while
// `database->Client()` is the app's own. Rows handed to the app's managers come from the app's
// client. Each helper ends with Settle, so a test goes on only when both clients have finished
// writing.
class ProjectHomeScreens : public ScreenTest {
 protected:
  ProjectHomeScreens() {
    // One permission set that lets everyone view. Its RowID is read only after the insert was
    // waited for, and Create then hands it to each project's defaults.
    auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(Client::PermissionsFlags::View);
    Client::ServiceTesting::Wait(writer.Insert(set));
    viewSet = set->RowID();
    // The set was written by the other client, so the app's caches are refreshed before a project
    // uses it. The cast is there because UpdateCaches is called on the concrete manager.
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());
  }

  // The three rows that one Create call yields. Start needs both the task, which takes the
  // activity, and the member task, which names the running one.
  struct Work {
    std::shared_ptr<DbProjectMaster> project;
    std::shared_ptr<DbProjectTasks> task;
    std::shared_ptr<DbMemberTasks> memberTask;
  };
  // A project of that role (the app's row of it) made as the create screen makes one.
  Work Create(std::int64_t ownerRoleID, const std::string& name) {
    const auto owner = Run(members->GetRole(ownerRoleID));
    // Made on the app's client, not on `writer`, so the screens later meet this very client's
    // rows.
    auto project = DbProjectMaster::Create(*database->Client(), S::Active);
    project->SetMemberRoleID(ownerRoleID);
    project->SetName(name);
    auto creating = AppManager::Projects()->CreateProject(owner, project,
                                                         Data::ProjectDefaults(31, viewSet, {}, {}, {}));
    // CreateProject gives back the owner's default task and the member's row for it. Later steps
    // change these two instead of looking them up.
    auto [task, memberTask] = Run(std::move(creating));
    Settle();
    return {project, task, memberTask};
  }
  // A running activity of the signed-in owner on the work's default task.
  std::shared_ptr<DbProjectActivity> Start(const Work& work) {
    // An activity counts as running through three marks set here: its own InProgress status, the
    // task's InProgress status and the member task's current activity ID.
    auto activity = Client::DbRow::Create<DbProjectActivity>(S::InProgress);
    activity->SetMemberRoleID(members->Current()->MemberRoleID());
    activity->SetStartTime(Platform::DateTime(2026, 12, 27, 9, 0, 0));
    // Awaited before the lines below, since they store the RowID of the added activity.
    Run(work.task->ProjectActivityList()->Add(activity));
    work.task->SetStatus(S::InProgress);
    work.memberTask->SetCurrentActivityID(activity->RowID());
    work.memberTask->ActivityIDList()->Add(activity->RowID());
    Settle();
    return activity;
  }
  // A member-project row of the signed-in role for the project.
  void AddMemberProject(const std::shared_ptr<DbProjectMaster>& project, S status) {
    // The status decides how the project is listed: Invited adds the invitation text to its card,
    // Active only links the project to the role.
    auto row = Client::DbRow::Create<DbMemberProjects>(status);
    row->SetProjectID(project->RowID());
    Run(members->Current()->MemberProjectsList()->Add(row));
    Settle();
  }
  // Waits for both write queues, the other device's first and then the app's. Each wait must
  // return an empty result, so a write that went wrong fails the test here and not at some later
  // read.
  void Settle() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  std::shared_ptr<Platform::GameObject> Cards() { return driver.Find(Path(kProjects, "Body/contentTransform")); }
  std::vector<std::string> CardNames() {
    std::vector<std::string> names;
    // Inactive children are skipped, so the names are those a user would see, in display order.
    // The first text component of a card is taken as its name.
    for (const auto& card : Cards()->Children())
      if (card->ActiveSelf()) names.push_back(card->GetComponentInChildren<UI::KVText>()->GetText());
    return names;
  }
  // `#` plus a number addresses a child by position: index 0 reads
  // "Body/contentTransform/#0/bodyText", the text of the top card.
  std::string CardBody(std::size_t index) {
    return driver.ReadText(Path(kProjects, "Body/contentTransform/#" + std::to_string(index) + "/bodyText"));
  }
  // Walks the openings from the newest back, so the latest one of that screen wins. A screen that
  // was not opened gives nullopt, which the tests read as false.
  std::optional<OpenedScreen> LastOpened(ScreenName screen) {
    for (auto it = Opened().rbegin(); it != Opened().rend(); ++it)
      if (it->screen == screen) return *it;
    return std::nullopt;
  }

  // RowID of the everyone-may-view set. The constructor fills it, so 0 is never seen by a test.
  std::int64_t viewSet = 0;
};

TEST_F(ProjectHomeScreens, HomeButtonsOpenTheirScreens) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  struct Case {
    const char* button;
    ScreenName target;
  };
  for (const auto& [button, target] : {Case{"myProjectsButton", kProjects}, Case{"myTasksButton", kTasks},
                                       Case{"findProjectButton", ScreenName::LWFindProjects},
                                       Case{"createProjectButton", ScreenName::LWCreateProject}}) {
    SCOPED_TRACE(button);
    // Home is opened again in each round because the previous click has led away from it.
    Open(kHome);
    driver.Click(Path(kHome, button));
    Idle();
    EXPECT_EQ(Shown(), target);
  }
}

// A created project alone is not enough for the button: the default task exists at the first
// opening, yet nothing is being timed.
TEST_F(ProjectHomeScreens, ActivityButtonShowsWhileTimingAndEntersTheRunningActivity) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  const auto work = Create(ana.role->MemberRoleID(), "Harbour");
  Open(kHome);
  EXPECT_FALSE(Visible(kHome, "currentActivityButton"));

  const auto activity = Start(work);
  // Home was opened before the activity started, so it is opened anew to let the load find the
  // running activity.
  Open(kHome);
  ASSERT_TRUE(Visible(kHome, "currentActivityButton"));
  driver.Click(Path(kHome, "currentActivityButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LWEnterActivity);
  const auto entering = Platform::SceneManager::FindComponent<Screens::LW::LWEnterActivityScreenScript>();
  ASSERT_TRUE(entering);
  // These are assertions, not expectations, because the comparisons below dereference the task and
  // the activity.
  ASSERT_TRUE(entering->task);
  ASSERT_TRUE(entering->Activity());
  EXPECT_EQ(entering->task->RowID(), work.task->RowID());
  EXPECT_EQ(entering->Activity()->RowID(), activity->RowID());
}

// The button can be older than the state behind it. Home was drawn while the activity ran, so the
// click has to look at the member task again, stay on home and take the button away.
TEST_F(ProjectHomeScreens, ActivityButtonAfterTheActivityEndedLoadsNothingAndHides) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  const auto work = Create(ana.role->MemberRoleID(), "Harbour");
  Start(work);
  Open(kHome);
  ASSERT_TRUE(Visible(kHome, "currentActivityButton"));

  work.memberTask->SetCurrentActivityID(std::nullopt);  // ended on another screen meanwhile
  Settle();
  driver.Click(Path(kHome, "currentActivityButton"));
  Idle();
  EXPECT_EQ(Shown(), kHome);
  // Shown alone would miss an activity screen that was opened and left at once; the record of
  // openings does not.
  EXPECT_FALSE(LastOpened(ScreenName::LWEnterActivity));
  EXPECT_FALSE(Visible(kHome, "currentActivityButton"));
}

TEST_F(ProjectHomeScreens, ProjectListWithoutProjectsShowsTheNoticeOnly) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  // Drops the requests of the sign-in, so the searches checked below are those of opening the
  // list. Each also holds for an empty list, so no search at all passes too.
  transport->Clear();
  Open(kProjects);
  EXPECT_THAT(transport->Searches(), Each(Not(HasSubstr("pm5."))));  // no project read
  EXPECT_TRUE(Visible(kProjects, "noneMessage"));
  EXPECT_TRUE(CardNames().empty());
}

// Created in the order Alpha, Beta, Cove and expected in reverse. Alpha is reached both as an own
// project and through the extra Active row, and must still give one card.
TEST_F(ProjectHomeScreens, ProjectListShowsNewestFirstWithInvitationsAndOneCardPerProject) {
  const auto ana = NewMember("ana@example.org");
  const auto bo = NewMember("bo@example.org");
  SignIn(ana.role);
  const auto alpha = Create(ana.role->MemberRoleID(), "Alpha");
  const auto beta = Create(ana.role->MemberRoleID(), "Beta");
  // Bo owns this one. Ana is linked to it by the Invited row added next, which also puts the
  // invitation text on card 0.
  const auto invite = Create(bo.role->MemberRoleID(), "Cove");
  AddMemberProject(invite.project, S::Invited);
  AddMemberProject(alpha.project, S::Active);  // a second row of one project

  Open(kProjects);
  EXPECT_FALSE(Visible(kProjects, "noneMessage"));
  EXPECT_THAT(CardNames(), ElementsAre("Cove", "Beta", "Alpha"));
  EXPECT_THAT(CardBody(0), HasSubstr("Invited to join"));
  EXPECT_THAT(CardBody(1), Not(HasSubstr("Invited to join")));
}

// More cards than the screen holds: the last one lies below the list's area, unreachable by a
// tap, until the list is scrolled; then a tap there reaches it.
TEST_F(ProjectHomeScreens, ProjectListScrollsToCardsBelowTheScreen) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  for (int i = 0; i < 10; ++i) Create(ana.role->MemberRoleID(), "Project " + std::to_string(i));
  Open(kProjects);
  ASSERT_EQ(CardNames().size(), 10U);
  const auto area = driver.GetComponent<Platform::RectTransform>(Path(kProjects, "Body"));
  const auto last = driver.GetComponent<Platform::RectTransform>(Path(kProjects, "Body/contentTransform/#9"));
  // Middle of a rectangle: with Y 100 and Height 50 it is at 125. Testing the centre leaves out a
  // card of which only an edge shows.
  const auto centre = [](const Platform::Rect& r) { return Platform::Vector2{r.X + r.Width / 2, r.Y + r.Height / 2}; };
  // The starting condition of the test: were the last card already in the area, the loop below
  // would not scroll at all and the test would prove nothing.
  ASSERT_FALSE(area->ScreenRect().Contains(centre(last->ScreenRect())));

  // At most 40 steps, so a list that does not move ends in the failed assertion below and not in
  // an endless loop.
  for (int i = 0; i < 40 && !area->ScreenRect().Contains(centre(last->ScreenRect())); ++i)
    driver.Scroll(Path(kProjects, "Body/contentTransform/#0"), {0, -1});
  ASSERT_TRUE(area->ScreenRect().Contains(centre(last->ScreenRect())));
  // What a tap there reaches: the card or one of its parts.
  Platform::Layout::Rebuild();
  const auto hit = Platform::Layout::HitTest(centre(last->ScreenRect()));
  ASSERT_TRUE(hit);
  // The hit may be the card itself or something inside it. The added "/" keeps out a sibling whose
  // path merely begins with the same characters.
  const auto card = last->Owner()->Path();
  EXPECT_TRUE(hit->Path() == card || hit->Path().starts_with(card + "/")) << hit->Path();
}

TEST_F(ProjectHomeScreens, MyTasksShowsTheTreeOrTheNotice) {
  const auto ana = NewMember("ana@example.org");
  SignIn(ana.role);
  Open(kTasks);
  EXPECT_TRUE(Visible(kTasks, "noneMessage"));
  EXPECT_FALSE(Visible(kTasks, "Body/MyTasks"));

  // The owner gets a default task with the new project, which is enough to replace the notice by
  // the tree at the next opening.
  Create(ana.role->MemberRoleID(), "Harbour");
  Open(kTasks);
  EXPECT_FALSE(Visible(kTasks, "noneMessage"));
  EXPECT_TRUE(Visible(kTasks, "Body/MyTasks"));
}

// Leaves the list while its project read is held back, then lets the answer arrive. The late
// answer must neither bring the list back nor add cards to it.
TEST_F(ProjectHomeScreens, AProjectListLeftWhileItsProjectsAreReadIsLeftAlone) {
  const auto ana = NewMember("ana@example.org");
  const auto bo = NewMember("bo@example.org");
  // Written by another device, so the app has to read the project when the list loads.
  auto project = DbProjectMaster::Create(writer, S::Active);
  project->SetMemberRoleID(bo.role->MemberRoleID());
  project->SetName("Cove");
  project->SetPermissionsID(viewSet);
  // Waited for before the link is made, because the link stores this row's ID.
  Client::ServiceTesting::Wait(writer.Insert(project));
  auto link = Client::DbRow::Create<DbMemberProjects>(S::Active);
  link->SetProjectID(project->RowID());
  Client::ServiceTesting::Wait(ana.role->MemberProjectsList()->Add(link));
  Settle();
  SignIn(ana.role);

  // One predicate serves twice: it picks the requests to hold and it recognises in the sent ones
  // that the load has reached its project read.
  const auto isProjectRead = [](const Client::HttpRequest& request) {
    return request.Body.find("pm5.") != std::string::npos;
  };
  transport->Hold(isProjectRead);
  // Started without waiting for it: the load cannot finish while its read is held, so awaiting it
  // here would stall the test.
  Platform::Forget(app()->LoadScreen(kProjects));
  // Continues only once the read has been sent. Leaving earlier would test a load that had not yet
  // begun to wait.
  driver.RunUntil(
      [&] {
        const auto sent = transport->Requests();
        return std::any_of(sent.begin(), sent.end(), isProjectRead);
      },
      kManyFrames, std::chrono::seconds(10));
  // Taken while the list is still shown. The shared pointer keeps the object readable after the
  // screen has changed, so its children can be counted again at the end.
  const auto cards = Cards();
  ASSERT_TRUE(cards);
  const auto before = cards->Children().size();
  Run(app()->LoadScreen(ScreenName::LWFindProjects));  // the read still held
  transport->Release();
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LWFindProjects);
  EXPECT_EQ(cards->Children().size(), before);
}

// --- the display base, on a small scene of two lists ---

class CountedRow final : public UI::LW::Base::ProjectItemScript<DbProjectMaster, int, CountedRow> {
 public:
  // What a test sets and reads about a list's builds. `builds` counts started builds, failed ones
  // included; `failNext` works once; without a `gate` a build runs straight through.
  struct Log {
    int builds = 0;
    bool loadingSeen = false;
    bool failNext = false;
    std::optional<Platform::TaskCompletionSource<>> gate;
  };
  std::shared_ptr<Log> log = std::make_shared<Log>();

  [[nodiscard]] Platform::Task<> Initialize(ParentPtr parent, FieldPtr infoField, RefreshAction refresh) override {
    // The coroutine keeps its own hold on the log, so the log outlives a row that is destroyed
    // while the build waits.
    const auto shared = log;
    ++shared->builds;
    if (shared->gate) {
      // The task is taken out of the gate before the wait, so the test may reset the optional
      // right after it sets the result.
      auto waiting = shared->gate->GetTask();
      co_await std::move(waiting);
    }
    shared->loadingSeen = AppManager::Popups()->IsLoading();
    if (shared->failNext) {
      // Cleared before the throw, so that the next click builds normally.
      shared->failNext = false;
      throw Platform::InvalidOperationException("build failed");
    }
    // Two items, so a finished build leaves two rows: the 2U that the tests compare Copies with.
    auto building = ProjectItemScript::Initialize(std::move(parent), std::move(infoField), std::move(refresh),
                                                  std::vector<int>{1, 2});
    co_await std::move(building);
  }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<CountedRow>(*this);
  }

 protected:
  // The per-item step does nothing and counts nothing; `builds` therefore stands for whole lists,
  // not for single rows.
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr, RefreshAction) override { co_return; }
};

class TwoLists final : public Screens::LW::LWDisplayBaseScreenScript {
 public:
  // Passes the list to the base's click handling together with the way to build it. Initialize is
  // virtual, so the call through the base reference runs CountedRow's counting version.
  Platform::Task<> Open(const std::shared_ptr<CountedRow>& list) {
    std::function<Platform::Task<>(UI::LW::Base::ProjectItemScript<DbProjectMaster, int, CountedRow>&)> build =
        [project = Project()](auto& rows) { return rows.Initialize(project, nullptr, nullptr); };
    return OnClickCountCell<DbProjectMaster, int, CountedRow>(list, std::move(build));
  }
};

class DisplayBase : public ScreenTest {
 protected:
  DisplayBase() {
    const auto ana = NewMember("ana@example.org");
    SignIn(ana.role);
    root = Platform::GameObject::Create("TwoLists");
    screen = root->AddComponent<TwoLists>();
    project = DbProjectMaster::Create(*database->Client(), S::Active);
    // Must come before the first Open, which captures the project this load stores.
    Run(screen->OnScreenLoaded(Data::Args({Data::Arg(project)})));
    // Pointers to the two members let one loop fill both. Each list gets a panel of its own,
    // hidden at first, so it is the click that has to show it.
    for (auto* list : {&first, &second}) {
      auto panel = UI::LW::Base::BuildListPanel(list == &first ? "First" : "Second", root);
      *list = UI::LW::Base::BuildItemRow<CountedRow>("Row", panel);
      panel->SetActive(false);
    }
  }
  void Click(const std::shared_ptr<CountedRow>& list) {
    Platform::Forget(screen->Open(list));
    Idle();
  }
  static std::size_t Copies(const std::shared_ptr<CountedRow>& list) { return list->Rows().size(); }

  // A list's Owner is its row object and the Owner's Parent is the panel around it; the tests read
  // the panel's active state to see which list is shown.
  std::shared_ptr<Platform::GameObject> root;
  std::shared_ptr<TwoLists> screen;
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<CountedRow> first, second;
};

TEST_F(DisplayBase, BuildsOnceUnderTheIndicatorAndKeepsRowsAcrossPanels) {
  EXPECT_EQ(screen->Project(), project);
  EXPECT_EQ(screen->CurrentDisplay(), nullptr);

  first->log->gate.emplace();
  Platform::Forget(screen->Open(first));
  // The count rises before the gate is awaited, so at this point the build has begun and stands
  // still. That makes the loading indicator observable.
  driver.RunUntil([&] { return first->log->builds == 1; }, kManyFrames, std::chrono::seconds(10));
  EXPECT_TRUE(AppManager::Popups()->IsLoading());
  first->log->gate->SetResult();
  // Removed so that the rebuild after ResetDisplay does not meet a gate.
  first->log->gate.reset();
  Idle();
  EXPECT_TRUE(first->log->loadingSeen);
  EXPECT_FALSE(AppManager::Popups()->IsLoading());
  EXPECT_EQ(Copies(first), 2U);
  EXPECT_EQ(screen->CurrentDisplay(), first->Owner()->Parent());

  Click(first);  // built: shown again, nothing rebuilt
  EXPECT_EQ(first->log->builds, 1);
  Click(second);
  EXPECT_FALSE(first->Owner()->Parent()->ActiveSelf());
  EXPECT_TRUE(second->Owner()->Parent()->ActiveSelf());
  Click(first);
  EXPECT_EQ(first->log->builds, 1);
  EXPECT_EQ(Copies(first), 2U);
  EXPECT_FALSE(second->Owner()->Parent()->ActiveSelf());

  first->ResetDisplay();  // rows gone, panel hidden: the next click builds again
  Click(first);
  EXPECT_EQ(first->log->builds, 2);
  EXPECT_EQ(Copies(first), 2U);
  EXPECT_TRUE(first->Owner()->Parent()->ActiveSelf());
}

TEST_F(DisplayBase, DestroyedCurrentPanelAndFailedBuildAreRecovered) {
  Click(first);
  // The screen still has this panel as its current display, and the next click would have to hide
  // it.
  Platform::Destroy(first->Owner()->Parent());
  Idle();
  Click(second);  // the old panel is gone: no failure
  EXPECT_EQ(screen->CurrentDisplay(), second->Owner()->Parent());

  auto third = UI::LW::Base::BuildItemRow<CountedRow>("Row", UI::LW::Base::BuildListPanel("Third", root));
  third->log->failNext = true;
  // Awaited with Run, unlike Click, so that the exception reaches the test.
  EXPECT_THROW(Run(screen->Open(third)), Platform::InvalidOperationException);
  Idle();
  EXPECT_TRUE(third->Owner()->ActiveSelf());  // not built
  EXPECT_TRUE(third->Owner()->Parent()->ActiveSelf());
  Click(third);
  // The failed attempt and the good one: 1 + 1.
  EXPECT_EQ(third->log->builds, 2);
  EXPECT_EQ(Copies(third), 2U);
}

TEST_F(DisplayBase, ArgumentFailuresKeepTheirTexts) {
  // A second screen, because the fixture's own one has already taken a project.
  auto other = root->AddComponent<TwoLists>();
  // Returns the text of the failure, or an empty string when the load succeeds, which then differs
  // from the expected texts.
  const auto message = [&](const Data::Args& args) -> std::string {
    try {
      Run(other->OnScreenLoaded(args));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  EXPECT_EQ(message(Data::Args()), "There was no data at the given index in the collection.");
  EXPECT_THAT(message(Data::Args({Data::Arg(std::int32_t{3})})), HasSubstr("Data type: "));
  // Handled apart from `message` because the parameter name is checked, which needs the exact
  // exception type. Any other exception leaves the try and fails the test.
  try {
    Run(other->OnScreenLoaded(Data::Args::Missing()));
    ADD_FAILURE() << "a missing argument list was taken";
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "data");
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
