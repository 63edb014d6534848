/*
 * Exercises the event, timer, pause and component-copy helpers against an engine that advances
 * when a driver is stepped. Small components defined here stand in for real users: one feeds a
 * timer from its Update, others count unpaused frames, give a pause script something to disable,
 * or fail when copied. Pause scripts are initialised after their body and components exist,
 * because that is when these are looked up. SetAllPaused is static and reaches scripts across
 * objects, so the tests that switch it on switch it off again before they end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Rigidbody.h"
#include "Platform/Engine/Rigidbody2D.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Testing/EngineTest.h"
#include "TovixTools.Widgets/EngineUtils.h"
#include "TovixTools.Widgets/PausePhys2DObjScript.h"
#include "TovixTools.Widgets/PausePhysObjScript.h"
#include "TovixTools.Widgets/SafeEvent.h"
#include "TovixTools.Widgets/Timer.h"

namespace WidgetsTests {
namespace {

using namespace Platform;
using namespace TovixTools::Widgets;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SafeEvents : public Testing::EngineTest {};
class WidgetTimer : public Testing::EngineTest {};
class PauseScripts : public Testing::EngineTest {};
class EngineUtilsCopy : public Testing::EngineTest {};

TEST_F(SafeEvents, InvokesLastAddedFirstAndDropsDestroyedOwners) {
  SafeEvent event;
  std::vector<std::string> called;
  auto owner = GameObject::Create("Bubble");
  event.Add([&] { called.push_back("A"); });
  event.Add(owner, [&] { called.push_back("B"); });
  event.Add([&] { called.push_back("C"); });
  event.Invoke();
  EXPECT_THAT(called, ElementsAre("C", "B", "A"));
  // The local owner pointer still holds the object afterwards, so B must be dropped because its
  // owner was destroyed, not because the last reference went away.
  Destroy(owner);
  driver.Step();
  called.clear();
  event.Invoke();
  EXPECT_THAT(called, ElementsAre("C", "A"));
  EXPECT_EQ(event.Count(), 2u);  // the stale entry is gone; free functions stay
  // An empty function is refused when it is added, instead of failing later inside Invoke.
  EXPECT_THROW(event.Add(SafeEvent::Function{}), ArgumentNullException);
}

// Handlers can be removed, and one bound to an ordinary object that was freed is never called.
TEST_F(SafeEvents, HandlersCanBeRemovedAndFreedOwnersAreNeverCalled) {
  SafeEvent event;
  std::vector<std::string> called;
  auto listener = std::make_shared<std::string>("listener");
  // The handler captures a raw pointer so that it does not keep the string alive. After the reset
  // below that pointer dangles, so the event has to check the owner before calling.
  event.Add(listener, [&, raw = listener.get()] { called.push_back(*raw); });
  auto id = event.Add([&] { called.push_back("removed"); });
  // The first removal finds the entry and returns true; the same id is then unknown and gives
  // false.
  EXPECT_TRUE(event.Remove(id));
  EXPECT_FALSE(event.Remove(id));
  listener.reset();
  event.Invoke();
  EXPECT_THAT(called, IsEmpty());
}

// Handlers run from the last added to the first, so the throwing one comes before "first", which
// is then never reached. The exception passes through Invoke to the caller.
TEST_F(SafeEvents, AFailingHandlerEndsTheInvocationAndAddedOnesWait) {
  SafeEvent event;
  std::vector<std::string> called;
  event.Add([&] { called.push_back("first"); });
  event.Add([&] { throw InvalidOperationException("boom"); });
  EXPECT_THROW(event.Invoke(), InvalidOperationException);
  EXPECT_THAT(called, IsEmpty());

  SafeEvent growing;
  // This handler adds another one during the invocation. The new entry must not run in the Invoke
  // that is already under way, so "late" is absent.
  growing.Add([&] {
    called.push_back("adder");
    growing.Add([&] { called.push_back("late"); });
  });
  growing.Invoke();
  EXPECT_THAT(called, ElementsAre("adder"));
}

// Advances its timer each frame, as the timer's owner does.
class TimerOwner final : public Component {
 public:
  explicit TimerOwner(float seconds) : timer(seconds) {}
  Timer timer;

 protected:
  void Update() override { timer.Update(); }
};

TEST_F(WidgetTimer, CountsGameTimeAndFinishesOncePerRun) {
  auto owner = GameObject::Create("Bubble")->AddComponent<TimerOwner>(6.0f);
  int finished = 0;
  owner->timer.Register([&] { ++finished; });
  // Before Start the remaining time reads 0, not the full 6 seconds.
  EXPECT_FLOAT_EQ(owner->timer.RemainingSeconds(), 0);
  driver.Step(3);
  EXPECT_EQ(finished, 0);  // not started
  // Half-second frames, a value floats hold exactly, make the sums come out even: 11 steps are 5.5
  // of 6 seconds, leaving 0.5, and the twelfth step finishes the run.
  Testing::Driver exact(0.5);
  owner->timer.Start();
  exact.Step(11);
  EXPECT_EQ(finished, 0);
  EXPECT_FLOAT_EQ(owner->timer.RemainingSeconds(), 0.5f);
  exact.Step();
  EXPECT_EQ(finished, 1);
  exact.Step(20);
  EXPECT_EQ(finished, 1);

  // A finished timer can be started again. Four steps give 2 seconds, which Stop keeps readable;
  // the next Start begins at 0 rather than resuming.
  owner->timer.Start();
  exact.Step(4);
  owner->timer.Stop();
  EXPECT_FLOAT_EQ(owner->timer.ElapsedSeconds(), 2);
  owner->timer.Start();
  EXPECT_FLOAT_EQ(owner->timer.ElapsedSeconds(), 0);

  // A duration of zero still completes once, and one step is enough for it.
  auto zero = GameObject::Create("Zero")->AddComponent<TimerOwner>(0.0f);
  int zeroFinished = 0;
  zero->timer.Register(zero, [&] { ++zeroFinished; });
  zero->timer.Start();
  exact.Step();
  EXPECT_EQ(zeroFinished, 1);
}

// Has no behaviour of its own; it is the component that pausing disables, and where it is not
// attached it provokes the "not found" warning.
class Spinner final : public Component {};

// Counts the calls to NotPausedUpdate, which shows whether a frame was skipped by the pause.
class Ball2D final : public PausePhys2DObjScript {
 public:
  int updates = 0;

 protected:
  void NotPausedUpdate() override { ++updates; }
};

class Ball3D final : public PausePhysObjScript {
 protected:
  void NotPausedUpdate() override {}
};

struct Ball {
  std::shared_ptr<Ball2D> script;
  std::shared_ptr<Rigidbody2D> body;
  std::shared_ptr<Spinner> spinner;
};

// The order matters: the body, its kinematic flag and the spinner must be in place before
// Initialize, which reads the flag and looks up the listed components.
Ball MakeBall(bool kinematic = false) {
  auto object = GameObject::Create("Ball");
  Ball ball;
  ball.body = object->AddComponent<Rigidbody2D>();
  ball.body->SetVelocity({3, 4});
  ball.body->SetAngularVelocity(45);
  ball.body->SetIsKinematic(kinematic);
  ball.spinner = object->AddComponent<Spinner>();
  ball.script = object->AddComponent<Ball2D>();
  ball.script->Initialize(std::vector{PauseObjScript::ComponentType::Of<Spinner>()});
  return ball;
}

TEST_F(PauseScripts, PausingDisablesComponentsAndFreezesTheBody) {
  auto ball = MakeBall();
  driver.Step();
  EXPECT_EQ(ball.script->updates, 1);
  ball.script->SetPaused(true);
  EXPECT_FALSE(ball.spinner->Enabled());
  EXPECT_EQ(ball.body->Velocity(), Vector2::Zero());
  EXPECT_TRUE(ball.body->IsKinematic());
  // A frame passes while paused, and the count stays at 1 because NotPausedUpdate is not called.
  driver.Step();
  EXPECT_EQ(ball.script->updates, 1);
  ball.script->SetPaused(false);
  EXPECT_TRUE(ball.spinner->Enabled());
  EXPECT_EQ(ball.body->Velocity(), (Vector2{3, 4}));
  EXPECT_FLOAT_EQ(ball.body->AngularVelocity(), 45);
  EXPECT_FALSE(ball.body->IsKinematic());
}

// Pausing twice (by hand, then through AllPaused) restores the velocities the body had.
TEST_F(PauseScripts, PausingTwiceRestoresTheOriginalVelocities) {
  auto ball = MakeBall();
  ball.script->SetPaused(true);
  // The body is already frozen here. Saving its velocity again would record zero, and resuming
  // would then give zero instead of {3, 4} and 45.
  PauseObjScript::SetAllPaused(true);
  EXPECT_TRUE(PauseObjScript::AllPaused());
  PauseObjScript::SetAllPaused(false);
  EXPECT_EQ(ball.body->Velocity(), (Vector2{3, 4}));
  EXPECT_FLOAT_EQ(ball.body->AngularVelocity(), 45);
}

// A script initialised twice is registered once, so AllPaused saves and restores once.
TEST_F(PauseScripts, InitialisingTwiceRegistersOnce) {
  auto ball = MakeBall();
  ball.script->Initialize(std::nullopt);
  PauseObjScript::SetAllPaused(true);
  PauseObjScript::SetAllPaused(false);
  EXPECT_EQ(ball.body->Velocity(), (Vector2{3, 4}));
  EXPECT_FALSE(ball.body->IsKinematic());
}

// The flag is true at Initialize and false just before the pause, yet resuming sets it to true:
// the value saved at initialisation wins over later changes.
TEST_F(PauseScripts, ResumingRestoresTheKinematicFlagReadAtInitialise) {
  auto ball = MakeBall(true);
  ball.body->SetIsKinematic(false);  // changed after Initialize
  ball.script->SetPaused(true);
  ball.script->SetPaused(false);
  EXPECT_TRUE(ball.body->IsKinematic());
  ball.script->SetPaused(false);  // not paused: the body is left alone
  EXPECT_EQ(ball.body->Velocity(), (Vector2{3, 4}));
}

TEST_F(PauseScripts, WarningsForMissingBodiesAndComponents) {
  auto object = GameObject::Create("Box");
  object->AddComponent<Transform>();
  auto script = object->AddComponent<Ball3D>();
  // The two types fail for different reasons: Spinner is not on the object, while Transform is
  // there but has no enabled state. Neither enters the pause list, which stays empty.
  script->Initialize(
      std::vector{PauseObjScript::ComponentType::Of<Spinner>(), PauseObjScript::ComponentType::Of<Transform>()});
  EXPECT_TRUE(driver.Logged(LogKind::Warning, "Box: Component " + TypeName<Spinner>() + " not found"));
  EXPECT_TRUE(
      driver.Logged(LogKind::Warning, "Box: Component " + TypeName<Transform>() + " cannot be enabled/disabled"));
  EXPECT_TRUE(driver.Logged(LogKind::Warning, "Box: 3D rigid body not found"));
  EXPECT_THAT(script->PauseComponents(), IsEmpty());
  script->SetPaused(true);  // components only
  EXPECT_TRUE(script->Paused());

  // The struct still holds the script and its body after the destruction, so the script has to be
  // recognised as destroyed rather than as freed.
  auto destroyed = MakeBall();
  Destroy(destroyed.script->Owner());
  driver.Step();
  PauseObjScript::SetAllPaused(true);  // the destroyed script is dropped, not touched
  PauseObjScript::SetAllPaused(false);
}

// Does not override Clone, so copying it is expected to raise NotSupportedException. ThrowingCopy
// fails inside its own Clone, and that exception must reach the caller unchanged.
class Uncopyable final : public Component {};
class ThrowingCopy final : public Component {
 public:
  [[nodiscard]] std::shared_ptr<Component> Clone() const override { throw InvalidOperationException("copy failed"); }
};

TEST_F(EngineUtilsCopy, CopiesSettingsAndTheNameStaysTheSame) {
  auto root = GameObject::Create("Canvas");
  auto scaler = root->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({1080, 1920});
  scaler->SetMatchWidthOrHeight(1);
  auto target = GameObject::Create("FullscreenCanvas");
  auto copy = EngineUtils::AddComponent(target, *scaler, false);
  EXPECT_EQ(copy->Owner(), target);
  EXPECT_EQ(copy->UiScaleMode(), ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(copy->ReferenceResolution(), (Vector2{1080, 1920}));
  EXPECT_FLOAT_EQ(copy->MatchWidthOrHeight(), 1);
  EXPECT_EQ(target->Name(), "FullscreenCanvas");
  scaler->SetMatchWidthOrHeight(0);
  EXPECT_FLOAT_EQ(copy->MatchWidthOrHeight(), 1);  // independent
}

// When a copy fails, nothing is added and the target keeps its name.
TEST_F(EngineUtilsCopy, AFailedCopyLeavesTheTargetAsItWas) {
  auto source = GameObject::Create("Source");
  auto target = GameObject::Create("Target");
  auto uncopyable = source->AddComponent<Uncopyable>();
  auto throwing = source->AddComponent<ThrowingCopy>();
  // Passes true where the test above passes false, and still expects the name "Target" and no
  // components, so a failure may not leave half of the work behind.
  EXPECT_THROW(EngineUtils::AddComponent(target, *uncopyable, true), NotSupportedException);
  EXPECT_THROW(EngineUtils::AddComponent(target, *throwing, true), InvalidOperationException);
  EXPECT_EQ(target->Name(), "Target");
  EXPECT_THAT(target->Components(), IsEmpty());
  // The source cannot be copied either, so getting ArgumentNullException shows that the missing
  // target is reported ahead of the failing copy.
  EXPECT_THROW(EngineUtils::AddComponent(std::shared_ptr<GameObject>(), *uncopyable, false), ArgumentNullException);
}

}  // namespace
}  // namespace WidgetsTests
