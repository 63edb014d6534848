/*
 * Drives the app's screen navigation through moves, backs, vetoes and failures, and checks the
 * outcome in the back stack, the arguments still pending and a shared journal. A test first
 * declares its scenes with Screen(), then moves with Go() or Back(), which also wait until the new
 * screen's handlers are done. Recorders in the scenes and managers write "cleanup:", "load:" and
 * "loaded:" entries into the journal, so the order of calls can be compared as text. Tests that
 * hold a load handler open call LoadScreen directly, since settling would wait for that handler.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvora.App/Data/ScreenReturnData.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Engine/Input.h"
#include "tests/Kelvora.App/StartTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Data::Arg;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Navigation : public StartTest {
 protected:
  Navigation() {
    Start();
    // Whatever starting the app wrote is dropped, so a test's expectations hold just what its own
    // moves cause.
    journal->clear();
  }

  // Forward, to the end of the move (the new screen's handlers included).
  bool Go(ScreenName screen, std::vector<Arg> data = {}) {
    // The answer is false when the move did not end on the screen asked for: after a veto, on
    // closing the application, or when the update screen was shown instead.
    const bool loaded = Wait(app()->LoadScreen(screen, false, std::move(data)));
    Settle();
    return loaded;
  }
  // GoBack's outcome is not returned, so a test reads it from the current screen and the stack. A
  // failure still comes out of Wait as an exception.
  void Back() {
    Wait(app()->GoBack());
    Settle();
  }
  // Until the shown screen's handlers are done.
  void Settle() {
    // Both conditions matter: the indicator is up while load handlers run, and pending arguments
    // belong to a screen that has not taken them yet. With a handler held open, or an argument
    // added without a move to take it, this condition is not reached.
    driver.RunUntil(
        [] { return !AppManager::Popups()->IsLoading() && AppManager::Screens()->PendingSendData().empty(); });
  }
  // Packs arguments as a return data object. That form sends them to the stack entry of the screen
  // being left; plain arguments go to the load handlers of the next screen.
  static std::shared_ptr<Data::ScreenReturnData> ReturnData(std::vector<Arg> items) {
    return std::make_shared<Data::ScreenReturnData>(std::move(items));
  }
};

// Leaving home asks its returnData for {"rows", 7}, which is stored in its stack entry. Back
// passes exactly that to home's load handlers, so the second load gets "rows,7" and not the
// "first" it was opened with. The entry is used up by the move, which leaves only the one for
// closing.
TEST_F(Navigation, ReturnDataRoundTripRebuildsTheScreenLeft) {
  Screen(ScreenName::LWHome, {.loads = {"home"}, .returnData = [] { return std::vector<Arg>{"rows", 7}; }});
  Screen(ScreenName::LWProject, {.loads = {"project"}});
  ASSERT_TRUE(Go(ScreenName::LWHome, {"first"}));
  ASSERT_TRUE(Go(ScreenName::LWProject, {"p"}));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication", "LWHome[rows,7]"));
  EXPECT_EQ(app()->PreviousScreen(), ScreenName::LWHome);
  Back();
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWHome);
  EXPECT_THAT(Take("load:"), ElementsAre("load:home:first", "load:project:p", "load:home:rows,7"));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication"));
  EXPECT_THAT(app()->PendingSendData(), IsEmpty());
}

// Plain and return arguments are mixed in two calls. The plain ones follow the move's own: s,t and
// then x,y. The return data objects go to Main's entry with the last added first, each keeping its
// inner order: {3} before {1,2} gives "Main[3,1,2]".
TEST_F(Navigation, PendingArgumentsFollowTheCallsAndReturnDataObjectsGoInReverse) {
  Screen(ScreenName::Main);
  Screen(ScreenName::SignIn, {.loads = {"signin"}});
  ASSERT_TRUE(Go(ScreenName::Main));
  app()->AddScreenLoadSendData({"x", ReturnData({1, 2})});
  app()->AddScreenLoadSendData({ReturnData({3}), "y"});
  ASSERT_TRUE(Go(ScreenName::SignIn, {"s", "t"}));
  EXPECT_THAT(Take("load:"), ElementsAre("load:signin:s,t,x,y"));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication", "Main[3,1,2]"));
}

// The layer decides before the place of registration. The screen lists d1, popup, d2, bot, yet
// popup is asked first, then the default layer's d1 and d2 in their listed order. The manager's
// "db" comes next because DbUpdate precedes BotUpdate, although the bot rule belongs to the
// screen. Each entry also names the screen being moved to.
TEST_F(Navigation, CleanupAsksByLayerInSearchOrderThenTheManagers) {
  auto manager = std::make_shared<CleanupRecorder>(journal, CleanupRule{"db", CleanupLayer::DbUpdate});
  app()->AddOtherCleanupHandler(manager);
  Screen(ScreenName::Main,
         {.cleanups = {{"d1"}, {"popup", CleanupLayer::Popup}, {"d2"}, {"bot", CleanupLayer::BotUpdate}}});
  Screen(ScreenName::SignIn);
  ASSERT_TRUE(Go(ScreenName::Main));
  journal->clear();
  ASSERT_TRUE(Go(ScreenName::SignIn));
  EXPECT_THAT(Take("cleanup:"), ElementsAre("cleanup:popup:SignIn", "cleanup:d1:SignIn", "cleanup:d2:SignIn",
                                            "cleanup:db:SignIn", "cleanup:bot:SignIn"));
}

// A third value of false in a rule is a veto, a fourth of true makes the handler throw. In each
// case the screen, stack and pending arguments must end as they were before the move, even though
// the move had already collected "p" and home's return data.
TEST_F(Navigation, AVetoOrAFailureKeepsTheScreenAndDropsWhatTheMoveAdded) {
  struct Case {
    const char* name;
    CleanupRule rule;
  };
  for (const auto& c : std::vector<Case>{{"popup veto", {"popup", CleanupLayer::Popup, false}},
                                         {"manager veto", {"db", CleanupLayer::DbUpdate, false}},
                                         {"failure", {"db", CleanupLayer::DbUpdate, true, true}}}) {
    SCOPED_TRACE(c.name);
    Screen(ScreenName::LWHome, {.returnData = [] { return std::vector<Arg>{"home rows"}; }});
    Screen(ScreenName::LWProject, {.loads = {"project"}});
    ASSERT_TRUE(Go(ScreenName::LWHome));
    // The cases share one running app, so the stack is compared with this snapshot and not with a
    // fixed list.
    const auto before = Stack();
    auto blocker = std::make_shared<CleanupRecorder>(journal, c.rule);
    app()->AddOtherCleanupHandler(blocker);
    journal->clear();

    // Go() is not used here because the failing case throws. The task is run to its end first, and
    // its result is then read per case: a veto answers false, a failure comes out as the handler's
    // exception.
    auto move = app()->LoadScreen(ScreenName::LWProject, false, {"p"});
    driver.RunUntil([&] { return move.IsCompleted(); });
    if (c.rule.fails) {
      EXPECT_THROW((void)move.Result(), Platform::InvalidOperationException);
    } else {
      EXPECT_FALSE(move.Result());
    }
    EXPECT_FALSE(AppManager::Popups()->IsLoading());
    EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWHome);
    EXPECT_EQ(Stack(), before);
    EXPECT_THAT(app()->PendingSendData(), IsEmpty());
    EXPECT_THAT(Take("load:"), IsEmpty());

    // The next move that happens carries nothing of the cancelled one.
    blocker->rule_ = CleanupRule{"db", CleanupLayer::DbUpdate};
    // The blocker stays registered for the following cases, so from here on its rule has to let
    // moves through.
    ASSERT_TRUE(Go(ScreenName::LWProject, {"q"}));
    EXPECT_THAT(Take("load:"), ElementsAre("load:project:q"));
    // One "home rows" shows that the return data collected by the cancelled move was dropped. Had
    // it stayed pending, this entry would hold it twice.
    EXPECT_EQ(Stack().back(), "LWHome[home rows]");
  }
}

// Five recorders wait on one shared hold, which proves that they are started together: if each
// were awaited before the next, only the first "load:" entry would appear. The order is depth
// first, so grandchild, child and then the canvas, followed by the second root object and last the
// manager.
TEST_F(Navigation, LoadHandlersRunChildrenFirstRootsThenManagersAllStartedTogether) {
  auto hold = std::make_shared<Platform::TaskCompletionSource<void>>();
  app()->AddOtherLoadHandler(std::make_shared<LoadRecorder>(journal, "manager", hold));
  Screen(ScreenName::Main, {.more = [this, hold](const std::shared_ptr<Platform::GameObject>& canvas) {
           canvas->AddComponent<LoadRecorder>(journal, "root1", hold);
           auto child = Platform::GameObject::Create("Child", canvas);
           child->AddComponent<LoadRecorder>(journal, "child", hold);
           Platform::GameObject::Create("Grandchild", child)->AddComponent<LoadRecorder>(journal, "grandchild", hold);
           Platform::GameObject::Create("Second")->AddComponent<LoadRecorder>(journal, "root2", hold);
         }});
  // The move counts as done once the screen is shown, while its handlers are still waiting. Go()
  // would go on to settle, which cannot happen before the hold is released.
  EXPECT_TRUE(Wait(app()->LoadScreen(ScreenName::Main, false, {"a"})));
  driver.Step(3);
  EXPECT_THAT(Take(),
              ElementsAre("load:grandchild:a", "load:child:a", "load:root1:a", "load:root2:a", "load:manager:a"));
  // The loading indicator belongs to the handlers and not to the move, so it stays up until the
  // last one has ended.
  EXPECT_TRUE(AppManager::Popups()->IsLoading());
  EXPECT_THAT(app()->PendingSendData(), IsEmpty()) << "taken by the loaded screen";
  hold->SetResult();
  driver.RunUntil([] { return !AppManager::Popups()->IsLoading(); });
  // Each of the five handlers writes one more entry after the hold is released.
  EXPECT_EQ(Take().size(), 5u);
}

// The quit is counted before the task is waited for, so it happens inside the call itself when no
// client write is in flight. The popup rule would veto an ordinary move, but it is not asked. The
// answer is false and the current screen stays Main, because no screen was shown.
TEST_F(Navigation, CloseApplicationQuitsAtOnceWithoutAskingAnyone) {
  Screen(ScreenName::Main, {.cleanups = {{"veto", CleanupLayer::Popup, false}}});
  ASSERT_TRUE(Go(ScreenName::Main));
  journal->clear();
  auto close = app()->LoadScreen(ScreenName::CloseApplication, false, {});
  EXPECT_EQ(services.appEnvironment->QuitCount(), 1);
  EXPECT_FALSE(Wait(std::move(close)));
  EXPECT_THAT(Take("cleanup:"), IsEmpty());
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::Main);
}

// Moving from SignIn to SignIn puts an entry for SignIn itself on the stack. Back would show the
// same screen again if it took that entry, so it passes over it to Main and removes both.
TEST_F(Navigation, BackSkipsEntriesOfTheScreenShown) {
  Screen(ScreenName::Main, {.loads = {"main"}});
  Screen(ScreenName::SignIn, {.loads = {"signin"}});
  ASSERT_TRUE(Go(ScreenName::Main));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication", "Main", "SignIn"));
  Back();
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::Main);
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication"));
}

// With no entry for another screen, Back falls through to the bottom one. The stack is LWHome
// without data under LWHome[kept], and the load gets the bottom entry's arguments, not "kept".
// Both entries are used up, after which Back is no longer possible.
TEST_F(Navigation, BackWhenEveryEntryNamesTheScreenShownReloadsItFromTheBottomEntry) {
  Screen(ScreenName::LWHome, {.loads = {"home"}, .returnData = [] { return std::vector<Arg>{"kept"}; }});
  Screen(ScreenName::Main);
  ASSERT_TRUE(Go(ScreenName::Main));
  // The second argument names the screen Back should lead to. LWHome is not on the stack, so the
  // whole stack is replaced by one entry for it, which puts the shown screen at the bottom.
  Wait(app()->LoadScreen(ScreenName::LWHome, ScreenName::LWHome, {}));
  Settle();
  ASSERT_TRUE(Go(ScreenName::LWHome));
  EXPECT_THAT(Stack(), ElementsAre("LWHome", "LWHome[kept]"));
  journal->clear();
  Back();
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWHome);
  EXPECT_THAT(Take("load:"), ElementsAre("load:home:"));  // the bottom entry's (empty) data
  EXPECT_THAT(Stack(), IsEmpty());
  EXPECT_FALSE(app()->CanGoBack());
}

// The repeated SignIn makes this Back pass over one entry and take another. A veto therefore has
// to restore two entries, in order and with Main's data.
TEST_F(Navigation, AVetoedBackLeavesTheStackExactlyAsItWas) {
  Screen(ScreenName::Main, {.returnData = [] { return std::vector<Arg>{"m"}; }});
  Screen(ScreenName::SignIn);
  ASSERT_TRUE(Go(ScreenName::Main));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  app()->AddOtherCleanupHandler(
      std::make_shared<CleanupRecorder>(journal, CleanupRule{"veto", CleanupLayer::Default, false}));
  const auto before = Stack();
  ASSERT_THAT(before, ElementsAre("CloseApplication", "Main[m]", "SignIn"));
  Back();
  EXPECT_EQ(Stack(), before);
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::SignIn);
}

// Without the override, leaving the project would add an entry for it. With LWHome named, the
// stack is cut back to LWHome's existing entry and the project is not recorded. That entry keeps
// its data, so Back loads home with "h".
TEST_F(Navigation, GoBackOverrideCutsTheStackToThatScreen) {
  Screen(ScreenName::LWHome, {.loads = {"home"}, .returnData = [] { return std::vector<Arg>{"h"}; }});
  Screen(ScreenName::LWProject);
  Screen(ScreenName::LWMyTasks);
  Screen(ScreenName::Main);
  ASSERT_TRUE(Go(ScreenName::LWHome));
  ASSERT_TRUE(Go(ScreenName::LWProject));
  Wait(app()->LoadScreen(ScreenName::LWMyTasks, ScreenName::LWHome, {}));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication", "LWHome[h]"));
  journal->clear();
  Back();
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWHome);
  EXPECT_THAT(Take("load:"), ElementsAre("load:home:h"));

  // Not on the stack: one entry without data.
  Wait(app()->LoadScreen(ScreenName::LWMyTasks, ScreenName::Main, {}));
  // The entry for closing the application is gone as well: a screen that is not found replaces the
  // whole stack.
  EXPECT_THAT(Stack(), ElementsAre("Main"));
}

// Main is no home screen, so moving there leaves the default MyProfile and writes no file. Moving
// to LCHome changes the value in memory and stores it on disk.
TEST_F(Navigation, AHomeScreenBecomesTheLastHomeScreen) {
  Screen(ScreenName::LCHome);
  Screen(ScreenName::Main);
  ASSERT_TRUE(Go(ScreenName::Main));
  EXPECT_EQ(app()->LastHomeScreen(), ScreenName::MyProfile);
  EXPECT_FALSE(std::filesystem::exists(DataPath() / "lhm.data"));
  ASSERT_TRUE(Go(ScreenName::LCHome));
  EXPECT_EQ(app()->LastHomeScreen(), ScreenName::LCHome);
  // Starts as a value the test does not expect, so the comparison below passes only if the file
  // was really read.
  ScreenName stored = ScreenName::CloseApplication;
  EXPECT_TRUE(FileUtils::Deserialize(Settings::LastHomeScreenFile, stored));
  EXPECT_EQ(stored, ScreenName::LCHome);
}

// The update check comes after the cleanup handlers were asked: main is asked once for SignIn and
// again for UpdateAvailable. SignIn's load handler does not run and its "s" is dropped. Main's
// return data is asked for in both moves, but the entry holds a single "m".
TEST_F(Navigation, AnUpdateBecomingRequiredStopsTheMoveAndShowsTheUpdateScreen) {
  Screen(ScreenName::Main, {.cleanups = {{"main"}}, .returnData = [] { return std::vector<Arg>{"m"}; }});
  Screen(ScreenName::SignIn, {.loads = {"signin"}});
  Screen(ScreenName::UpdateAvailable, {.loads = {"update"}});
  ASSERT_TRUE(Go(ScreenName::Main));
  services.remoteSettings->SetServiceValues(
      {{"LatestVersion-Android", std::string("2.0")}, {"MinVersion-Android", std::string("2.0")}});
  services.remoteSettings->Deliver(true);
  // Delivered values are applied from the main thread's queue. Without draining it, the move would
  // still see the old minimum version.
  Platform::MainThreadQueue::Instance().Drain();
  journal->clear();

  EXPECT_FALSE(Go(ScreenName::SignIn, {"s"}));
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::UpdateAvailable);
  EXPECT_THAT(Take(),
              ElementsAre("cleanup:main:SignIn", "cleanup:main:UpdateAvailable", "load:update:", "loaded:update"));
  EXPECT_THAT(Stack(), ElementsAre("CloseApplication", "Main[m]"));
}

// Both kinds of press have to behave alike. Each round moves from Main to SignIn again, so that
// there is a screen to go back to.
TEST_F(Navigation, TheBackKeyOrMouseButtonThreeGoesBackOnlyWhenBackIsAllowed) {
  Screen(ScreenName::Main);
  Screen(ScreenName::SignIn);
  ASSERT_TRUE(Go(ScreenName::Main));
  const std::vector<std::pair<const char*, std::function<void()>>> presses{
      {"Escape", [this] { driver.PressBack(); }},
      {"mouse button 3", [this] { driver.PressMouseButton(Platform::Input::BackMouseButton); }}};
  for (const auto& [name, press] : presses) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Go(ScreenName::SignIn));
    ASSERT_TRUE(app()->CanGoBack());

    app()->SetBackButtonAvailable(false);  // as a popup that forbids backing out does
    press();
    // Gives a move that should not happen a few frames to show itself.
    driver.Step(3);
    EXPECT_EQ(app()->CurrentScreen(), ScreenName::SignIn);

    app()->SetBackButtonAvailable(true);
    press();
    // Back is done once the entry of the screen left is gone too.
    driver.RunUntil([] { return AppManager::Screens()->CurrentScreen() == ScreenName::Main && Stack().size() == 1; });
    Settle();
  }
}

TEST_F(Navigation, TheHeaderOffersBackExactlyWhenNavigationCan) {
  Screen(ScreenName::Main);
  Screen(ScreenName::SignIn);
  Screen(ScreenName::SignUp, {.backButton = false});
  ASSERT_TRUE(Go(ScreenName::Main));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  EXPECT_TRUE(app()->BackButtonAvailable());
  EXPECT_TRUE(app()->ScreenHeader()->backButton->Interactable());
  // The click goes through the header's own button, so this covers its wiring as well as its
  // state.
  driver.Click("Canvas/Header/Back");
  driver.RunUntil([] { return AppManager::Screens()->CurrentScreen() == ScreenName::Main; });

  // The stack has an entry for Main here, so back is refused because of the screen's own setting
  // and not for lack of somewhere to go.
  ASSERT_TRUE(Go(ScreenName::SignUp));
  EXPECT_FALSE(app()->BackButtonAvailable());
  EXPECT_FALSE(app()->CanGoBack());
  EXPECT_FALSE(app()->ScreenHeader()->backButton->Interactable());
}

// The missing header is reported as a logged exception once the scene is up, and the load handlers
// are not started.
TEST_F(Navigation, ASceneWithoutAHeaderCannotBeShown) {
  Screen(ScreenName::Main, {.header = false, .loads = {"main"}});
  Wait(app()->LoadScreen(ScreenName::Main, false, {}));
  driver.Step(3);
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "The scene Main has no screen header."));
  EXPECT_THAT(Take("load:"), IsEmpty());
}

TEST_F(Navigation, CalledOffTheMainThreadItContinuesThere) {
  Screen(ScreenName::Main, {.loads = {"main"}});
  // The call is started through Platform::Run, while Wait keeps the main thread turning, which the
  // move needs in order to go on there. The argument must survive the change of thread.
  auto move = Platform::Run([] { return AppManager::Screens()->LoadScreen(ScreenName::Main, false, {"w"}); });
  EXPECT_TRUE(Wait(std::move(move)));
  Settle();
  EXPECT_THAT(Take("load:"), ElementsAre("load:main:w"));
}

// Three popups are open and one press may close only the one in front: index 2 by default, or
// index 0 once it was moved to front. The screen below must not change, although Back from it
// would be possible.
TEST_F(Navigation, BackClosesTheFrontPopupOnly) {
  struct Case {
    const char* name;
    int movedToFront;  // -1: none
    int closes;
  };
  for (const auto& c : std::vector<Case>{{"the last opened is in front", -1, 2}, {"the first moved to front", 0, 0}}) {
    SCOPED_TRACE(c.name);
    Screen(ScreenName::Main);
    Screen(ScreenName::SignIn);
    ASSERT_TRUE(Go(ScreenName::Main));
    ASSERT_TRUE(Go(ScreenName::SignIn));
    std::vector<std::shared_ptr<UI::Popups::MessagePopupScript>> popups;
    for (const char* title : {"first", "second", "third"}) {
      popups.push_back(AppManager::Popups()->Show<UI::Popups::MessagePopupScript>());
      popups.back()->Initialize(title, "text");
    }
    if (c.movedToFront >= 0) popups[static_cast<std::size_t>(c.movedToFront)]->MoveToFront();

    driver.PressBack();
    driver.RunUntil([&] { return UI::Popups::PopupBaseScript::CurrentPopups().size() == 2; });
    // Further frames let the closed popup's object go, and would reveal a second popup or the
    // screen reacting to the same press.
    driver.Step(2);
    for (std::size_t i = 0; i < popups.size(); ++i)
      EXPECT_EQ(popups[i]->Exists(), static_cast<int>(i) != c.closes) << popups[i]->Title();
    EXPECT_EQ(app()->CurrentScreen(), ScreenName::SignIn);
  }
}

// A cleanup handler that answers true once released.
class HeldCleanup final : public IScreenCleanupHandler {
 public:
  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::DbUpdate; }
  Platform::Task<bool> OnScreenCleanup(ScreenName, bool) override {
    // Without a hold the answer comes at once, so the handler can stay registered while a test
    // stops only the move it picks.
    if (hold) co_await hold->GetTask();
    co_return true;
  }
  std::shared_ptr<Platform::TaskCompletionSource<void>> hold;
};

// Two screens' handlers overlap here. Home's load handler is kept open while the next move, with
// "p" pending, is stopped in its cleanup. Home ending in that gap must not clear "p" or take the
// project's return data; home ending later must not touch the project's indicator or stack.
TEST_F(Navigation, AMoveWhileTheLastScreensHandlersStillRunKeepsEachScreensArguments) {
  struct Case {
    const char* name;
    bool homeEndsDuringTheMove;  // else it ends after the next screen's handlers
  };
  for (const auto& c : std::vector<Case>{{"home ends during the move", true}, {"home ends afterwards", false}}) {
    SCOPED_TRACE(c.name);
    auto homeHold = std::make_shared<Platform::TaskCompletionSource<void>>();
    Screen(ScreenName::LWHome, {.returnData = [] { return std::vector<Arg>{"home rows"}; },
                                .more =
                                    [this, homeHold](const std::shared_ptr<Platform::GameObject>& canvas) {
                                      canvas->AddComponent<LoadRecorder>(journal, "home", homeHold);
                                    }});
    Screen(ScreenName::LWProject, {.loads = {"project"}});
    Screen(ScreenName::Main);
    ASSERT_TRUE(Go(ScreenName::Main));
    auto cleanup = std::make_shared<HeldCleanup>();
    app()->AddOtherCleanupHandler(cleanup);
    journal->clear();

    // Home is shown; its handler still runs when the move to the project starts.
    EXPECT_TRUE(Wait(app()->LoadScreen(ScreenName::LWHome, false, {"homeArg"})));
    driver.Step(2);
    ASSERT_THAT(Take("load:"), ElementsAre("load:home:homeArg"));
    // Set only now, so the move to home was not held up. From here the move to the project stops
    // halfway, with its argument still pending.
    cleanup->hold = std::make_shared<Platform::TaskCompletionSource<void>>();
    auto move = app()->LoadScreen(ScreenName::LWProject, false, {"p"});
    driver.Step(2);
    if (c.homeEndsDuringTheMove) {
      homeHold->SetResult();
      driver.RunUntil([&] { return !journal->empty(); });
      EXPECT_THAT(Take(), ElementsAre("loaded:home"));
    }
    cleanup->hold->SetResult();
    EXPECT_TRUE(Wait(std::move(move)));
    driver.RunUntil([] { return !AppManager::Popups()->IsLoading(); });
    EXPECT_THAT(Take("load:"), ElementsAre("load:project:p"));
    EXPECT_EQ(Stack().back(), "LWHome[home rows]");
    EXPECT_TRUE(app()->CanGoBack()) << "no indicator left up with Back off";

    // Home's handler ending later changes nothing of the project screen's.
    homeHold->TrySetResult();
    // TrySetResult is used because the first case has already released the hold, and these frames
    // show any late effect of the second.
    driver.Step(3);
    EXPECT_FALSE(AppManager::Popups()->IsLoading());
    EXPECT_EQ(Stack().back(), "LWHome[home rows]");
    EXPECT_THAT(app()->PendingSendData(), IsEmpty());
    cleanup->hold.reset();
    // The rebuilt home screen waits on the same hold. It is released by now, so the load can
    // finish and Back can settle.
    Back();
    EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWHome);
    EXPECT_THAT(Take("load:"), ElementsAre("load:home:home rows"));
    homeHold->TrySetResult();
    Settle();
  }
}

TEST_F(Navigation, AScreenLeftWhileItsHeaderWaitsForItsTitleStartsNoHandlersOfTheNextScreen) {
  // Home's header takes its title from a field row that arrives only after the move on.
  Platform::TaskCompletionSource<std::shared_ptr<Client::Tables::DbFieldMaster>> title;
  // The header's field row is answered with a task that stays open, which keeps home from reaching
  // its load handlers.
  factory->database->fields["LWHome/Header"] = title.GetTask();
  Screen(ScreenName::Main);
  Screen(ScreenName::LWHome, {.loads = {"home"}, .more = [](const std::shared_ptr<Platform::GameObject>& canvas) {
                                canvas->GetComponentInChildren<UI::ScreenHeaderScript>()
                                    ->Owner()
                                    ->AddComponent<UI::FieldScript>();
                              }});
  Screen(ScreenName::LWProject, {.loads = {"project"}});
  ASSERT_TRUE(Go(ScreenName::Main));
  journal->clear();

  // Not Go(), because home cannot settle before its title arrives.
  EXPECT_TRUE(Wait(app()->LoadScreen(ScreenName::LWHome, false, {"h"})));
  driver.Step(2);
  ASSERT_TRUE(Go(ScreenName::LWProject, {"p"}));
  // Home's header resumes only now, when the project is already shown. If it carried on as usual,
  // it would start load handlers a second time; the single "load:project:p" shows that it does
  // not.
  title.SetResult(nullptr);
  driver.Step(3);
  Settle();
  EXPECT_THAT(Take("load:"), ElementsAre("load:project:p"));
  EXPECT_EQ(app()->CurrentScreen(), ScreenName::LWProject);
  EXPECT_FALSE(AppManager::Popups()->IsLoading());
}

TEST_F(Navigation, AMoveToASceneThatCannotLoadLeavesNavigationWhereItWas) {
  // LWTask has no scene.
  Screen(ScreenName::Main, {.returnData = [] { return std::vector<Arg>{"m"}; }});
  Screen(ScreenName::SignIn, {.loads = {"signin"}});
  ASSERT_TRUE(Go(ScreenName::Main));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  // The state that has to survive both failed moves. The previous screen differs: SignIn was
  // reached from itself in the first part and from Main in the second.
  const auto expectUnmoved = [](const std::vector<std::string>& stack, ScreenName previous) {
    EXPECT_EQ(app()->CurrentScreen(), ScreenName::SignIn);
    EXPECT_EQ(app()->PreviousScreen(), previous);
    EXPECT_EQ(Stack(), stack);
    EXPECT_FALSE(AppManager::Popups()->IsLoading());
    EXPECT_TRUE(app()->CanGoBack());
  };

  // Back to it: the stack is as it was.
  Wait(app()->LoadScreen(ScreenName::SignIn, ScreenName::LWTask, {}));
  Settle();
  // An argument from before the move, to show that a failed move takes back only what it added
  // itself.
  app()->AddScreenLoadSendData({"kept"});
  const auto back = Stack();
  ASSERT_THAT(back, ElementsAre("LWTask"));
  EXPECT_THROW(Wait(app()->GoBack()), Platform::KeyNotFoundException);
  driver.Step();  // the indicator's object goes at the end of the frame
  expectUnmoved(back, ScreenName::SignIn);
  EXPECT_EQ(app()->PendingSendData().size(), 1u) << "what was pending before the move stays";

  // Forward to it, as a button's click does (nobody awaits the move): one report of the failure.
  ASSERT_TRUE(Go(ScreenName::Main));
  ASSERT_TRUE(Go(ScreenName::SignIn));
  const auto forward = Stack();
  journal->clear();
  // Clears the failure of the first part, so that the count of one below belongs to this move
  // alone.
  driver.ClearLog();
  Platform::Forget(app()->LoadScreen(ScreenName::LWTask, {"t"}));
  driver.RunUntil([this] { return !driver.LogMessages(Platform::LogKind::Exception).empty(); });
  // A second report of the same failure would turn up in these frames.
  driver.Step(3);
  expectUnmoved(forward, ScreenName::Main);
  const auto failures = driver.LogMessages(Platform::LogKind::Exception);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0].Text, ::testing::HasSubstr("The scene LWTask is not registered."));
  EXPECT_THAT(Take("load:"), IsEmpty());
}

}  // namespace
}  // namespace Kelvora::App::Testing

namespace Kelvora::App::Testing {
namespace {

// Closing has to let a change that is already on its way reach the service. The quit count stays 0
// over three frames, and only the answer to the request lets the application end.
TEST_F(Navigation, ClosingWaitsForTheClientsWriteInFlight) {
  auto transport = std::make_shared<Client::Testing::FakeTransport>();
  factory->database->client = std::make_shared<Client::KelvoraClient>(transport);
  auto row = FieldRow({{"rowID", 12}});
  factory->database->client->Register(row);
  row->SetShortDesc("changed");
  // The write must have been sent before closing starts, or there would be nothing in flight to
  // wait for.
  ASSERT_TRUE(transport->WaitForRequests(1));

  auto close = app()->LoadScreen(ScreenName::CloseApplication, false, {});
  driver.Step(3);
  EXPECT_EQ(services.appEnvironment->QuitCount(), 0);
  // 204 is HTTP's success without a body, which completes the write.
  transport->Answer(0, 204);
  EXPECT_FALSE(Wait(std::move(close)));
  EXPECT_EQ(services.appEnvironment->QuitCount(), 1);
}

}  // namespace
}  // namespace Kelvora::App::Testing
