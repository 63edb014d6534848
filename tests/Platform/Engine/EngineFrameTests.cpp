/*
 * Steps the engine frame by frame and checks what each frame sees: input, the order of phases,
 * game and real clocks, and the pinned wall clock. Several tests attach a small component that
 * records what it meets on each update, then compare the whole list, so order and frame count are
 * checked along with content. The last test runs a small program twice, each time on a fresh
 * engine, and needs identical logs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Engine.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"
#include "Platform/Testing/EngineTest.h"
#include "Probe.h"

namespace EngineTests {
namespace {

using Platform::Component;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::GameObject;
using Platform::Input;
using Platform::KeyCode;
using Platform::Time;
using Platform::TimeSpan;
using ::testing::ElementsAre;

class EngineFrame : public Platform::Testing::EngineTest {};

// Records, each update, what input it sees.
class InputWatcher final : public Component {
 public:
  explicit InputWatcher(Platform::Testing::EventRecorder& events) : events_(&events) {}

 protected:
  void Update() override {
    std::string seen;
    if (Input::BackDown()) seen += "back ";
    if (Input::GetKeyDown(KeyCode::Return)) seen += "return ";
    if (Input::GetMouseButtonDown(0)) seen += "pointer ";
    // Recorded even when nothing was seen, so that an empty entry proves the input was gone by
    // that frame.
    events_->Record(Platform::Format("{0}:{1}", Time::FrameCount(), seen));
  }

 private:
  // Borrowed, not owned: the recorder must outlive the component.
  Platform::Testing::EventRecorder* events_;
};

TEST_F(EngineFrame, InjectedInputIsSeenDuringExactlyOneFrame) {
  GameObject::Create("Watcher")->AddComponent<InputWatcher>(events);
  driver.Step();
  // Injects the press and runs a frame itself, which is why the steps of 1, 1 and 2 leave five
  // entries. The step after it shows that the press is over.
  driver.PressBack();
  driver.Step();
  // The back mouse button also counts as back. The words in entry 4 follow the order of the checks
  // in Update, not the order of injection.
  Input::InjectMouseButtonDown(Input::BackMouseButton);
  Input::InjectKeyDown(KeyCode::Return);
  Input::InjectMouseButtonDown(0);
  driver.Step(2);
  EXPECT_THAT(events.Events(), ElementsAre("1:", "2:back ", "3:", "4:back return pointer ", "5:"));
}

// A tap counts as held during its one frame; a held button until its release is latched.
TEST_F(EngineFrame, AnyKeyCoversTapsAndHeldInput) {
  std::vector<bool> seen;
  struct Watcher final : Component {
    // A local class cannot capture the test's variables, so the vector is handed in by pointer.
    std::vector<bool>* seen = nullptr;
    void Update() override { seen->push_back(Input::AnyKey()); }
  };
  GameObject::Create("Watcher")->AddComponent<Watcher>()->seen = &seen;
  driver.Step();
  driver.PressMouseButton(0);
  driver.Step();
  Input::InjectMouseButtonHeld(0, true);
  driver.Step(2);
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The button is released and the key pressed between the same two frames, so AnyKey must stay
  // true without a gap.
  Input::InjectMouseButtonHeld(0, false);
  Input::InjectKeyHeld(KeyCode::Space, true);
  driver.Step();
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetMouseButton(0));
  Input::InjectKeyHeld(KeyCode::Space, false);
  driver.Step();
  // By frame: idle, the tap (which ran its own frame), idle, two with the button held, one with
  // Space held, idle.
  EXPECT_THAT(seen, ElementsAre(false, true, false, true, true, true, false));
}

TEST_F(EngineFrame, PhasesRunInOrder) {
  auto probe = AddProbe(events, "A", nullptr, true);
  // Uses up the start-up callbacks, so that the list compared below covers one frame only.
  driver.Step();
  events.Clear();
  struct Phases final : Component {
    explicit Phases(Platform::Testing::EventRecorder& e) : events(&e) {}
    Platform::Testing::EventRecorder* events;
    Platform::Routine Tick() {
      while (true) {
        // The routine resumes after the updates of a frame and before its late updates, as the
        // expected order below shows.
        co_await Platform::NextFrame();
        events->Record("routine");
      }
    }
  };
  auto phases = probe->Owner()->AddComponent<Phases>(events);
  phases->StartRoutine(phases->Tick());
  // Asks for three effects from one update to see when each takes place: the log message arrives
  // at once, the other two later.
  probe->onUpdate = [&] {
    Platform::MainThreadQueue::Instance().Post([&] { events.Record("queued"); });
    Destroy(probe->Owner());
    Platform::Log::Info("logged");
  };
  // The token is kept because dropping it would end the subscription before the step.
  auto log = Platform::Log::MessageReceived().Subscribe(
      [&](const std::string& text, const std::string&, Platform::LogKind) { events.Record("log:" + text); });
  driver.Step();
  // Posted work waits for the next drain; the destroy waits for the end of the frame.
  EXPECT_THAT(events.Events(),
              ElementsAre("A.Update", "log:logged", "routine", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
  driver.Step();
  // Being last, it also shows that the destroyed object and its endless routine recorded nothing
  // after it.
  EXPECT_EQ(events.Events().back(), "queued");
}

TEST_F(EngineFrame, ClocksFollowFramesAndTimeScale) {
  Platform::Testing::Driver quarter(0.25);
  quarter.Step(2);
  EXPECT_DOUBLE_EQ(Time::GameTime(), 0.5);
  // Scale zero stops game time but not real time: four frames of 0.25 s give 1.0 s real and still
  // 0.5 s of game time.
  Time::SetTimeScale(0);
  quarter.Step(2);
  EXPECT_DOUBLE_EQ(Time::GameTime(), 0.5);
  EXPECT_DOUBLE_EQ(Time::DeltaTime(), 0);
  EXPECT_DOUBLE_EQ(Time::UnscaledDeltaTime(), 0.25);
  EXPECT_DOUBLE_EQ(Time::RealTime(), 1.0);
  // Game time cannot move at scale zero, so the wait is refused instead of stepping forever.
  EXPECT_THROW(quarter.AdvanceGameTime(1), Platform::InvalidOperationException);
  Time::SetTimeScale(2);
  // At scale 2 a frame adds 0.5 game seconds, so 1.25 takes three frames, the last cut short: 0.5
  // + 1.25 = 1.75. With the four earlier frames the count is 7.
  quarter.AdvanceGameTime(1.25);
  EXPECT_DOUBLE_EQ(Time::GameTime(), 1.75);
  EXPECT_EQ(Time::FrameCount(), 7);  // 0.5 game s per frame: two whole frames and a half one
  // Zero is a valid time scale but not a valid fixed step; negative values are refused for the
  // scale and for the tick.
  EXPECT_THROW(Time::SetTimeScale(-1), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW(Time::SetFixedDeltaTime(0), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW(Platform::Engine::Instance().Tick(-1), Platform::ArgumentOutOfRangeException);
}

TEST_F(EngineFrame, WallClockCanBePinnedAndMovesWithRealTime) {
  Time::SetWallClock(DateTime(2026, 12, 25, 12, 34, 25, DateTimeKind::Utc));
  Time::SetLocalZone(TimeSpan::FromHours(-5));
  // 12:34:25 plus 36 s is 12:35:01 UTC, and the zone of -5 hours turns it into 07:35:01 local.
  driver.AdvanceRealTime(36);
  EXPECT_EQ(Time::UtcNow(), DateTime(2026, 12, 25, 12, 35, 1, DateTimeKind::Utc));
  auto local = Time::Now();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(local, DateTime(2026, 12, 25, 7, 35, 1));
}

TEST_F(EngineFrame, TickCannotNest) {
  auto probe = AddProbe(events, "A");
  bool threw = false;
  probe->onUpdate = [&] {
    try {
      // Called from inside Update, while the outer tick is still running. Catching it here keeps
      // it from being handled as a failed callback.
      Platform::Engine::Instance().Tick(0.1);
    } catch (const Platform::InvalidOperationException&) {
      threw = true;
    }
  };
  driver.Step(2);
  EXPECT_TRUE(threw);
}

// A small fixture with scenes, a kept object, routines on game and real time, input and
// failures; its callback log must be the same on every run.
std::vector<std::string> RunFixture() {
  // Declared first so that it is destroyed last, after the driver and the recorder.
  Platform::Testing::internal::FreshEngine fresh;
  Platform::Testing::Driver driver;
  Platform::Testing::EventRecorder events;
  struct Blinker final : Component {
    explicit Blinker(Platform::Testing::EventRecorder& e) : events(&e) {}
    Platform::Testing::EventRecorder* events;
    Platform::Routine Blink() {
      for (int i = 0; i < 3; ++i) {
        co_await Platform::WaitForSeconds(0.1);
        events->Record(Platform::Format("blink {0} at {1}", i, Time::FrameCount()));
      }
      // Thrown from the routine after its third blink; it is expected as a log entry, not as an
      // exception out of the driver.
      throw Platform::InvalidOperationException("blinked out");
    }

   protected:
    void Start() override { StartRoutine(Blink()); }
    void Update() override {
      if (Input::BackDown()) events->Record(Platform::Format("back at {0}", Time::FrameCount()));
    }
  };
  // The lambda runs when the scene loads, not here, and it holds the recorder by reference.
  Platform::SceneManager::Register(
      "First", [&](Platform::Scene&) { AddProbe(events, "Screen")->Owner()->AddComponent<Blinker>(events); });
  Platform::SceneManager::Register("Second", [&](Platform::Scene&) { AddProbe(events, "Other"); });
  auto manager = AddProbe(events, "Manager")->Owner();
  manager->MarkKeepAcrossLoads();
  (void)Platform::SceneManager::LoadSceneAsync("First");
  // Long enough for three waits of 0.1 s, so the routine gets to its throw before the next scene
  // is asked for.
  driver.AdvanceGameTime(0.5);
  driver.PressBack();
  (void)Platform::SceneManager::LoadSceneAsync("Second");
  driver.RunUntilIdle();
  // Log messages go in last, so the comparison of two runs covers them as well as the callbacks.
  for (const auto& entry : driver.LogMessages()) events.Record("log " + entry.Text);
  auto result = events.Events();
  // Finished while the recorder that the components point to still exists. The result was copied
  // before, so it leaves out whatever the shutdown records.
  fresh.Finish();
  return result;
}

TEST_F(EngineFrame, DriverRunsAFixtureDeterministically) {
  auto first = RunFixture();
  auto second = RunFixture();
  EXPECT_EQ(first, second);
  // Equality alone would also hold for two empty logs, so these lines pin some of the content.
  EXPECT_THAT(first, ::testing::Contains("log InvalidOperationException: blinked out"));
  EXPECT_THAT(first, ::testing::Contains("blink 2 at 11"));
}

}  // namespace
}  // namespace EngineTests
