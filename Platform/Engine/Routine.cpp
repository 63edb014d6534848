/*
 * Stamps a suspending routine's wait with the engine's current clocks, and tells whether a started
 * routine still runs.
 */
#include "Platform/Engine/Routine.h"

#include "Platform/Engine/internal/World.h"

namespace Platform {

namespace internal {
void PrepareWait(RoutineWait& wait, RoutineWaitKind kind, double seconds) {
  const auto& world = World::Current();
  wait.kind = kind;
  wait.frame = world.frameCount;
  wait.fixedStep = world.fixedStepCount;
  wait.until = kind == RoutineWaitKind::RealTime ? world.realTime + seconds : world.gameTime + seconds;
  // Drops the condition of an earlier wait; the awaiters assign their own after this call.
  wait.condition = nullptr;
}
}  // namespace internal

bool RoutineHandle::IsRunning() const {
  auto state = state_.lock();
  return state && !state->finished && !state->stopRequested;
}

}  // namespace Platform
