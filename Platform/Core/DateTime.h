// DateTime: a calendar time in ticks of 100 ns since 0001-01-01 00:00, with a kind that says
// whether it is UTC, local (the process's zone, TZ) or unspecified.
//
//   auto now = Platform::DateTime::UtcNow();
//   auto local = now.ToLocalTime();                       // kind Local
//   Platform::Format("{0:G}", local);                     // "12/25/2026 3:04:05 PM"
//   auto t = Platform::DateTime::Parse("2026-12-25T15:04:05.5");  // zone-less service text: UTC
//
// Comparison and subtraction look at the ticks only, not the kind. ToUniversalTime treats an
// unspecified time as local; ToLocalTime treats it as UTC.
// Invariant text forms: "G" 12/25/2026 3:04:05 PM, "g" 12/25/2026 3:04 PM, "d" 12/25/2026,
// "D" Friday, December 25, 2026, "f" Friday, December 25, 2026 3:04 PM, "t" 3:04 PM,
// "T" 3:04:05 PM, "s" 2026-12-25T15:04:05,
// "o" 2026-12-25T15:04:05.0000000Z (with the zone for UTC and local times).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "Platform/Core/EnumNames.h"
#include "Platform/Core/TimeSpan.h"

namespace Platform {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
PLATFORM_ENUM_NAMES(DateTimeKind, Unspecified, Utc, Local)

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
PLATFORM_ENUM_NAMES(DayOfWeek, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday)

class DateTime {
 public:
  constexpr DateTime() = default;
  // Throws ArgumentOutOfRangeException for a date or time that does not exist.
  DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
           DateTimeKind kind = DateTimeKind::Unspecified);
  constexpr explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
      : ticks_(ticks), kind_(kind) {}

  static DateTime Now();     // kind Local
  static DateTime UtcNow();  // kind Utc
  static DateTime Today();   // local midnight, kind Local
  static constexpr DateTime MinValue() { return DateTime(0); }
  static constexpr DateTime MaxValue() { return DateTime(kMaxTicks); }
  static constexpr DateTime UnixEpoch() { return DateTime(kUnixEpochTicks, DateTimeKind::Utc); }
  static DateTime SpecifyKind(DateTime value, DateTimeKind kind) { return DateTime(value.ticks_, kind); }
  static DateTime FromUnixTimeMilliseconds(std::int64_t ms);  // kind Utc

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  [[nodiscard]] constexpr std::int64_t Ticks() const { return ticks_; }
  [[nodiscard]] constexpr DateTimeKind Kind() const { return kind_; }
  [[nodiscard]] int Year() const;
  [[nodiscard]] int Month() const;
  [[nodiscard]] int Day() const;
  [[nodiscard]] int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  [[nodiscard]] int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  [[nodiscard]] int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  [[nodiscard]] int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  [[nodiscard]] DayOfWeek GetDayOfWeek() const {
    return static_cast<DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
  }
  [[nodiscard]] int DayOfYear() const;
  [[nodiscard]] DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
  [[nodiscard]] TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }
  [[nodiscard]] std::int64_t ToUnixTimeMilliseconds() const;  // of the UTC form

  // Out-of-range results throw ArgumentOutOfRangeException.
  [[nodiscard]] DateTime Add(TimeSpan span) const;
  [[nodiscard]] DateTime AddTicks(std::int64_t ticks) const { return Add(TimeSpan(ticks)); }
  [[nodiscard]] DateTime AddMilliseconds(double ms) const;
  [[nodiscard]] DateTime AddSeconds(double seconds) const { return AddMilliseconds(seconds * 1000); }
  [[nodiscard]] DateTime AddMinutes(double minutes) const { return AddMilliseconds(minutes * 60'000); }
  [[nodiscard]] DateTime AddHours(double hours) const { return AddMilliseconds(hours * 3'600'000); }
  [[nodiscard]] DateTime AddDays(double days) const { return AddMilliseconds(days * 86'400'000); }
  [[nodiscard]] DateTime AddMonths(int months) const;  // clamps the day to the new month's length
  [[nodiscard]] DateTime AddYears(int years) const { return AddMonths(years * 12); }

  [[nodiscard]] DateTime ToUniversalTime() const;
  [[nodiscard]] DateTime ToLocalTime() const;
  // Offset of the process's zone from UTC at this (UTC) instant.
  [[nodiscard]] static TimeSpan LocalUtcOffset(DateTime utc);

  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const { return Add(-span); }
  TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
  bool operator==(const DateTime& o) const { return ticks_ == o.ticks_; }
  std::strong_ordering operator<=>(const DateTime& o) const { return ticks_ <=> o.ticks_; }

  // "G" form; ToString(format) takes one of the standard forms listed above.
  [[nodiscard]] std::string ToString() const { return ToString("G"); }
  [[nodiscard]] std::string ToString(std::string_view format) const;

  // Reads the service's forms "yyyy-MM-dd[(T| )HH:mm[:ss[.f…]]][Z|±HH[:mm]]" and the invariant
  // forms "M/d/yyyy[ h:mm[:ss] AM|PM]". Zone-less ISO text is read as UTC; text with a zone is
  // converted to UTC; invariant text is unspecified. Anything else throws FormatException.
  static DateTime Parse(std::string_view text);
  static std::optional<DateTime> TryParse(std::string_view text);

 private:
  static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace Platform

// "{0:G}", "{0:d}", "{0:s}"... ; an empty spec is "G".
template <>
struct fmt::formatter<Platform::DateTime> {
  char spec = 'G';
  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it != '}') spec = *it++;
    if (it != ctx.end() && *it != '}') throw fmt::format_error("invalid DateTime format");
    return it;
  }
  auto format(const Platform::DateTime& t, fmt::format_context& ctx) const {
    auto text = t.ToString(std::string_view(&spec, 1));
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
