// TimeSpan: a signed length of time in ticks of 100 nanoseconds.
// Text form ("c"): [-][d.]hh:mm:ss[.fffffff], e.g. "1.02:03:04.5000000", "00:30:00".
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace Platform {

// Holds a length of time as one signed 64-bit count of 100-nanosecond ticks. Constructors and
// factories reduce their input to that count, and the unit accessors, arithmetic and comparison
// work from it alone. Since no separate days or hours are stored, 90 minutes and 1.5 hours are the
// same value. The fmt formatter below goes through ToString, so logged and formatted text share
// the constant form.
class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  // Explicit, so a bare integer cannot silently become a time span with its unit unstated.
  constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  // Parts need not be within clock range: (0, 90, 0) is 1 hour 30 minutes. The tick constants are
  // 64-bit, so each product is computed in 64 bits rather than in int.
  constexpr TimeSpan(int hours, int minutes, int seconds)
      : ticks_(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
  constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
      : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
               milliseconds * TicksPerMillisecond) {}

  static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
  // The fractional forms round to the nearest tick; NaN or overflow throws ArgumentOutOfRangeException.
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);

  static constexpr TimeSpan Zero() { return TimeSpan(0); }
  static constexpr TimeSpan MaxValue() { return TimeSpan(INT64_MAX); }
  static constexpr TimeSpan MinValue() { return TimeSpan(INT64_MIN); }

  [[nodiscard]] constexpr std::int64_t Ticks() const { return ticks_; }
  [[nodiscard]] constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  // Whole hours since zero, less the whole days. For 1.02:03:04.5 the ticks hold 26 hours, and 26
  // % 24 gives 2. Division truncates toward zero, so a negative span has negative parts: -36 hours
  // gives Days() -1 and Hours() -12.
  [[nodiscard]] constexpr int Hours() const { return static_cast<int>(ticks_ / TicksPerHour % 24); }
  [[nodiscard]] constexpr int Minutes() const { return static_cast<int>(ticks_ / TicksPerMinute % 60); }
  [[nodiscard]] constexpr int Seconds() const { return static_cast<int>(ticks_ / TicksPerSecond % 60); }
  [[nodiscard]] constexpr int Milliseconds() const { return static_cast<int>(ticks_ / TicksPerMillisecond % 1000); }
  // The whole span in one unit, with its fraction: 36 hours gives 1.5, where Days() gives 1. Tick
  // counts beyond 2^53 may be rounded by the conversion to double.
  [[nodiscard]] constexpr double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  [[nodiscard]] constexpr double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  [[nodiscard]] constexpr double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  [[nodiscard]] constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  [[nodiscard]] constexpr double TotalMilliseconds() const {
    return static_cast<double>(ticks_) / TicksPerMillisecond;
  }
  [[nodiscard]] constexpr TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
  constexpr TimeSpan& operator+=(TimeSpan o) { ticks_ += o.ticks_; return *this; }
  constexpr TimeSpan& operator-=(TimeSpan o) { ticks_ -= o.ticks_; return *this; }
  // Defaulting this also supplies ==, and both compare ticks_, the only field.
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // The constant ("c") form.
  [[nodiscard]] std::string ToString() const;
  // Reads the constant form; throws FormatException for anything else.
  static TimeSpan Parse(std::string_view text);

 private:
  std::int64_t ticks_ = 0;
};

}  // namespace Platform

template <>
struct fmt::formatter<Platform::TimeSpan> : fmt::formatter<std::string_view> {
  // Inheriting the string_view formatter lets width and alignment, as in "{:>12}", apply to the
  // finished text.
  auto format(const Platform::TimeSpan& t, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(t.ToString(), ctx);
  }
};
