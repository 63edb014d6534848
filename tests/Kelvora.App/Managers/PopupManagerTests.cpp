/*
 * Drives the popup manager through creating popups from templates, keeping the loading indicator
 * open, and asking native dialogs and pickers for answers. A pick leaves as a "showPicker" call on
 * the scripted Java bridge, and its answer comes back as a message to the receiver object named
 * "NativePicker", which completes the pending task. Tasks need frames to finish, so a test starts
 * an operation, settles it by running the driver, and then reads the result. The tests whose
 * expected values depend on the local time zone pin it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/UI/Popups/ConfirmPopupScript.h"
#include "Kelvora.App/UI/Popups/DatePickerPopupScript.h"
#include "Kelvora.App/UI/Popups/DescPopupScript.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"
#include "Kelvora.App/UI/Popups/MenuPopupScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.App/UI/Popups/PickRolePopupScript.h"
#include "Kelvora.App/UI/Popups/PopupTemplates.h"
#include "Kelvora.App/UI/Popups/RoleDescPopupScript.h"
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Testing/ZonePin.h"
#include "tests/Kelvora.App/ShellTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App {
namespace {

using namespace UI::Popups;
using Data::TryResult;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::DateTimeOffset;
using Platform::JavaCall;
using Platform::JavaValue;
using Platform::Task;
using Platform::TaskCompletionSource;
using Platform::TimeSpan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PopupManager = AppManager::PopupManager;

using Platform::Testing::ZonePin;

// Stores both texts as given and starts with neither set. The popup test compares just the
// object's identity, to see that the popup keeps the one it was handed.
struct Described final : Client::IDescribed {
  const std::optional<std::string>& ShortDesc() const override { return shortDesc; }
  void SetShortDesc(std::optional<std::string> value) override { shortDesc = std::move(value); }
  const std::optional<std::string>& LongDesc() const override { return longDesc; }
  void SetLongDesc(std::optional<std::string> value) override { longDesc = std::move(value); }
  std::optional<std::string> shortDesc;
  std::optional<std::string> longDesc;
};

// Counts seconds from the ticks alone and does not look at the kind, so the argument must already
// be in UTC. The division drops fractions of a second. It works apart from the manager's own
// conversion, so the two can be compared.
std::int64_t UnixOf(DateTime utc) { return (utc.Ticks() - DateTime::UnixEpoch().Ticks()) / TimeSpan::TicksPerSecond; }

class PopupManagerTest : public Testing::ShellTest {
 protected:
  // Runs frames until the task has finished.
  template <typename T>
  const Task<T>& Settle(const Task<T>& task) {
    // Bounded by time, not frames: the client polls its exchanges on a 10 ms timer while the
    // spinner keeps every frame busy.
    driver.RunUntil([&] { return task.IsCompleted(); }, 100'000'000);
    // Returns the reference it was given, so a result can be read in the same expression. Keep the
    // task in a variable if the reference is used later.
    return task;
  }
  // Counts the open popups themselves rather than asking the manager, so a second indicator opened
  // by mistake would show.
  std::size_t LoadingPopups() const {
    std::size_t count = 0;
    for (const auto& popup : PopupBaseScript::CurrentPopups())
      if (std::dynamic_pointer_cast<LoadingPopupScript>(popup)) ++count;
    return count;
  }
  // The plug-in answering every "showPicker" through the receivers, as it would.
  void AnswerPicks(std::function<std::pair<std::string, std::string>(const JavaCall&)> answer) {
    // The handler outlives this call, so it holds its own copy of the answer function.
    services.javaBridge->OnCall("showPicker", [this, answer](const JavaCall& call) {
      auto [operation, message] = answer(call);
      // The receiver's name is taken from the fourth argument of the call, so a manager passing a
      // wrong name would not get its answer.
      services.messageReceivers->Send(std::get<std::string>(call.args.at(3)), operation, message);
    });
  }
  // The list holds the bridge's calls since the test began, so tests that pick more than once
  // compare its size before and after.
  std::vector<JavaCall> Picks() const { return services.javaBridge->Calls(); }
};

// --- the templates ---

template <typename T>
void ExpectShown(PopupManager& manager, const std::string& templateName) {
  // The checks below share their lines across fifteen calls, so the trace is what tells which
  // popup failed.
  SCOPED_TRACE(templateName);
  const auto popup = manager.Show<T>();
  // A failed assertion leaves this helper but not the calling test, so the remaining popups are
  // still checked.
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->Owner()->Name(), templateName);
  EXPECT_EQ(popup->Owner()->Parent(), nullptr);  // a root of the current scene
}

// Show throws for a type without a template, so this list also checks that the shell registers one
// for each of these popups.
TEST_F(PopupManagerTest, ShowsEachOfTheFifteenPopupsFromItsTemplate) {
  auto& manager = *popupManager;
  ExpectShown<ConfirmPopupScript>(manager, "ConfirmPopup");
  ExpectShown<DatePickerPopupScript>(manager, "DatePickerPopup");
  ExpectShown<DescPopupScript>(manager, "DescPopup");
  ExpectShown<DocumentPopupScript>(manager, "DocumentPopup");
  ExpectShown<ImageCropPopupScript>(manager, "ImageCropPopup");
  ExpectShown<LoadingPopupScript>(manager, "LoadingPopup");
  ExpectShown<MenuPopupScript>(manager, "MenuPopup");
  ExpectShown<MessagePopupScript>(manager, "MessagePopup");
  ExpectShown<NotificationPopupScript>(manager, "NotificationPopup");
  ExpectShown<PermissionsPopupScript>(manager, "PermissionsPopup");
  ExpectShown<PhotoViewPopupScript>(manager, "PhotoViewPopup");
  ExpectShown<PickRolePopupScript>(manager, "PickRolePopup");
  ExpectShown<RoleDescPopupScript>(manager, "RoleDescPopup");
  ExpectShown<TaskPopupScript>(manager, "TaskPopup");
  ExpectShown<UploadPopupScript>(manager, "UploadPopup");
}

TEST_F(PopupManagerTest, TheLaterWidgetsPopupsHaveTheirBasesAndRecordTheirSetUp) {
  EXPECT_EQ(popupManager->Show<PickRolePopupScript>()->Layer(), CleanupLayer::Window);
  EXPECT_EQ(popupManager->Show<PermissionsPopupScript>()->Layer(), CleanupLayer::Popup);

  const auto menu = popupManager->Show<MenuPopupScript>();
  menu->Initialize();
  // The menu is the sole entry, although two other popups were shown before it in this test.
  EXPECT_THAT(PopupBaseScript::CurrentPopups(), ElementsAre(menu));

  // Held as its base class, so the set-up and the recorded values are those any description popup
  // offers.
  const std::shared_ptr<DescPopupScript> role = popupManager->Show<RoleDescPopupScript>();
  const auto help = std::make_shared<Described>();
  members->adminMode = true;  // the extra information shows only in an editable popup
  EXPECT_TRUE(role->Initialize("Mentor", "RoleID: 7", help, EditRights::Admin));
  EXPECT_EQ(role->ShownTitle(), "Mentor");
  EXPECT_EQ(role->ExtraInfo(), "RoleID: 7");
  EXPECT_EQ(role->Described(), help);
  EXPECT_EQ(role->Edit(), EditRights::Admin);
  // Pins the number, so putting another right before this one in the enum fails here.
  EXPECT_EQ(static_cast<int>(EditRights::All), 2);
}

// The bridge addresses the receiver by name, so the object has to survive scene changes. Otherwise
// an answer arriving after a scene load would find no receiver.
TEST_F(PopupManagerTest, CreatesThePluginObjectAndTheKeptReceiver) {
  EXPECT_THAT(services.javaBridge->CreatedClasses(), ElementsAre(PopupManager::PickerClassName));
  const auto receiver = Platform::SceneManager::Find("NativePicker");
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->KeepAcrossLoads());
  EXPECT_NE(receiver->GetComponent<PopupManager::NativePicker>(), nullptr);
}

// Without the shell fixture: only the templates a test registers.
class PopupManagerTemplates : public Testing::AppTest {};

TEST_F(PopupManagerTemplates, ATypeWithoutTemplateAndAnUnknownTemplateNameFail) {
  // Registers a template for the message popup but none for the menu, so the same manager can show
  // the one and must refuse the other.
  RegisterGeneralPopupTemplates();
  PopupManager manager;
  EXPECT_NE(manager.Show<MessagePopupScript>(), nullptr);
  try {
    (void)manager.Show<MenuPopupScript>();
    ADD_FAILURE() << "no failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The popup type MenuPopupScript has no template.");
  }

  Platform::Templates::Register("Popups/SharePopup", [] { return Platform::GameObject::Create("SharePopup"); });
  try {
    // Template names are checked while a manager is being constructed, so the one built before
    // this template was registered did not fail.
    PopupManager refused;
    ADD_FAILURE() << "no failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The template Popups/SharePopup is not one of a popup type.");
  }
}

// --- the loading indicator ---

// One step of a loading script, and whether the indicator shows after it.
enum class Op { Start, StartKeep, Finish, Fail, Force, Add, LoadScene };
struct Step {
  Op op;
  int task;  // which ShowLoading (Start, StartKeep, Finish, Fail)
  bool loadingAfter;
};
// A script of steps run in order against the fixture's one manager; the name becomes the trace of
// a failure.
struct LoadingCase {
  const char* name;
  std::vector<Step> steps;
};

TEST_F(PopupManagerTest, LoadingScopes) {
  Platform::SceneManager::Register("Next", [](Platform::Scene&) {});
  // In the first case two scopes are open, so finishing task 0 leaves the indicator up and
  // finishing task 1 closes it. In the second, task 1 closes it although task 0 was started with
  // false. After a forced hide the late ends of tasks 0 and 1 count for nothing, so the scope
  // opened by Add stays.
  const LoadingCase cases[] = {
      {"two overlapping, closed by the last",
       {{Op::Start, 0, true}, {Op::Start, 1, true}, {Op::Finish, 0, true}, {Op::Finish, 1, false}}},
      {"kept scope, then an auto-removing one",
       {{Op::StartKeep, 0, true}, {Op::Start, 1, true}, {Op::Finish, 0, true}, {Op::Finish, 1, false}}},
      {"a failing task closes it", {{Op::Start, 0, true}, {Op::Fail, 0, false}}},
      {"forced hide with two open, a new popup on the next AddTask",
       {{Op::Start, 0, true},
        {Op::Start, 1, true},
        {Op::Force, 0, false},
        {Op::Add, 0, true},
        {Op::Finish, 0, true},
        {Op::Finish, 1, true}}},
      {"a scene change takes it", {{Op::Add, 0, true}, {Op::LoadScene, 0, false}, {Op::Add, 0, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so task numbers start over. Indexing creates an unfinished source
    // the first time a number is used.
    std::map<int, TaskCompletionSource<int>> sources;
    std::map<int, Task<int>> shown;
    std::shared_ptr<LoadingPopupScript> previous;
    for (const auto& step : c.steps) {
      switch (step.op) {
        case Op::Start:
        case Op::StartKeep:
          // The second argument decides whether the scope is removed when the task ends: true for
          // Start, false for StartKeep.
          shown[step.task] = popupManager->ShowLoading(sources[step.task].GetTask(), step.op == Op::Start);
          break;
        case Op::Finish:
          // Each task gets its own result, 40 for task 0 and 41 for task 1, which shows that
          // ShowLoading passes the wrapped task's result through.
          sources[step.task].SetResult(step.task + 40);
          Settle(shown[step.task]);
          EXPECT_EQ(shown[step.task].Result(), step.task + 40);
          break;
        case Op::Fail:
          // The failure has to reach the caller and still close the indicator.
          sources[step.task].SetException(std::make_exception_ptr(Platform::InvalidOperationException("lost")));
          Settle(shown[step.task]);
          EXPECT_THROW((void)shown[step.task].Result(), Platform::InvalidOperationException);
          break;
        case Op::Force:
          popupManager->ForceHideLoading();
          break;
        case Op::Add:
          popupManager->AddTask();
          break;
        case Op::LoadScene: {
          auto load = Platform::SceneManager::LoadSceneAsync("Next");
          // The load takes frames, and the indicator goes away together with the scene it belonged
          // to.
          driver.RunUntil([&] { return load->IsDone(); });
          break;
        }
      }
      // A frame passes before counting, so that closed popups are really gone.
      driver.Step();
      EXPECT_EQ(popupManager->IsLoading(), step.loadingAfter);
      // Two open scopes still share one popup, so the count is 1 or 0.
      EXPECT_EQ(LoadingPopups(), step.loadingAfter ? 1u : 0u);
      const auto current = Platform::SceneManager::FindComponent<LoadingPopupScript>();
      if (step.op == Op::Add) {
        EXPECT_NE(current, previous);  // a new one, not the closed one
      }
      previous = current;
    }
    // Each case starts from a closed indicator and no open scope.
    while (popupManager->IsLoading()) popupManager->RemoveTask(true);
    // Lets the closing take effect before the next case counts popups.
    driver.Step();
  }
}

TEST_F(PopupManagerTest, TheIndicatorStaysUntilTheClientHasNothingInFlight) {
  const auto transport = std::make_shared<Client::Testing::FakeTransport>();
  database->client = std::make_shared<Client::KelvoraClient>(transport);
  const auto count = database->client->CountRows<Client::Tables::DbFieldMaster>();
  // The request must have reached the transport first, or there would be nothing in flight to hold
  // the indicator open.
  ASSERT_TRUE(transport->WaitForRequests(1));

  // The wrapped task is already complete, so the client's unanswered request is all that keeps the
  // indicator up.
  const auto shown = popupManager->ShowLoading(Task<int>::FromResult(7));
  // Gives the indicator several frames in which it could wrongly close.
  driver.Step(5);
  EXPECT_FALSE(shown.IsCompleted());
  EXPECT_TRUE(popupManager->IsLoading());

  // Answers the first request with the body "3". That ends the traffic, lets the indicator close
  // and is also the row count read at the end.
  transport->Answer(0, 200, "3");
  Settle(shown);
  EXPECT_EQ(shown.Result(), 7);
  EXPECT_FALSE(popupManager->IsLoading());
  EXPECT_EQ(Platform::SyncWait(count), 3);
}

TEST_F(PopupManagerTest, WithoutADatabaseManagerTheIndicatorDoesNotWaitForAClient) {
  // Drops the registered managers, among them the popup manager, which is therefore set again. The
  // fixture still holds it, so it survives the reset.
  AppManager::Reset();
  AppManager::SetPopups(popupManager);
  const auto shown = popupManager->ShowLoading(Task<>::CompletedTask());
  Settle(shown);
  EXPECT_FALSE(shown.IsFaulted());
  EXPECT_FALSE(popupManager->IsLoading());
}

// --- the native dialogs ---

TEST_F(PopupManagerTest, ConfirmationAnswersTrueOnlyForYes) {
  // No value stands for a dialog dismissed without a button, which has to count as a refusal just
  // like "No".
  const std::pair<std::optional<std::string>, bool> answers[] = {{"Yes", true}, {"No", false}, {std::nullopt, false}};
  for (const auto& [pressed, expected] : answers) {
    SCOPED_TRACE(pressed.value_or("dismissed"));
    services.nativeDialogs->ScriptDialogAnswer(pressed);
    const auto answer = popupManager->GetConfirm("Leave", "Leave the project?");
    EXPECT_EQ(Settle(answer).Result(), expected);
  }
  // The question is the same each time, so checking the last dialog is enough.
  const auto& shown = services.nativeDialogs->Dialogs().back();
  EXPECT_EQ(shown.title, "Leave");
  EXPECT_EQ(shown.message, "Leave the project?");
  EXPECT_THAT(shown.actions, ElementsAre("Yes", "No"));
}

// The start time travels as seconds since midnight: 9 * 3600 + 30 * 60 + 45 = 34245, with the 900
// milliseconds dropped. The answer uses the same form, and 61200 / 3600 gives 17:00.
TEST_F(PopupManagerTest, TimePickPassesTheWholeSecondsOfTheDayAndTheReceiverName) {
  AnswerPicks([](const JavaCall&) { return std::pair<std::string, std::string>{"ItemPicked", "61200"}; });
  const auto picked = popupManager->GetTime(TimeSpan(0, 9, 30, 45, 900));
  Settle(picked);
  EXPECT_TRUE(picked.Result().success);
  EXPECT_EQ(picked.Result().value, TimeSpan(17, 0, 0));

  const auto picks = Picks();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].className, PopupManager::PickerClassName);
  EXPECT_EQ(picks[0].method, "showPicker");
  // The arguments are the picker kind, 2 for a time and 1 for a date, then an empty list, the
  // start value and the receiver's name.
  EXPECT_EQ(picks[0].args, (std::vector<JavaValue>{std::int32_t{2}, std::vector<std::string>{}, std::int64_t{34245},
                                                   std::string("NativePicker")}));
}

// Local midnight of 10 March is 15:00 UTC on 9 March nine hours east, and 08:00 UTC on 10 March
// eight hours west. The answer is UTC midnight of the chosen day, so it must be read as a UTC
// date: converted to local time in the western zone it would fall on 9 March.
TEST_F(PopupManagerTest, DatePickPassesLocalMidnightAndGivesBackTheDayShownEastAndWestOfUtc) {
  const DateTime utcMidnight(2027, 3, 10, DateTimeKind::Utc);
  // In these zone strings the sign is reversed: "JST-9" lies nine hours east of UTC and "PST8"
  // eight hours west.
  const std::pair<const char*, int> zones[] = {{"JST-9", 9}, {"PST8", -8}};
  for (const auto& [zone, hoursEast] : zones) {
    SCOPED_TRACE(zone);
    // Covers the manager and the scripted plug-in alike, so both convert with the same zone during
    // this pass.
    ZonePin pin(zone);
    // The plug-in shows the local day of the value it got and answers that day's UTC midnight.
    AnswerPicks([](const JavaCall& call) {
      const auto shownDay = DateTimeOffset::FromUnixTimeSeconds(std::get<std::int64_t>(call.args.at(2)))
                                .UtcDateTime()
                                .ToLocalTime()
                                .Date();
      const DateTime answer(shownDay.Year(), shownDay.Month(), shownDay.Day(), DateTimeKind::Utc);
      return std::pair<std::string, std::string>{"ItemPicked", std::to_string(UnixOf(answer))};
    });
    const std::size_t before = Picks().size();
    // A late hour shows that the time of day is dropped first. In the western zone 23:40 is
    // already 07:40 UTC on the next day.
    const auto picked = popupManager->GetDate(DateTime(2027, 3, 10, 23, 40, 0, DateTimeKind::Local));
    Settle(picked);

    ASSERT_EQ(Picks().size(), before + 1);
    EXPECT_EQ(std::get<std::int32_t>(Picks().back().args.at(0)), 1);
    EXPECT_EQ(std::get<std::int64_t>(Picks().back().args.at(2)), UnixOf(utcMidnight) - hoursEast * 3600);
    ASSERT_TRUE(picked.Result().success);
    EXPECT_EQ(picked.Result().value, DateTime(2027, 3, 10));
    // The result is a calendar day without a zone, so nothing should convert it again.
    EXPECT_EQ(picked.Result().value.Kind(), DateTimeKind::Unspecified);
  }
}

TEST_F(PopupManagerTest, DateTimePickJoinsBothPicksAndACancelledDateShowsNoTimePicker) {
  const DateTime start(2027, 3, 10, 8, 0, 0, DateTimeKind::Local);
  // One handler answers both pickers and tells them apart by the kind. The time, 34200 seconds, is
  // 9:30.
  AnswerPicks([](const JavaCall& call) {
    if (std::get<std::int32_t>(call.args.at(0)) == 2) return std::pair<std::string, std::string>{"ItemPicked", "34200"};
    return std::pair<std::string, std::string>{"ItemPicked",
                                               std::to_string(UnixOf(DateTime(2027, 4, 2, DateTimeKind::Utc)))};
  });
  const auto both = popupManager->GetDateTime(start);
  Settle(both);
  ASSERT_TRUE(both.Result().success);
  // The day comes from the first answer and the time from the second; the offset is the local one.
  EXPECT_EQ(both.Result().value, DateTimeOffset(DateTime(2027, 4, 2, 9, 30, 0, DateTimeKind::Local)));
  EXPECT_EQ(std::get<std::int64_t>(Picks().back().args.at(2)), 8 * 3600);  // the start's time of day

  AnswerPicks([](const JavaCall&) { return std::pair<std::string, std::string>{"PickerCanceled", ""}; });
  const std::size_t before = Picks().size();
  const auto cancelled = popupManager->GetDateTime(start);
  Settle(cancelled);
  // Extra frames, so that a time picker opened after the cancelled date would be counted.
  driver.Step(3);
  EXPECT_FALSE(cancelled.Result().success);
  ASSERT_EQ(Picks().size(), before + 1);
  EXPECT_EQ(std::get<std::int32_t>(Picks().back().args.at(0)), 1);
}

TEST_F(PopupManagerTest, AMalformedAnswerFailsThePickAndALateAnswerIsDropped) {
  // No answer is scripted here, so the pick stays pending until the message is sent by hand.
  const auto picked = popupManager->GetTime(TimeSpan(1, 0, 0));
  services.messageReceivers->Send("NativePicker", "ItemPicked", "12:30");
  Settle(picked);
  // A text that is not a number ends the pick without success instead of throwing, and the reason
  // goes to the log.
  EXPECT_FALSE(picked.Result().success);

  // This text is valid, but the failed pick is no longer pending, so the answer is dropped with a
  // warning.
  services.messageReceivers->Send("NativePicker", "ItemPicked", "60");
  driver.Step();
  EXPECT_THAT(log.Warnings(), ElementsAre("The picker answered \"12:30\", which is not a whole number.",
                                          "The picker answered with no pick pending."));
}

TEST_F(PopupManagerTest, ANewPickFailsThePendingOneAndTakesTheNextAnswer) {
  const auto first = popupManager->GetTime(TimeSpan(1, 0, 0));
  // Starting the second pick ends the first without success, before any answer has come.
  const auto second = popupManager->GetTime(TimeSpan(2, 0, 0));
  Settle(first);
  EXPECT_FALSE(first.Result().success);

  services.messageReceivers->Send("NativePicker", "ItemPicked", "60");
  Settle(second);
  ASSERT_TRUE(second.Result().success);
  // The 60 seconds after midnight make one minute, and they go to the second pick.
  EXPECT_EQ(second.Result().value, TimeSpan(0, 1, 0));
  // Replacing a pending pick is ordinary use and logs nothing.
  EXPECT_THAT(log.Warnings(), IsEmpty());
}

TEST_F(PopupManagerTest, PicksMustStartOnTheMainThread) {
  std::string failure;
  // Joined before the message is read, so the string needs no lock.
  std::thread([&] {
    try {
      (void)Platform::SyncWait(popupManager->GetTime(TimeSpan(1, 0, 0)));
    } catch (const Platform::InvalidOperationException& e) {
      failure = e.Message();
    }
  }).join();
  // The message names GetPick although GetTime was called, because the thread check sits in the
  // function behind it.
  EXPECT_EQ(failure, "GetPick can only be called from the main thread.");
  EXPECT_THAT(Picks(), IsEmpty());
}

TEST(PopupManagerConversions, UnixSecondsAndDateTimes) {
  // The third check depends on the local zone, so it is pinned to eight hours west of UTC.
  ZonePin pin("PST8");
  EXPECT_EQ(PopupManager::UnixToDateTime(1'735'689'600), DateTimeOffset(DateTime(2025, 1, 1), TimeSpan::Zero()));
  EXPECT_EQ(PopupManager::DateTimeToUnix(DateTime(2025, 1, 1, DateTimeKind::Utc)), 1'735'689'600);
  // Without a kind the value counts as local time, and midnight eight hours west is 08:00 UTC,
  // hence the added 28800 seconds.
  EXPECT_EQ(PopupManager::DateTimeToUnix(DateTime(2025, 1, 1)), 1'735'689'600 + 8 * 3600);  // read as local
  // The 999 milliseconds are cut off, not rounded up to the next second.
  EXPECT_EQ(PopupManager::DateTimeToUnix(DateTime(2025, 1, 1, 0, 0, 0, 999, DateTimeKind::Utc)), 1'735'689'600);
}

}  // namespace
}  // namespace Kelvora::App
