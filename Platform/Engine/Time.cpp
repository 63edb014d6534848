/*
 * Reads and sets clock values held in the current World; nothing here advances them. The wall
 * clock is worked out on each call, and Now starts from UtcNow, so both follow the same pin.
 */
#include "Platform/Engine/Time.h"

#include <cmath>

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

double Time::DeltaTime() { return World::Current().deltaTime; }
double Time::UnscaledDeltaTime() { return World::Current().unscaledDeltaTime; }
double Time::GameTime() { return World::Current().gameTime; }
double Time::RealTime() { return World::Current().realTime; }
double Time::TimeScale() { return World::Current().timeScale; }
double Time::FixedDeltaTime() { return World::Current().fixedDeltaTime; }
std::int64_t Time::FrameCount() { return World::Current().frameCount; }

void Time::SetTimeScale(double timeScale) {
  // The finite test also catches NaN, for which the comparison with 0 is false.
  if (!std::isfinite(timeScale) || timeScale < 0)
    throw ArgumentOutOfRangeException("timeScale", "The time scale must be a finite value of at least 0.");
  World::Current().timeScale = timeScale;
}

void Time::SetFixedDeltaTime(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0)
    throw ArgumentOutOfRangeException("seconds", "The fixed step must be a finite value above 0.");
  World::Current().fixedDeltaTime = seconds;
}

DateTime Time::UtcNow() {
  const auto& world = World::Current();
  if (!world.pinnedUtc) return DateTime::UtcNow();
  // Pinned to 12:00:00 at real time 40, a call at real time 55 gives 12:00:15.
  return world.pinnedUtc->AddSeconds(world.realTime - world.realTimeAtPin);
}

DateTime Time::Now() {
  const auto& world = World::Current();
  auto utc = UtcNow();
  if (!world.localOffset) return utc.ToLocalTime();
  // Rebuilt from ticks to carry the Local kind: 10:00 UTC with a two-hour offset becomes 12:00
  // Local.
  return DateTime((utc + *world.localOffset).Ticks(), DateTimeKind::Local);
}

void Time::SetWallClock(DateTime utc) {
  auto& world = World::Current();
  // Only a Local value is converted; any other kind keeps its ticks and is marked Utc.
  world.pinnedUtc =
      DateTime::SpecifyKind(utc.Kind() == DateTimeKind::Local ? utc.ToUniversalTime() : utc, DateTimeKind::Utc);
  world.realTimeAtPin = world.realTime;
}

void Time::SetLocalZone(std::optional<TimeSpan> offset) { World::Current().localOffset = offset; }

}  // namespace Platform
