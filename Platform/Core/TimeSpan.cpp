/*
 * Converts between a signed tick count and its text or a count of larger units. The From methods
 * share one rounding and range check. ToString splits the magnitude into days, clock time and a
 * seven-digit fraction, and Parse walks the text once from left to right, with each step moving a
 * shared position forward and any mismatch ending in a FormatException.
 */
#include "Platform/Core/TimeSpan.h"

#include <cmath>

#include "Platform/Core/Exceptions.h"

namespace Platform {
namespace {

TimeSpan FromUnits(double value, double ticksPerUnit) {
  double ticks = std::round(value * ticksPerUnit);
  // The limits are -2^63 and 2^63, the upper one excluded because it does not fit in an int64. The
  // test is negated so that NaN, which fails both comparisons, throws as well.
  if (!(ticks >= -9.2233720368547758e18 && ticks < 9.2233720368547758e18))
    throw ArgumentOutOfRangeException("value", "TimeSpan overflowed because the duration is too long.");
  return TimeSpan(static_cast<std::int64_t>(ticks));
}

[[noreturn]] void BadTimeSpan(std::string_view text) {
  throw FormatException("String '" + std::string(text) + "' was not recognized as a valid TimeSpan.");
}

// Reads 1+ digits into value; false when there are none.
bool ReadDigits(std::string_view s, std::size_t& pos, std::int64_t& value, std::size_t maxDigits = 18) {
  std::size_t start = pos;
  // Digits past maxDigits stay unread, so the caller's next separator or end check refuses them.
  value = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - start < maxDigits) value = value * 10 + (s[pos++] - '0');
  return pos > start;
}

}  // namespace

TimeSpan TimeSpan::FromDays(double v) { return FromUnits(v, static_cast<double>(TicksPerDay)); }
TimeSpan TimeSpan::FromHours(double v) { return FromUnits(v, static_cast<double>(TicksPerHour)); }
TimeSpan TimeSpan::FromMinutes(double v) { return FromUnits(v, static_cast<double>(TicksPerMinute)); }
TimeSpan TimeSpan::FromSeconds(double v) { return FromUnits(v, static_cast<double>(TicksPerSecond)); }
TimeSpan TimeSpan::FromMilliseconds(double v) { return FromUnits(v, static_cast<double>(TicksPerMillisecond)); }

std::string TimeSpan::ToString() const {
  // Work on the magnitude in unsigned arithmetic so MinValue prints too.
  std::uint64_t t = ticks_ < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
  std::uint64_t days = t / TicksPerDay;
  std::uint64_t rest = t % TicksPerDay;
  std::string out = ticks_ < 0 ? "-" : "";
  if (days != 0) out += fmt::format("{}.", days);
  // rest is under one day, so hours need no modulo; an hour and a half holds 90 whole minutes, and
  // % 60 leaves 30.
  out += fmt::format("{:02}:{:02}:{:02}", rest / TicksPerHour, rest / TicksPerMinute % 60, rest / TicksPerSecond % 60);
  if (auto fraction = rest % TicksPerSecond) out += fmt::format(".{:07}", fraction);
  return out;
}

TimeSpan TimeSpan::Parse(std::string_view text) {
  std::size_t pos = 0;
  bool negative = pos < text.size() && text[pos] == '-';
  if (negative) ++pos;
  std::int64_t first = 0;
  if (!ReadDigits(text, pos, first, 8)) BadTimeSpan(text);
  std::int64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (pos == text.size()) {
    days = first;  // a bare number is days
  } else {
    // What follows the first number decides its meaning: "1.02:03" is one day, two hours and three
    // minutes, while "02:03" has no days. Minutes are required here; seconds are optional, and a
    // fraction may only follow seconds.
    if (text[pos] == '.') {
      days = first;
      ++pos;
      if (!ReadDigits(text, pos, hours, 2)) BadTimeSpan(text);
    } else {
      hours = first;
    }
    if (pos >= text.size() || text[pos] != ':') BadTimeSpan(text);
    ++pos;
    if (!ReadDigits(text, pos, minutes, 2)) BadTimeSpan(text);
    if (pos < text.size() && text[pos] == ':') {
      ++pos;
      if (!ReadDigits(text, pos, seconds, 2)) BadTimeSpan(text);
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t start = pos;
        if (!ReadDigits(text, pos, fraction, 7)) BadTimeSpan(text);
        // Scales a short fraction up to seven digits: ".5" reads as 5 and becomes 5000000 ticks,
        // not 5.
        for (std::size_t n = pos - start; n < 7; ++n) fraction *= 10;
      }
    }
    // Leftover text, such as a trailing space or an eighth fraction digit, is refused. Hours stop
    // at 23 even without a day part, so 24 hours must be written "1.00:00" or "1".
    if (pos != text.size() || hours > 23 || minutes > 59 || seconds > 59) BadTimeSpan(text);
  }
  std::int64_t ticks = days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                       seconds * TicksPerSecond + fraction;
  return TimeSpan(negative ? -ticks : ticks);
}

}  // namespace Platform
