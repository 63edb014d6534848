#include "Platform/Engine/Engine.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/internal/LayoutPass.h"
#include "Platform/Engine/internal/World.h"
#include "Platform/Media/WarningSink.h"

namespace Platform {

using internal::World;

namespace {
// Media and service warnings (an undecodable image, a message nobody receives) go to the log,
// from the engine's first use on.
void LogMediaWarnings() {
  static const bool once = (WarningSink::Set([](const std::string& text) { Log::Warning(text); }), true);
  (void)once;
}
}  // namespace

Engine& Engine::Instance() {
  static Engine engine;
  LogMediaWarnings();
  World::Current();
  return engine;
}

void Engine::Reset() {
  LogMediaWarnings();
  World::Replace();
}

void Engine::Tick(double realDeltaSeconds) {
  auto& world = World::Current();
  world.CheckMainThread("Engine::Tick");
  if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0)
    throw ArgumentOutOfRangeException("realDeltaSeconds", "A frame cannot last a negative or infinite time.");
  if (world.inFrame) throw InvalidOperationException("A frame cannot be run from inside a frame.");
  struct InFrame {
    World& w;
    explicit InFrame(World& world) : w(world) { w.inFrame = true; }
    ~InFrame() { w.inFrame = false; }
  } inFrame(world);

  world.AdvanceClocks(realDeltaSeconds);
  world.LatchInput();
  world.DrainMainThreadQueue();
  world.RunFixedSteps();
  world.StartPending();  // components start before their first update
  world.RunUpdate();
  world.ResumeDue(false);
  world.RunLateUpdate();
  internal::RunLayoutPass();  // after every change of the frame's callbacks and routines
  world.FlushDestroys();
  world.AdvanceSceneLoading();  // after the destroys, so an unload sees a settled world
  Log::DeliverQueued();
}

void Engine::Run(int framesPerSecond, const std::function<bool()>& stop) {
  if (framesPerSecond <= 0) throw ArgumentOutOfRangeException("framesPerSecond");
  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  auto last = Clock::now();
  while (!stop()) {
    auto now = Clock::now();
    Tick(std::chrono::duration<double>(now - last).count());
    last = now;
    std::this_thread::sleep_until(now + frame);
  }
}

bool Engine::IsIdle() const { return World::Current().IsIdle(); }

bool Engine::InFrame() const { return World::Current().inFrame; }

}  // namespace Platform
