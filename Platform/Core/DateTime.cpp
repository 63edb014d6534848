/*
 * Turns calendar dates, clock times and text into a count of 100 ns ticks from 0001-01-01 and back
 * again, and moves such counts between UTC and the process's zone. Dates pass through a day
 * number, so building, field access and month arithmetic rest on one pair of conversions that must
 * stay exact inverses. UTC to local reads offsets through a per-thread cache, while local to UTC
 * asks mktime. Parsing tries the ISO form before the slash form and reports failure as an empty
 * optional, which Parse turns into an exception. Formatting reads the fields back from the ticks.
 */
#include "Platform/Core/DateTime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "Platform/Core/Exceptions.h"

namespace Platform {
namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
// Equals kDaysTo1970 * kTicksPerDay. This and kMaxTicks repeat private constants of the class for
// the free functions here, so both copies must change together.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// The last tick of 9999-12-31, one less than 3,652,059 whole days.
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
constexpr std::int64_t kDaysTo1970 = 719'162;  // 0001-01-01 .. 1970-01-01

// Proleptic Gregorian conversions after H. Hinnant's civil-date algorithms.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end, where it shifts no later month.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year, from 0 for March 1. January 1 gives (153 * 10 + 2) / 5 + 0 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. For 1970-01-01, y is 1969, era 4, yoe 369 and doe 135080,
  // so the sum is 584388 + 135080 - 719468 + 719162 = 719162.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + kDaysTo1970;
}

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

// Inverse of DaysFromCivil: it splits the day number into era, year of era and day of the
// March-based year, then moves January and February back into the following civil year.
constexpr Civil CivilFromDays(std::int64_t days) {
  std::int64_t z = days - kDaysTo1970 + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections remove the leap days counted in doe before dividing by 365; without them the
  // last days of some years would land in the next one.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(y + (m <= 2)), m, d};
}

// These pin the zero day and the epoch at compile time, so a slip in the shift constants stops the
// build.
static_assert(DaysFromCivil(1, 1, 1) == 0);
static_assert(DaysFromCivil(1970, 1, 1) == kDaysTo1970);

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

std::int64_t DateToTicks(int year, int month, int day) {
  // The month is tested before DaysInMonth is called, because that function throws its own
  // exception for a bad month.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month))
    throw ArgumentOutOfRangeException("year", "Year, Month, and Day parameters describe an un-representable DateTime.");
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kTicksPerDay;
}

// The result stays below one day, so adding it to a valid date cannot pass kMaxTicks. A leap
// second written as 60 is rejected.
std::int64_t TimeToTicks(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    throw ArgumentOutOfRangeException("hour", "Hour, Minute, and Second parameters describe an un-representable DateTime.");
  if (millisecond < 0 || millisecond > 999)
    throw ArgumentOutOfRangeException("millisecond", "Valid values are between 0 and 999, inclusive.",
                                      std::to_string(millisecond));
  return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * kTicksPerSecond +
         millisecond * TimeSpan::TicksPerMillisecond;
}

// Division rounding down, where C++ rounds toward zero. Times before 1970 need it: -1 divided by
// 1000 gives -1 here, not 0. The divisor must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The zone offset in seconds at a Unix time, from the C library (the process's TZ).
std::int64_t OffsetSecondsAt(std::time_t seconds) {
  std::tm tm{};
  // A time the library cannot convert counts as having offset zero.
  if (!localtime_r(&seconds, &tm)) return 0;
  return static_cast<std::int64_t>(tm.tm_gmtoff);
}

