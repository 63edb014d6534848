/*
 * Pins down when routines resume, stop and fail. Routines run on a Runner component, the tests
 * move time on with driver steps, and most resumptions are recorded as a label with the frame
 * number, so comparing the recorded list checks order and timing together. A routine that loops
 * forever ends when its owner is destroyed or when it is stopped by handle. An exception that
 * leaves a routine ends that routine alone and goes to the log, not to the code stepping the
 * frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/Time.h"
#include "Platform/Testing/EngineTest.h"

namespace EngineTests {
namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::LogKind;
using Platform::Routine;
using Platform::Time;
using ::testing::ElementsAre;

// Runs routines and records "<label>@<frame>" each time one resumes.
class Runner final : public Component {
 public:
  explicit Runner(Platform::Testing::EventRecorder& events) : events_(&events) {}
  void Mark(const std::string& label) { events_->Record(Platform::Format("{0}@{1}", label, Time::FrameCount())); }

  // Both parameters are taken by value so that they live in the coroutine frame. References to the
  // caller's temporaries would dangle once the routine suspends.
  template <typename Wait>
  Routine WaitThenMark(Wait wait, std::string label) {
    Mark(label + ".begin");
    co_await std::move(wait);
    Mark(label);
  }
  Routine Forever(std::string label) {
    while (true) {
      co_await Platform::NextFrame();
      Mark(label);
    }
  }

 private:
  Platform::Testing::EventRecorder* events_;
};

class EngineRoutine : public Platform::Testing::EngineTest {
 protected:
  std::shared_ptr<Runner> runner = GameObject::Create("Runner")->AddComponent<Runner>(events);
};

TEST_F(EngineRoutine, WaitsResumeInTheirFrame) {
  // Frames of 0.1 s at time scale 0.5: game time moves 0.05 s a frame.
  Platform::Testing::Driver slow(0.1);
  Time::SetTimeScale(0.5);
  Time::SetFixedDeltaTime(0.1);
  int polls = 0;
  runner->StartRoutine(runner->WaitThenMark(Platform::NextFrame(), "frame"));
  runner->StartRoutine(runner->WaitThenMark(Platform::WaitForSeconds(0.2), "game"));
  runner->StartRoutine(runner->WaitThenMark(Platform::WaitForSecondsRealtime(0.2), "real"));
  runner->StartRoutine(runner->WaitThenMark(Platform::WaitUntil([&] { return ++polls == 3; }), "until"));
  runner->StartRoutine(runner->WaitThenMark(Platform::NextFixedStep(), "fixed"));
  slow.Step(4);
  // Real time reaches 0.2 s after 2 frames, game time after 4 (4 x 0.05). A fixed step of 0.1 s of
  // game time falls due in frame 2, ahead of the other waits of that frame. The predicate is first
  // polled in frame 1, so its third call comes in frame 3.
  EXPECT_THAT(events.Events(), ElementsAre("frame.begin@0", "game.begin@0", "real.begin@0", "until.begin@0",
                                           "fixed.begin@0", "frame@1", "fixed@2", "real@2", "until@3", "game@4"));
}

TEST_F(EngineRoutine, RoutinesEndWithTheirOwner) {
  bool frameReleased = false;
  // The loop below never returns, so this destructor can run only when the suspended coroutine
  // frame itself is destroyed.
  struct Guard {
    bool* released;
    ~Guard() { *released = true; }
  };
  // The lambda captures nothing and gets its data as parameters: parameters are kept in the
  // coroutine frame, captures would stay in the lambda object.
  auto routine = [](Runner& r, bool* released) -> Routine {
    Guard guard{released};
    while (true) {
      co_await Platform::NextFrame();
      r.Mark("tick");
    }
  };
  auto handle = runner->StartRoutine(routine(*runner, &frameReleased));
  driver.Step(2);
  Destroy(runner->Owner());
  driver.Step();  // still ticks in the frame of the destroy, ends at its end
  driver.Step(2);
  EXPECT_THAT(events.Events(), ElementsAre("tick@1", "tick@2", "tick@3"));
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(frameReleased);
  // The shared pointer still holds the component, so the refusal comes from its destroyed owner.
  EXPECT_THROW(runner->StartRoutine(runner->Forever("late")), Platform::InvalidOperationException);
}

TEST_F(EngineRoutine, StopEndsOneRoutineAndARoutineMayStopItself) {
  auto a = runner->StartRoutine(runner->Forever("a"));
  auto b = runner->StartRoutine(runner->Forever("b"));
  driver.Step();
  runner->StopRoutine(a);
  driver.Step();
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(b.IsRunning());

  // Declared before the start because the routine takes its address. The handle is read only after
  // the first NextFrame, by when the assignment below has filled it.
  Platform::RoutineHandle self;
  auto selfStopping = [](Runner& r, Platform::RoutineHandle* me) -> Routine {
    co_await Platform::NextFrame();
    r.StopRoutine(*me);
    r.Mark("after-stop");  // runs on to its next suspension
    co_await Platform::NextFrame();
    r.Mark("never");
  };
  self = runner->StartRoutine(selfStopping(*runner, &self));
  driver.Step(3);
  // Two frames have already passed, so the first resumption is in frame 3 and the second would
  // have been in frame 4.
  EXPECT_EQ(events.Count("after-stop@3"), 1u);
  EXPECT_EQ(events.Count("never@4"), 0u);
  EXPECT_FALSE(self.IsRunning());
}

TEST_F(EngineRoutine, AFailureIsLoggedAsAnExceptionAndEndsTheRoutine) {
  auto failing = [](Runner& r) -> Routine {
    co_await Platform::NextFrame();
    r.Mark("before");
    throw Platform::ArgumentException("bad routine");
  };
  auto handle = runner->StartRoutine(failing(*runner));
  auto other = runner->StartRoutine(runner->Forever("other"));
  driver.Step(2);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_TRUE(other.IsRunning());
  auto errors = driver.LogMessages(LogKind::Exception);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Text, "ArgumentException: bad routine");
  EXPECT_THAT(errors[0].StackText, ::testing::HasSubstr("Runner (routine of Runner)"));
}

TEST_F(EngineRoutine, AwaitsATaskAndGetsItsValueOrFailure) {
  Platform::TaskCompletionSource<int> value;
  Platform::TaskCompletionSource<void> failure;
  auto awaiting = [](Runner& r, Platform::Task<int> t, Platform::Task<void> f) -> Routine {
    int v = co_await t;
    r.Mark(Platform::Format("value {0}", v));
    co_await f;
    r.Mark("unreached");
  };
  runner->StartRoutine(awaiting(*runner, value.GetTask(), failure.GetTask()));
  driver.Step(2);
  // Both outcomes are set between frames 2 and 3. The routine picks up the value in frame 3, then
  // meets a task that has already failed, and the exception rethrown by co_await skips the last
  // mark.
  value.SetResult(42);
  failure.SetException(std::make_exception_ptr(Platform::TimeoutException("too slow")));
  driver.Step(3);
  EXPECT_THAT(events.Events(), ElementsAre("value 42@3"));
  EXPECT_TRUE(driver.Logged(LogKind::Exception, "TimeoutException: too slow"));
}

}  // namespace
}  // namespace EngineTests
