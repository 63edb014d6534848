// Time: the engine's clocks, read during a frame.
//
//   position += speed * Time::DeltaTime();      // game seconds of this frame (scaled)
//   Time::SetTimeScale(0);                       // pauses game time; real time goes on
//   auto now = Time::Now();                      // the wall clock, local kind
//
// Game time advances by the frame's real duration times the time scale; real time by the
// frame's real duration; fixed steps of FixedDeltaTime() game seconds are taken as game time
// accumulates. The wall clock is the system clock unless pinned with SetWallClock (then it
// moves with the engine's real time), and its zone is the process's unless set.
//
// Thread rule: main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Platform {

class Time final {
 public:
  [[nodiscard]] static double DeltaTime();          // game seconds of the current frame
  [[nodiscard]] static double UnscaledDeltaTime();  // real seconds of the current frame
  [[nodiscard]] static double GameTime();           // game seconds since the engine started
  [[nodiscard]] static double RealTime();           // real seconds since the engine started
  [[nodiscard]] static double TimeScale();
  // Throws ArgumentOutOfRangeException("timeScale") for a negative or non-finite scale.
  static void SetTimeScale(double timeScale);
  [[nodiscard]] static double FixedDeltaTime();
  // Throws ArgumentOutOfRangeException("seconds") unless positive and finite.
  static void SetFixedDeltaTime(double seconds);
  // Frames ticked so far; the first frame is 1.
  [[nodiscard]] static std::int64_t FrameCount();

  [[nodiscard]] static DateTime UtcNow();  // kind Utc
  [[nodiscard]] static DateTime Now();     // kind Local
  // Pins the wall clock to utc now; from then on it advances with the engine's real time.
  static void SetWallClock(DateTime utc);
  // Local time = UTC + offset; nullopt returns to the process's zone.
  static void SetLocalZone(std::optional<TimeSpan> offset);
};

}  // namespace Platform
