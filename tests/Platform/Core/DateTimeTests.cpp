/*
 * Checks calendar values, their text forms and their conversion between local time and UTC, mostly
 * through tables whose failures print the case that broke. Tests that depend on the local zone
 * first hold a ZonePin in scope, so the result does not vary with the host. Two helpers give the
 * offset at a Unix time, one from localtime_r and one from DateTime, and the zone-change test
 * compares them second by second. Equality of DateTime values ignores the kind, so tests that care
 * about the kind expect it separately.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/LocalTimeZone.h"
#include "Platform/Testing/ZonePin.h"

namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

using Platform::Testing::ZonePin;

TEST(DateTime, InvariantFormats) {
  // The last argument is milliseconds: 250 becomes .2500000 under "o", which writes seven fraction
  // digits. Hour 15 shows the twelve-hour forms, and the one-digit minute and second show the
  // padding.
  DateTime t(2026, 12, 25, 15, 4, 5, 250);
  struct Case {
    const char* format;
    const char* text;
  };
  for (auto [format, text] :
       {Case{"G", "12/25/2026 3:04:05 PM"}, Case{"g", "12/25/2026 3:04 PM"}, Case{"d", "12/25/2026"},
        Case{"D", "Friday, December 25, 2026"}, Case{"f", "Friday, December 25, 2026 3:04 PM"},
        Case{"t", "3:04 PM"}, Case{"T", "3:04:05 PM"},
        Case{"s", "2026-12-25T15:04:05"}, Case{"o", "2026-12-25T15:04:05.2500000"}}) {
    EXPECT_EQ(t.ToString(format), text) << format;
  }
  // Hours 0 and 12 must both print as 12, told apart by AM and PM. Month and day are not padded.
  EXPECT_EQ(DateTime(2026, 1, 2, 0, 7, 0).ToString("G"), "1/2/2026 12:07:00 AM");
  EXPECT_EQ(DateTime(2026, 1, 2, 12, 0, 0).ToString("t"), "12:00 PM");
  EXPECT_EQ(DateTime::SpecifyKind(t, DateTimeKind::Utc).ToString("o"), "2026-12-25T15:04:05.2500000Z");
  EXPECT_EQ(Platform::Format("{0:G} | {1:d} | {0:s}", t, t.AddDays(1)),
            "12/25/2026 3:04:05 PM | 12/26/2026 | 2026-12-25T15:04:05");
  EXPECT_THROW((void)t.ToString("Q"), Platform::FormatException);
}

TEST(DateTime, CalendarArithmetic) {
  // A day that the target month lacks is cut to its last day: 31 January plus a month is the 29th
  // in leap year 2024 and the 28th in 2023.
  EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2023, 1, 31).AddMonths(1), DateTime(2023, 2, 28));
  EXPECT_EQ(DateTime(2026, 12, 31).AddDays(1), DateTime(2027, 1, 1));
  EXPECT_EQ(DateTime(2026, 3, 1).AddMonths(-3), DateTime(2025, 12, 1));
  EXPECT_EQ(DateTime(2026, 12, 25).GetDayOfWeek(), Platform::DayOfWeek::Friday);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
  // From 09:30 to 10:00 the next day is 24 h 30 min; the four arguments are days, hours, minutes
  // and seconds.
  EXPECT_EQ(DateTime(2026, 12, 25, 10, 0, 0) - DateTime(2026, 12, 24, 9, 30, 0), TimeSpan(1, 0, 30, 0));
  EXPECT_EQ(DateTime::UnixEpoch().ToUnixTimeMilliseconds(), 0);
  // Unlike AddMonths, the constructor refuses a day that does not exist instead of cutting it.
  EXPECT_THROW(DateTime(2023, 2, 29), Platform::ArgumentOutOfRangeException);
  EXPECT_THROW((void)DateTime::MaxValue().AddDays(1), Platform::ArgumentOutOfRangeException);
}

TEST(DateTime, KindRules) {
  ZonePin pin("America/New_York");
  DateTime utc(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc);
  DateTime local = utc.ToLocalTime();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(local.Hour(), 8);             // daylight time, UTC-4
  EXPECT_EQ(local.ToLocalTime(), local);  // already local: unchanged
  EXPECT_EQ(utc.ToUniversalTime().Kind(), DateTimeKind::Utc);
  // Without a kind, the same reading shifts in opposite directions depending on the call, so set
  // the kind before converting.
  DateTime unspecified(2026, 7, 1, 12, 0, 0);
  EXPECT_EQ(unspecified.ToUniversalTime().Hour(), 16);  // unspecified counts as local here
  EXPECT_EQ(unspecified.ToLocalTime().Hour(), 8);       // and as UTC here
  EXPECT_EQ(DateTime(2026, 1, 1, 0, 0, 0, DateTimeKind::Utc), DateTime(2026, 1, 1));  // kind not compared
  EXPECT_EQ(DateTime::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
}

TEST(DateTime, LocalUtcLocalIdentityInPinnedZones) {
  struct Case {
    const char* zone;
    // Minutes east of UTC in January: -300 is UTC-5 and -210 is UTC-3:30.
    int winterOffsetMinutes;
  };
  for (auto [zone, winterOffset] :
       {Case{"America/New_York", -300}, Case{"Asia/Kolkata", 330}, Case{"America/St_Johns", -210}, Case{"UTC", 0}}) {
    ZonePin pin(zone);
    DateTime winter(2026, 1, 15, 9, 45, 30, 123, DateTimeKind::Local);
    EXPECT_EQ(DateTime::LocalUtcOffset(winter.ToUniversalTime()).TotalMinutes(), winterOffset) << zone;
    // Weekly steps through a year meet both standard and daylight time. The 09:45 start keeps
    // clear of the night hours at which these zones change, where a local time may be skipped or
    // repeated and could not make the round trip.
    for (int day = 0; day < 365; day += 7) {
      DateTime local = winter.AddDays(day);
      DateTime back = local.ToUniversalTime().ToLocalTime();
      EXPECT_EQ(back, local) << zone << " " << local.ToString("o");
      EXPECT_EQ(back.Kind(), DateTimeKind::Local);
    }
  }
}

// The C library's offset at a Unix time, the reference for the converted times.
long LibraryOffset(std::time_t seconds) {
  std::tm tm{};
  localtime_r(&seconds, &tm);
  // Seconds east of UTC, negative to the west, with daylight saving included.
  return tm.tm_gmtoff;
}

// Relabels the UTC reading as local without shifting it, then subtracts it from the true local
// reading, which leaves the offset alone. At UTC-4, noon UTC gives 08:00 minus 12:00, or -14400 s.
long OffsetAt(std::time_t seconds) {
  const DateTime utc = DateTime::FromUnixTimeMilliseconds(std::int64_t{seconds} * 1000);
  return static_cast<long>((utc.ToLocalTime() - DateTime::SpecifyKind(utc, DateTimeKind::Local)).Ticks() /
                           TimeSpan::TicksPerSecond);
}

// Every second around each zone change of a year is converted as the library converts it, asked
// backwards and then forwards (so the later seconds meet offsets kept from the earlier ones):
// daylight saving, a half-hour change, and changes at odd seconds from local mean time.
TEST(DateTime, LocalTimesAroundZoneChangesMatchTheCLibrary) {
  struct Case {
    const char* zone;
    int year;
  };
  for (auto [zone, year] : {Case{"America/New_York", 2026}, Case{"Australia/Lord_Howe", 2026},
                            Case{"Europe/Amsterdam", 1937}, Case{"Asia/Kathmandu", 1986}}) {
    ZonePin pin(zone);
    std::tm start{};
    // tm_year counts from 1900. The zeroed month already means January, but the day of the month
    // counts from 1 and has to be set.
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    const std::time_t first = timegm(&start) - 86400;  // from the last day before, in UTC
    int changes = 0;
    // Looks for quarter hours whose two ends differ in offset. The 367 days cover the extra day
    // before and a leap year of 366.
    for (std::time_t t = first; t < first + 367 * 86400; t += 900) {
      if (LibraryOffset(t) == LibraryOffset(t + 900)) continue;
      ++changes;
      int wrong = 0;
      // The window reaches 1200 s beyond both ends of the quarter hour, 3301 seconds in each
      // direction. Mismatches are summed so that a bad conversion reports once per change, not
      // thousands of times.
      for (std::time_t s = t + 900 + 1200; s >= t - 1200; --s) wrong += OffsetAt(s) != LibraryOffset(s);
      for (std::time_t s = t - 1200; s <= t + 900 + 1200; ++s) wrong += OffsetAt(s) != LibraryOffset(s);
      EXPECT_EQ(wrong, 0) << zone << " near " << t;
    }
    // Without this, a zone whose offset never moved, as when its data is not installed, would pass
    // with nothing compared.
    EXPECT_GT(changes, 0) << zone;
  }
}

// A zone set while the program runs is the one converted in, on this thread and on another,
// whether or not the setter told the C library.
TEST(DateTime, LocalTimesFollowTheZoneSetLast) {
  const DateTime utc(2026, 7, 1, 12, 0, 0, DateTimeKind::Utc);
  ZonePin pin("UTC");
  EXPECT_EQ(utc.ToLocalTime().Hour(), 12);
  {
    ZonePin kolkata("Asia/Kolkata");
    // Noon UTC is 17:30 at UTC+5:30, so the minute alone tells this zone from the other two.
    EXPECT_EQ(utc.ToLocalTime().Minute(), 30);
    setenv("TZ", "America/New_York", 1);  // no tzset
    EXPECT_EQ(utc.ToLocalTime().Hour(), 8);
    int otherHour = -1;
    // The join puts the thread's write before the read below, so a plain int is enough. The
    // starting -1 is no valid hour and would show that nothing was written.
    std::thread([&] { otherHour = utc.ToLocalTime().Hour(); }).join();
    EXPECT_EQ(otherHour, 8);
  }
  // The inner pin has ended, and the outer zone is expected back although TZ was also changed by
  // hand inside the block.
  EXPECT_EQ(utc.ToLocalTime().Hour(), 12);
}

TEST(DateTime, TheLocalZoneIsNamedByItsDatabaseNameElseByItsRulesAbbreviation) {
  struct Case {
    const char* zone;
    const char* name;
  };
  // A leading colon and the zoneinfo directory are dropped from the name. A rule string names no
  // database entry, so its standard-time abbreviation is used: "EST", not "EDT".
  for (auto [zone, name] : {Case{"America/Chicago", "America/Chicago"}, Case{":Europe/Berlin", "Europe/Berlin"},
                            Case{"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"}, Case{"JST-9", "JST"},
                            Case{"EST5EDT,M3.2.0,M11.1.0", "EST"}}) {
    ZonePin pin(zone);
    EXPECT_EQ(Platform::LocalTimeZoneName(), name) << zone;
  }
}

TEST(DateTime, ParsesServiceTextZoneLessAsUtc) {
  // A zone away from UTC exposes any text wrongly read as local time: it would come out 5 h 30 min
  // off.
  ZonePin pin("Asia/Kolkata");
  struct Case {
    const char* text;
    DateTime expected;
  };
  // An offset in the text is subtracted to reach UTC: 20:34:05+05:30 and 10:04:05-0500 both become
  // 15:04:05. Ticks are 100 ns, so nine fraction digits are cut to seven, 1234567 ticks.
  for (const auto& [text, expected] : {
           Case{"2026-12-25T15:04:05", DateTime(2026, 12, 25, 15, 4, 5)},
           Case{"2026-12-25 15:04:05.25", DateTime(2026, 12, 25, 15, 4, 5, 250)},
           Case{"2026-12-25T15:04:05.123456789", DateTime(2026, 12, 25, 15, 4, 5).AddTicks(1234567)},
           Case{"2026-12-25T15:04", DateTime(2026, 12, 25, 15, 4, 0)},
           Case{"2026-12-25", DateTime(2026, 12, 25)},
           Case{"2026-12-25T15:04:05Z", DateTime(2026, 12, 25, 15, 4, 5)},
           Case{"2026-12-25T20:34:05+05:30", DateTime(2026, 12, 25, 15, 4, 5)},
           Case{"2026-12-25T10:04:05-0500", DateTime(2026, 12, 25, 15, 4, 5)},
           Case{"2026-12-25 16:04:05+01", DateTime(2026, 12, 25, 15, 4, 5)},
       }) {
    DateTime parsed = DateTime::Parse(text);
    EXPECT_EQ(parsed, expected) << text;
    EXPECT_EQ(parsed.Kind(), DateTimeKind::Utc) << text;
  }
  DateTime invariant = DateTime::Parse("12/25/2026 3:04:05 PM");
  EXPECT_EQ(invariant, DateTime(2026, 12, 25, 15, 4, 5));
  // The slashed form, month first, keeps an unspecified kind, unlike the year-first forms above.
  EXPECT_EQ(invariant.Kind(), DateTimeKind::Unspecified);
  EXPECT_EQ(DateTime::Parse("1/2/2026"), DateTime(2026, 1, 2));
}

TEST(DateTime, MalformedTextIsAFormatException) {
  // Besides broken syntax, the list holds well-formed text with values out of range: 30 February,
  // hour 25, a 13th month in the slashed form, and hour 13 beside PM.
  for (const char* text :
       {"", "2026", "2026-13-01", "2026-02-30", "2026-12-25T25:00:00", "2026-12-25X10:00", "2026-12-25T10:00:00+",
        "2026-12-25T10:00:00 junk", "13/1/2026", "12/25/2026 13:00 PM", "yesterday"}) {
    EXPECT_FALSE(DateTime::TryParse(text).has_value()) << text;
    try {
      (void)DateTime::Parse(text);
      // Reached only if nothing was thrown. The try block is written out because the message is
      // checked too.
      ADD_FAILURE() << "parsed: " << text;
    } catch (const Platform::FormatException& e) {
      EXPECT_EQ(e.Message(), "String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    }
  }
}

TEST(TimeSpan, ConstantFormRoundTrips) {
  struct Case {
    TimeSpan span;
    const char* text;
  };
  // The number of arguments decides their meaning: one is ticks, three are hours, minutes and
  // seconds, and five run from days to milliseconds. Hours beyond a day carry over, so 36 hours
  // print as 1.12:00:00.
  for (const auto& [span, text] :
       {Case{TimeSpan(0, 30, 0), "00:30:00"}, Case{TimeSpan(1, 2, 3, 4, 500), "1.02:03:04.5000000"},
        Case{-TimeSpan(0, 0, 5), "-00:00:05"}, Case{TimeSpan(1), "00:00:00.0000001"},
        Case{TimeSpan(36, 0, 0), "1.12:00:00"}}) {
    EXPECT_EQ(span.ToString(), text);
    EXPECT_EQ(TimeSpan::Parse(text), span) << text;
  }
  // A lone number is read as days, not as hours or ticks.
  EXPECT_EQ(TimeSpan::Parse("5"), TimeSpan(5, 0, 0, 0));
  EXPECT_EQ(TimeSpan::Parse("01:30"), TimeSpan(1, 30, 0));
  EXPECT_NO_THROW((void)TimeSpan::MinValue().ToString());
  // Fields do not carry over when parsed: 60 minutes or 24 hours are refused, though the
  // constructor accepts 36 hours.
  for (const char* bad : {"", "1:60:00", "24:00:00", "abc", "1.2.3", "01:02:03.", "-"})
    EXPECT_THROW(TimeSpan::Parse(bad), Platform::FormatException) << bad;
  EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
  EXPECT_DOUBLE_EQ(TimeSpan(1, 12, 0, 0).TotalDays(), 1.5);
}

}  // namespace
