// DateTimeOffset: a wall-clock date-time together with its offset from UTC, naming one instant.
//
//   auto picked = Platform::DateTimeOffset(Platform::DateTime(2027, 3, 1, 9, 30, 0, DateTimeKind::Local));
//   picked.Offset();                  // the local zone's offset at that time, e.g. +01:00
//   picked.UtcDateTime();             // 2027-03-01 08:30, kind Utc
//   Platform::DateTimeOffset::FromUnixTimeSeconds(1735689600);   // 2025-01-01 00:00 +00:00
//
// Equality compares the instant and the offset.
// Thread rule: an immutable value; any thread.
#pragma once

#include <cstdint>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"

namespace Platform {

class DateTimeOffset {
 public:
  constexpr DateTimeOffset() = default;
  // The clock time `dateTime` (its kind dropped) at `offset`.
  constexpr DateTimeOffset(DateTime dateTime, TimeSpan offset)
      : dateTime_(dateTime.Ticks(), DateTimeKind::Unspecified), offset_(offset) {}
  // A UTC time gets offset zero; a local or unspecified one the local zone's offset at that time.
  explicit DateTimeOffset(DateTime dateTime)
      : DateTimeOffset(dateTime, dateTime.Kind() == DateTimeKind::Utc
                                     ? TimeSpan::Zero()
                                     : DateTime::LocalUtcOffset(dateTime.ToUniversalTime())) {}

  // The instant `seconds` after 1970-01-01 00:00 UTC, with offset zero.
  static DateTimeOffset FromUnixTimeSeconds(std::int64_t seconds) {
    return DateTimeOffset(DateTime::UnixEpoch().AddTicks(seconds * TimeSpan::TicksPerSecond), TimeSpan::Zero());
  }

  // The clock time at the offset (kind Unspecified).
  [[nodiscard]] constexpr DateTime ClockDateTime() const { return dateTime_; }
  [[nodiscard]] constexpr TimeSpan Offset() const { return offset_; }
  [[nodiscard]] DateTime UtcDateTime() const {
    return DateTime(dateTime_.Ticks() - offset_.Ticks(), DateTimeKind::Utc);
  }
  // Whole seconds since 1970-01-01 00:00 UTC, rounded down.
  [[nodiscard]] std::int64_t ToUnixTimeSeconds() const {
    const std::int64_t ticks = UtcDateTime().Ticks() - DateTime::UnixEpoch().Ticks();
    const std::int64_t seconds = ticks / TimeSpan::TicksPerSecond;
    return ticks % TimeSpan::TicksPerSecond < 0 ? seconds - 1 : seconds;
  }

  bool operator==(const DateTimeOffset& other) const {
    return UtcDateTime() == other.UtcDateTime() && offset_ == other.offset_;
  }

 private:
  DateTime dateTime_;
  TimeSpan offset_;
};

}  // namespace Platform
