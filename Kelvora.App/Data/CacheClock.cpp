/*
 * Switches between the system clock and a stored tick count by one flag; pinned times come back as
 * Local whatever kind was passed in.
 */
#include "Kelvora.App/Data/CacheClock.h"

#include <atomic>
#include <cstdint>

namespace Kelvora::App::Data {
namespace {
std::atomic<bool> pinned{false};
std::atomic<std::int64_t> pinnedTicks{0};
}  // namespace

Platform::DateTime CacheClock::Now() {
  if (pinned.load(std::memory_order_acquire))
    return Platform::DateTime(pinnedTicks.load(std::memory_order_acquire), Platform::DateTimeKind::Local);
  return Platform::DateTime::Now();
}

void CacheClock::Pin(Platform::DateTime now) {
  // Ticks are stored before the flag, so a reader that sees the flag set also sees these ticks.
  pinnedTicks.store(now.Ticks(), std::memory_order_release);
  pinned.store(true, std::memory_order_release);
}

void CacheClock::Advance(Platform::TimeSpan span) {
  // Unpin() leaves old ticks behind, so a free clock is pinned afresh before adding.
  if (!pinned.load(std::memory_order_acquire)) Pin(Platform::DateTime::Now());
  pinnedTicks.fetch_add(span.Ticks(), std::memory_order_acq_rel);
}

void CacheClock::Unpin() { pinned.store(false, std::memory_order_release); }

}  // namespace Kelvora::App::Data
