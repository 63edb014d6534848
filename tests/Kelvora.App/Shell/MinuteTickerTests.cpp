// The minute ticker of the kept "Manager" object on a pinned wall clock: the first tick one
// second past the next full minute, then every 60 s of real time, owners destroyed dropped, the
// routine ending one tick after the list emptied, order, duplicates and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Shell/AppManagerUpdater.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::Time;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MinuteTicker : public AppTest {
 protected:
  MinuteTicker() {
    Time::SetLocalZone(Platform::TimeSpan(0));
    manager->MarkKeepAcrossLoads();
  }
  ~MinuteTicker() override { Time::SetLocalZone(std::nullopt); }

  static void Pin(int hour, int minute, int second) {
    Time::SetWallClock(DateTime(2026, 12, 26, hour, minute, second, DateTimeKind::Utc));
  }
  // Real time until the wall clock shows hour:minute:second and the fraction.
  void RunTo(int hour, int minute, int second, double fraction = 0.5) {
    const auto target = DateTime(2026, 12, 26, hour, minute, second, DateTimeKind::Utc);
    const double seconds =
        static_cast<double>((target - Time::Now()).Ticks()) / Platform::TimeSpan::TicksPerSecond + fraction;
    if (seconds > 0) driver.AdvanceRealTime(seconds);
  }
  static std::string Clock() {
    const auto now = Time::Now();
    return Platform::Format("{0:00}:{1:00}:{2:00}", now.Hour(), now.Minute(), now.Second());
  }
  // An action that writes "tag@hh:mm:ss" into the journal.
  std::function<void()> Note(const std::string& tag) {
    return [this, tag] { journal.push_back(tag + "@" + Clock()); };
  }
  std::vector<std::string> Take() { return std::exchange(journal, {}); }

  std::shared_ptr<Platform::GameObject> manager = Platform::GameObject::Create("Manager");
  std::shared_ptr<AppManager::Updater> updater = manager->AddComponent<AppManager::Updater>();
  std::vector<std::string> journal;
};

class MinuteTickerScale : public MinuteTicker, public ::testing::WithParamInterface<double> {};

TEST_P(MinuteTickerScale, RegisteredMidMinuteTicksAtOnceThenOnePastEachMinute) {
  Time::SetTimeScale(GetParam());
  Pin(12, 34, 25);
  auto owner = Platform::GameObject::Create("Text");
  updater->AddOnMinuteUpdate(owner, Note("a"));
  EXPECT_THAT(Take(), ElementsAre("a@12:34:25"));

  RunTo(12, 35, 0, 0.9);
  EXPECT_THAT(Take(), IsEmpty());
  RunTo(12, 35, 1);
  EXPECT_THAT(Take(), ElementsAre("a@12:35:01"));
  RunTo(12, 36, 0, 0.9);
  EXPECT_THAT(Take(), IsEmpty());
  RunTo(12, 40, 1);
  EXPECT_THAT(Take(), ElementsAre("a@12:36:01", "a@12:37:01", "a@12:38:01", "a@12:39:01", "a@12:40:01"));
}

INSTANTIATE_TEST_SUITE_P(TimeScale, MinuteTickerScale, ::testing::Values(1.0, 0.0));

TEST_F(MinuteTicker, RegisteredOnTheMinuteWaitsSixtyOneSeconds) {
  Pin(12, 34, 0);
  updater->AddOnMinuteUpdate(Platform::GameObject::Create("Text"), Note("a"));
  RunTo(12, 35, 0, 0.9);
  EXPECT_THAT(Take(), ElementsAre("a@12:34:00"));
  RunTo(12, 35, 1);
  EXPECT_THAT(Take(), ElementsAre("a@12:35:01"));
}

TEST_F(MinuteTicker, ADestroyedOwnerIsDroppedAndTheRoutineEndsOneTickLater) {
  Pin(12, 34, 25);
  auto owner = Platform::GameObject::Create("Text");
  updater->AddOnMinuteUpdate(owner, Note("a"));
  RunTo(12, 35, 30, 0);
  Platform::Destroy(owner);
  driver.Step();
  RunTo(12, 37, 0);
  EXPECT_THAT(Take(), ElementsAre("a@12:34:25", "a@12:35:01"));
  EXPECT_TRUE(updater->TickerRunning()) << "the 12:36:01 tick only dropped the entry";
  RunTo(12, 37, 1);
  EXPECT_FALSE(updater->TickerRunning()) << "the 12:37:01 tick found nothing registered";

  // A later registration starts a fresh routine with its own first wait.
  RunTo(12, 37, 40, 0);
  updater->AddOnMinuteUpdate(Platform::GameObject::Create("Other"), Note("b"));
  EXPECT_TRUE(updater->TickerRunning());
  RunTo(12, 39, 1);
  EXPECT_THAT(Take(), ElementsAre("b@12:37:40", "b@12:38:01", "b@12:39:01"));
}

TEST_F(MinuteTicker, TicksRunTheLastRegisteredFirstDuplicatesTwiceAndSkipDestroyedOwners) {
  Pin(12, 34, 25);
  auto first = Platform::GameObject::Create("First");
  auto second = Platform::GameObject::Create("Second");
  const auto a = Note("a");
  updater->AddOnMinuteUpdate(first, a);
  updater->AddOnMinuteUpdate(second, Note("b"));
  updater->AddOnMinuteUpdate(first, a);
  EXPECT_THAT(Take(), ElementsAre("a@12:34:25", "b@12:34:25", "a@12:34:25"));

  RunTo(12, 35, 1);
  EXPECT_THAT(Take(), ElementsAre("a@12:35:01", "b@12:35:01", "a@12:35:01"));

  Platform::Destroy(first);
  driver.Step();
  updater->DoMinuteUpdate();
  EXPECT_THAT(Take(), ElementsAre("b@12:35:01"));
  RunTo(12, 36, 1);
  EXPECT_THAT(Take(), ElementsAre("b@12:36:01"));
}

TEST_F(MinuteTicker, AFailingActionReachesItsCallerOrEndsTheTicker) {
  Pin(12, 34, 25);
  auto owner = Platform::GameObject::Create("Text");
  bool fail = true;
  const auto action = [&] {
    journal.push_back("a@" + Clock());
    if (fail) throw Platform::InvalidOperationException("no text");
  };
  // The first run's failure goes to the caller: the entry stays, no routine is started.
  EXPECT_THROW(updater->AddOnMinuteUpdate(owner, action), Platform::InvalidOperationException);
  EXPECT_FALSE(updater->TickerRunning());
  fail = false;
  updater->DoMinuteUpdate();
  EXPECT_THAT(Take(), ElementsAre("a@12:34:25", "a@12:34:25"));

  // A failure in a tick ends that walk and the routine; the engine logs it, nothing restarts it.
  updater->AddOnMinuteUpdate(Platform::GameObject::Create("Other"), Note("b"));
  fail = true;
  RunTo(12, 35, 1);
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "no text"));
  fail = false;
  updater->AddOnMinuteUpdate(Platform::GameObject::Create("Third"), Note("c"));
  RunTo(12, 37, 1);
  EXPECT_THAT(Take(), ElementsAre("b@12:34:25", "b@12:35:01", "a@12:35:01", "c@12:35:01"));
  EXPECT_THROW(updater->AddOnMinuteUpdate(nullptr, Note("d")), Platform::ArgumentNullException);
}

}  // namespace
}  // namespace Kelvora::App::Testing