// The C library answers each question under one process-wide lock, which threads reading many
// times at once queue on. So each thread keeps the offsets of the quarter hours it asked about:
// a quarter hour whose first and last second have one offset has that offset throughout (zone
// changes are never less than a quarter hour apart), and one with a change in it is not kept, so
// its seconds are always asked. The kept offsets belong to the TZ they were asked under; when TZ
// changes they are dropped and the library is told of the new zone (as converting the other way
// already does), so nothing is kept for a zone it has not taken up yet. A thread's first question
// finds the zone the library has taken up at start or was told of last.
class ZoneOffsets {
 public:
  std::int64_t At(std::time_t seconds) {
    CheckZone();
    const std::int64_t quarter = FloorDiv(seconds, kQuarter);
    // The cast comes before the remainder, so a negative quarter from before 1970 still gives a
    // valid index: -1 maps to 63. Quarters 64 apart, which is 16 hours, share a slot and replace
    // each other.
    Entry& entry = entries_[static_cast<std::size_t>(quarter) % kEntries];
    // The known flag is needed because a blank entry holds quarter 0, which is also the real first
    // quarter hour of 1970.
    if (entry.known && entry.quarter == quarter) return entry.offset;
    const auto first = static_cast<std::time_t>(quarter * kQuarter);
    const std::int64_t offset = OffsetSecondsAt(first);
    // Second 1000 lies in quarter 1, so the seconds compared are 900 and 1799. If they differ, the
    // exact second is asked and the slot keeps its former content.
    if (OffsetSecondsAt(first + kQuarter - 1) != offset) return OffsetSecondsAt(seconds);
    entry = {quarter, offset, true};
    return offset;
  }

 private:
  static constexpr std::int64_t kQuarter = 15 * 60;
  static constexpr std::size_t kEntries = 64;
  struct Entry {
    std::int64_t quarter = 0;
    std::int64_t offset = 0;
    bool known = false;
  };

  void CheckZone() {
    const char* tz = std::getenv("TZ");
    // An unset TZ and an empty one count as different settings. The text is kept as a copy because
    // the environment's own string may change or go away.
    if (seen_ && (tz == nullptr ? !zone_.has_value() : zone_ && *zone_ == tz)) return;
    zone_ = tz == nullptr ? std::nullopt : std::optional<std::string>(tz);
    entries_ = {};
    if (seen_) tzset();  // the C library reads TZ again only when told to
    seen_ = true;
  }

  bool seen_ = false;
  std::optional<std::string> zone_;
  std::array<Entry, kEntries> entries_{};
};

// The zone offset at a UTC instant.
std::int64_t OffsetTicksAtUtc(std::int64_t utcTicks) {
  // One cache per thread, so its entries are read and written without a lock.
  thread_local ZoneOffsets offsets;
  // Rounding down puts a fraction of a second before 1970 in the second that contains it.
  return offsets.At(static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond))) *
         kTicksPerSecond;
}

// Returns the ticks unchanged when they are in range. Callers that have already found an overflow
// pass -1 to raise the same exception.
std::int64_t CheckedTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > kMaxTicks)
    throw ArgumentOutOfRangeException("value", "The added or subtracted value results in an un-representable DateTime.");
  return ticks;
}

std::string TwelveHour(const DateTime& t, bool withSeconds) {
  // Hours 0 and 12 both show as 12: 0 is 12 AM, 12 is 12 PM and 13 is 1 PM.
  int h = t.Hour() % 12;
  if (h == 0) h = 12;
  const char* ampm = t.Hour() < 12 ? "AM" : "PM";
  return withSeconds ? fmt::format("{}:{:02}:{:02} {}", h, t.Minute(), t.Second(), ampm)
                     : fmt::format("{}:{:02} {}", h, t.Minute(), ampm);
}

std::string ZoneSuffix(const DateTime& t) {
  if (t.Kind() == DateTimeKind::Utc) return "Z";
  if (t.Kind() == DateTimeKind::Unspecified) return "";
  // Subtraction ignores the kinds, so local minus UTC form is the offset: 09:30 against 08:30
  // gives 60 minutes and "+01:00". Seconds in an offset are dropped.
  std::int64_t offset = (t - t.ToUniversalTime()).Ticks() / TimeSpan::TicksPerMinute;
  char sign = offset < 0 ? '-' : '+';
  // The sign is taken off first, since a negative remainder would print a second minus: -330
  // becomes "-05:30".
  if (offset < 0) offset = -offset;
  return fmt::format("{}{:02}:{:02}", sign, offset / 60, offset % 60);
}

