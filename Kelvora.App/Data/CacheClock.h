// CacheClock: the one clock of cache stamps (row caches, dated values). It reads the device's
// local clock unless a test pins it.
//
//   auto now = CacheClock::Now();                       // DateTime::Now(), kind Local
//   CacheClock::Pin(Platform::DateTime(2026, 1, 1, 12, 0, 0, Platform::DateTimeKind::Local));
//   CacheClock::Advance(Platform::TimeSpan(1, 0, 0, 0));   // a day later
//   CacheClock::Unpin();
//
// Thread rule: any thread (atomics).
#pragma once

#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Kelvora::App::Data {

class CacheClock final {
 public:
  CacheClock() = delete;
  [[nodiscard]] static Platform::DateTime Now();
  static void Pin(Platform::DateTime now);
  // Moves a pinned clock on (pins it at now first when it runs free).
  static void Advance(Platform::TimeSpan span);
  static void Unpin();
};

}  // namespace Kelvora::App::Data