// --- parsing ---

struct Cursor {
  // Only a view, so the text must outlive the cursor.
  std::string_view s;
  std::size_t pos = 0;
  bool AtEnd() const { return pos >= s.size(); }
  bool Take(char c) {
    if (!AtEnd() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Exactly `min`..`max` digits.
  bool Number(int& out, std::size_t min, std::size_t max) {
    // Digits beyond max stay unread for the next step to reject. On failure the position and out
    // have still changed, so callers give up instead of trying another form from there.
    std::size_t start = pos;
    long long v = 0;
    while (!AtEnd() && pos - start < max && s[pos] >= '0' && s[pos] <= '9') v = v * 10 + (s[pos++] - '0');
    out = static_cast<int>(v);
    return pos - start >= min;
  }
};

std::optional<DateTime> ParseIso(std::string_view text) {
  Cursor c{text};
  int y, mo, d, h = 0, mi = 0, sec = 0;
  if (!c.Number(y, 4, 4) || !c.Take('-') || !c.Number(mo, 2, 2) || !c.Take('-') || !c.Number(d, 2, 2))
    return std::nullopt;
  std::int64_t fraction = 0;
  std::int64_t offsetMinutes = 0;
  // A date alone means midnight UTC.
  if (!c.AtEnd()) {
    if (!c.Take('T') && !c.Take(' ')) return std::nullopt;
    if (!c.Number(h, 2, 2) || !c.Take(':') || !c.Number(mi, 2, 2)) return std::nullopt;
    if (c.Take(':')) {
      if (!c.Number(sec, 2, 2)) return std::nullopt;
      if (c.Take('.')) {
        std::size_t digits = 0;
        while (!c.AtEnd() && c.s[c.pos] >= '0' && c.s[c.pos] <= '9') {
          // Digits after the seventh are read but dropped, not rounded, since a tick is the
          // seventh decimal place.
          if (digits < 7) fraction = fraction * 10 + (c.s[c.pos] - '0');
          ++digits;
          ++c.pos;
        }
        if (digits == 0) return std::nullopt;
        // Pads short fractions to whole ticks: ".5" reads as 5 and becomes 5,000,000.
        for (std::size_t n = digits; n < 7; ++n) fraction *= 10;
      }
    }
    // Z needs no work because the offset is already zero.
    if (c.Take('Z')) {
    } else if (!c.AtEnd() && (c.s[c.pos] == '+' || c.s[c.pos] == '-')) {
      int sign = c.s[c.pos++] == '-' ? -1 : 1;
      int oh = 0, om = 0;
      if (!c.Number(oh, 2, 2) || oh > 14) return std::nullopt;
      // Accepts "+01:30", "+0130" and "+01".
      if (c.Take(':')) {
        if (!c.Number(om, 2, 2)) return std::nullopt;
      } else if (!c.AtEnd()) {
        if (!c.Number(om, 2, 2)) return std::nullopt;
      }
      if (om > 59) return std::nullopt;
      offsetMinutes = sign * (oh * 60 + om);
    }
    if (!c.AtEnd()) return std::nullopt;
  }
  // Checked here so that the throwing helpers below are not reached with bad fields. Four digits
  // already limit the year to 9999.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DateTime::DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59)
    return std::nullopt;
  // The offset is subtracted to reach UTC: 09:30+01:00 becomes 08:30.
  std::int64_t ticks = DateToTicks(y, mo, d) + TimeToTicks(h, mi, sec, 0) + fraction -
                       offsetMinutes * TimeSpan::TicksPerMinute;
  // Valid fields can still leave the range through the offset, as 0001-01-01T00:00+01:00 does.
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks, DateTimeKind::Utc);
}

std::optional<DateTime> ParseInvariant(std::string_view text) {
  Cursor c{text};
  int mo, d, y, h = 0, mi = 0, sec = 0;
  if (!c.Number(mo, 1, 2) || !c.Take('/') || !c.Number(d, 1, 2) || !c.Take('/') || !c.Number(y, 4, 4))
    return std::nullopt;
  if (c.Take(' ')) {
    if (!c.Number(h, 1, 2) || !c.Take(':') || !c.Number(mi, 2, 2)) return std::nullopt;
    // Without a colon Take leaves the position alone and the seconds stay zero.
    if (c.Take(':') && !c.Number(sec, 2, 2)) return std::nullopt;
    // The AM or PM mark is optional; without it the hour is read on the 24-hour clock.
    if (c.Take(' ')) {
      std::string_view rest = text.substr(c.pos);
      if (rest != "AM" && rest != "PM") return std::nullopt;
      if (h < 1 || h > 12) return std::nullopt;
      // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
      h = h % 12 + (rest == "PM" ? 12 : 0);
      // Marks the rest as read, so the end check below passes.
      c.pos = text.size();
    }
  }
  if (!c.AtEnd()) return std::nullopt;
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DateTime::DaysInMonth(y, mo) || h > 23 || mi > 59 || sec > 59)
    return std::nullopt;
  return DateTime(DateToTicks(y, mo, d) + TimeToTicks(h, mi, sec, 0), DateTimeKind::Unspecified);
}

}  // namespace

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, 0)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks_(DateToTicks(year, month, day) + TimeToTicks(hour, minute, second, millisecond)), kind_(kind) {}

DateTime DateTime::UtcNow() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // A period of 1/10,000,000 second is one tick, so the count adds directly to the epoch's ticks.
  auto ticks = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
  return DateTime(kUnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }
DateTime DateTime::Today() { return Now().Date(); }

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t ms) {
  return DateTime(CheckedTicks(kUnixEpochTicks + ms * TimeSpan::TicksPerMillisecond), DateTimeKind::Utc);
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
  // Rounds down, so half a millisecond before the epoch gives -1.
  return FloorDiv(ToUniversalTime().ticks_ - kUnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

bool DateTime::IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Only the month is checked; callers check the year's range themselves.
int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw ArgumentOutOfRangeException("month", "Month must be between one and twelve.");
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Each of these getters repeats the whole conversion, so code needing several fields calls
// CivilFromDays once instead.
int DateTime::Year() const { return CivilFromDays(ticks_ / kTicksPerDay).year; }
int DateTime::Month() const { return static_cast<int>(CivilFromDays(ticks_ / kTicksPerDay).month); }
int DateTime::Day() const { return static_cast<int>(CivilFromDays(ticks_ / kTicksPerDay).day); }
int DateTime::DayOfYear() const {
  return static_cast<int>(ticks_ / kTicksPerDay - DaysFromCivil(Year(), 1, 1)) + 1;
}

DateTime DateTime::Add(TimeSpan span) const {
  // The room left is compared before adding, because the sum itself could overflow. At kMaxTicks,
  // one more tick already fails.
  if ((span.Ticks() > 0 && ticks_ > kMaxTicks - span.Ticks()) || (span.Ticks() < 0 && ticks_ < -span.Ticks()))
    CheckedTicks(-1);
  return DateTime(ticks_ + span.Ticks(), kind_);
}

DateTime DateTime::AddMilliseconds(double ms) const {
  double ticks = std::round(ms * TimeSpan::TicksPerMillisecond);
  // Written as a negated comparison so that NaN fails too. It must precede the cast, which is
  // undefined for a double outside the integer's range.
  if (!(std::fabs(ticks) <= static_cast<double>(kMaxTicks))) CheckedTicks(-1);
  return Add(TimeSpan(static_cast<std::int64_t>(ticks)));
}

DateTime DateTime::AddMonths(int months) const {
  auto civil = CivilFromDays(ticks_ / kTicksPerDay);
  // Counts months from year 0 in 64 bits. January 2027 plus 1 is 24325, giving year 2027,
  // remainder 1 and so February; minus 1 is 24323, giving December 2026.
  std::int64_t total = static_cast<std::int64_t>(civil.year) * 12 + (civil.month - 1) + months;
  std::int64_t year = FloorDiv(total, 12);
  int month = static_cast<int>(total - year * 12) + 1;
  if (year < 1 || year > 9999) CheckedTicks(-1);
  // January 31 plus one month becomes February 28 or 29. The lost days do not return when the
  // month is subtracted again.
  int day = std::min(static_cast<int>(civil.day), DaysInMonth(static_cast<int>(year), month));
  return DateTime(DateToTicks(static_cast<int>(year), month, day) + ticks_ % kTicksPerDay, kind_);
}

TimeSpan DateTime::LocalUtcOffset(DateTime utc) { return TimeSpan(OffsetTicksAtUtc(utc.ticks_)); }

DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  std::int64_t local = ticks_ + OffsetTicksAtUtc(ticks_);
  // Near either end of the range the result is held at the limit instead of throwing, unlike Add.
  return DateTime(std::clamp<std::int64_t>(local, 0, kMaxTicks), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // Ask the C library which UTC instant shows these wall-clock fields; in a gap or an
  // overlap of a daylight-saving change it picks one, like any wall clock must.
  auto civil = CivilFromDays(ticks_ / kTicksPerDay);
  std::tm tm{};
  // The C library counts years from 1900 and months from 0.
  tm.tm_year = civil.year - 1900;
  tm.tm_mon = static_cast<int>(civil.month) - 1;
  tm.tm_mday = static_cast<int>(civil.day);
  tm.tm_hour = Hour();
  tm.tm_min = Minute();
  tm.tm_sec = Second();
  // A negative value leaves it to the library to decide whether daylight saving applies.
  tm.tm_isdst = -1;
  std::time_t seconds = std::mktime(&tm);
  // mktime works in whole seconds, so the fraction is added back from the original ticks.
  std::int64_t utc = kUnixEpochTicks + static_cast<std::int64_t>(seconds) * kTicksPerSecond + ticks_ % kTicksPerSecond;
  return DateTime(std::clamp<std::int64_t>(utc, 0, kMaxTicks), DateTimeKind::Utc);
}

std::string DateTime::ToString(std::string_view format) const {
  // Both helpers are lambdas so that only the requested form is built.
  auto date = [&] { return fmt::format("{}/{}/{:04}", Month(), Day(), Year()); };
  auto sortable = [&] {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", Year(), Month(), Day(), Hour(), Minute(), Second());
  };
  if (format.size() == 1) {
    switch (format[0]) {
      case 'G': return date() + " " + TwelveHour(*this, true);
      case 'g': return date() + " " + TwelveHour(*this, false);
      case 'd': return date();
      case 'D':
        return fmt::format("{}, {} {}, {:04}", Platform::ToString(GetDayOfWeek()), kMonthNames[Month() - 1], Day(),
                           Year());
      case 'f':
        return fmt::format("{}, {} {}, {:04} {}", Platform::ToString(GetDayOfWeek()), kMonthNames[Month() - 1], Day(),
                           Year(), TwelveHour(*this, false));
      case 't': return TwelveHour(*this, false);
      case 'T': return TwelveHour(*this, true);
      case 's': return sortable();
      case 'o':
      // The remainder is the fraction in ticks, padded to seven digits so that ParseIso reads back
      // the same value.
      case 'O': return fmt::format("{}.{:07}{}", sortable(), ticks_ % kTicksPerSecond, ZoneSuffix(*this));
      default: break;
    }
  }
  // Reached by an unknown letter and by any format not exactly one character long, including an
  // empty one.
  throw FormatException("Input string was not in a correct format.");
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // The order cannot change the result, as one form needs a dash after four digits and the other a
  // slash after one or two. The kinds differ: Utc from the first, Unspecified from the second.
  if (auto iso = ParseIso(text)) return iso;
  return ParseInvariant(text);
}

DateTime DateTime::Parse(std::string_view text) {
  if (auto value = TryParse(text)) return *value;
  throw FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

}  // namespace Platform
