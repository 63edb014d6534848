/*
 * Checks the SQL text that the encoders in Utilities produce, from single values and lists up to
 * CreateSqlString, which picks an encoding by column kind. Text is wrapped in PostgreSQL dollar
 * quotes whose tag is drawn from a number source, so tests that compare whole literals first
 * create a TagSequence to fix the draws and keep it alive while encoding. Table tests gather their
 * results into Case rows and compare them in ExpectCases, while failure tests go through
 * ExpectFailure. Two tests change process-wide state, the time zone and the locale, and put it
 * back before they end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <locale>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.Client/TagSequence.h"

namespace Kelvora::Client {
namespace {

using namespace Utilities;
using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;
using Testing::TagSequence;
using K = ChangedEventType;

// This is the tag for draw 1: a dollar sign, the letter o, seven zero-padded digits and a dollar
// sign, ten characters in total. Lit matches real output only while a TagSequence yields 1.
constexpr std::string_view T1 = "$o0000001$";
std::string Lit(std::string_view text) { return std::string(T1) + std::string(text) + std::string(T1); }

// Stands in for a task's action item: an element type that encodes itself.
struct SelfEncoded {
  // The cast stands outside the quoted text, so a list encoder has to insert this result as it is;
  // quoting it again would turn the cast into data.
  std::string ToSqlElementText() const { return ToSafeSqlString(R"({"ID":1})") + "::JSONB"; }
};
// Has no encoder of its own here, so it shows that an ordinary enumeration is written as its
// underlying number, 7, and not as a bit string like PermissionsFlags.
enum class FeatureCategory : std::int32_t { Table = 7 };

// Both strings are already computed when a row is built, so an encoder that throws ends the test
// before the first comparison.
struct Case {
  std::string name;
  std::string actual;
  std::string expected;
};

void ExpectCases(const std::vector<Case>& cases) {
  // EXPECT_EQ does not stop at a mismatch, so one run reports each wrong row, labelled with its
  // name.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The rows pin down how empty input differs by function. An empty or missing text gives an empty
// literal, but NULL from the OrNull form and also NULL as a list element. An empty list gives
// '{}', or NULL from the OrNull form.
TEST(SqlLiteral, EveryEncoder) {
  // Must come before the table, because the literals are produced while the vector is being built.
  TagSequence tags({1});
  // PostgreSQL accepts NaN and the infinities only as quoted words, so these floats are expected
  // in quotes while finite ones stand bare, also inside an ARRAY.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The int64 row is -(2^53 + 1), which a double cannot hold, so a detour through floating point
  // would change its last digit. The 999 milliseconds are cut off, not rounded up to second 10.
  // Time spans become minutes with up to 15 significant digits: 90 min 30 s is 90.5, and one tick
  // of 100 ns is 1/600000000 of a minute, written out without an exponent. Flags fill six binary
  // digits: Edit is 8 and View is 1, giving 001001, while 64 lies above the sixth bit and leaves
  // only zeros.
  ExpectCases({
      {"text", ToSafeSqlString("O'Brien"), Lit("O'Brien")},
      {"backslash", ToSafeSqlString(R"(a\b)"), Lit(R"(a\b)")},
      {"empty text", ToSafeSqlString(""), Lit("")},
      {"missing text", ToSafeSqlString(std::optional<std::string>()), Lit("")},
      {"or-null empty", ToSafeSqlStringOrNull(""), "NULL"},
      {"or-null missing", ToSafeSqlStringOrNull(std::optional<std::string>()), "NULL"},
      {"or-null text", ToSafeSqlStringOrNull(std::string("a")), Lit("a")},
      {"ToSqlString text", ToSqlString(std::string("12345")), Lit("12345")},
      {"int64", ToSqlString(std::int64_t{-9'007'199'254'740'993}), "-9007199254740993"},
      {"int32", ToSqlString(std::int32_t{1'234'567}), "1234567"},
      {"int16", ToSqlString(std::int16_t{-32768}), "-32768"},
      {"true", ToSqlString(true), "True"},
      {"false", ToSqlString(false), "False"},
      {"float", ToSqlString(1.5f), "1.5"},
      {"float shortest", ToSqlString(0.1f), "0.1"},
      {"float negative", ToSqlString(-2.25f), "-2.25"},
      {"float NaN", ToSqlString(nan), "'NaN'"},
      {"float +inf", ToSqlString(inf), "'Infinity'"},
      {"float -inf", ToSqlString(-inf), "'-Infinity'"},
      {"utc time", ToSqlString(DateTime(2024, 3, 5, 14, 7, 9, 999, DateTimeKind::Utc)), "'2024-03-05T14:07:09'"},
      {"absent time", ToSqlStringOrNull(std::optional<DateTime>()), "NULL"},
      {"present time", ToSqlStringOrNull(std::optional<DateTime>(DateTime(2024, 1, 2, 3, 4, 5, DateTimeKind::Utc))),
       "'2024-01-02T03:04:05'"},
      {"90 minutes", ToSqlString(TimeSpan(0, 90, 0)), "'PT90M'"},
      {"90.5 minutes", ToSqlString(TimeSpan(0, 90, 30)), "'PT90.5M'"},
      {"zero", ToSqlString(TimeSpan()), "'PT0M'"},
      {"negative", ToSqlString(TimeSpan(0, -5, 0)), "'PT-5M'"},
      {"one tick, no exponent", ToSqlString(TimeSpan(1)), "'PT0.00000000166666666666667M'"},
      {"a third of a minute", ToSqlString(TimeSpan(0, 0, 20)), "'PT0.333333333333333M'"},
      {"all flags", ToSqlString(PermissionsFlags::All), "B'111111'"},
      {"view", ToSqlString(PermissionsFlags::View), "B'000001'"},
      {"none", ToSqlString(PermissionsFlags::None), "B'000000'"},
      {"edit and view", ToSqlString(PermissionsFlags::Edit | PermissionsFlags::View), "B'001001'"},
      {"above 63", ToSqlString(static_cast<PermissionsFlags>(64)), "B'000000'"},
      {"absent flags", ToSqlStringOrNull(std::optional<PermissionsFlags>()), "NULL"},
      {"status canceled", ToSqlString(DbStatusMasterKeys::Canceled), "-60"},
      {"status active", ToSqlString(DbStatusMasterKeys::Active), "1"},
      {"other enumeration", ToSqlString(FeatureCategory::Table), "7"},
      {"absent int", ToStringOrNull(std::optional<std::int32_t>()), "NULL"},
      {"present long", ToStringOrNull(std::optional<std::int64_t>(-4)), "-4"},
      {"present float", ToStringOrNull(std::optional<float>(2.5f)), "2.5"},
      {"present bool", ToStringOrNull(std::optional<bool>(true)), "True"},
      {"numbers", ToSqlString(std::vector<std::int64_t>{1, 2, 3}), "ARRAY[1,2,3]"},
      {"no numbers", ToSqlString(std::vector<std::int32_t>{}), "'{}'"},
      {"shorts", ToSqlString(std::vector<std::int16_t>{-1, 2}), "ARRAY[-1,2]"},
      {"numbers or null", ToSqlStringOrNull(std::vector<std::int32_t>{4, 5}), "ARRAY[4,5]"},
      {"no numbers or null", ToSqlStringOrNull(std::vector<std::int64_t>{}), "NULL"},
      {"floats", ToSqlStringOrNull(std::vector<float>{1.5f, nan}), "ARRAY[1.5,'NaN']"},
      {"self-encoded", ToSqlStringOrNull(std::vector<SelfEncoded>{{}}), "ARRAY[" + Lit(R"({"ID":1})") + "::JSONB]"},
      {"times", ToSqlStringOrNull(std::vector<DateTime>{DateTime(2024, 1, 2, 3, 4, 5, DateTimeKind::Utc)}),
       "ARRAY['2024-01-02T03:04:05']"},
      {"no times", ToSqlStringOrNull(std::vector<DateTime>{}), "NULL"},
      {"flag list", ToSqlStringOrNull(std::vector<PermissionsFlags>{PermissionsFlags::All, PermissionsFlags::View}),
       "ARRAY[B'111111',B'000001']"},
      {"texts", ToSafeSqlString(std::vector<std::optional<std::string>>{"a", "", std::nullopt}),
       "ARRAY[" + Lit("a") + ",NULL,NULL]"},
      {"no texts", ToSafeSqlString(std::vector<std::string>{}), "'{}'"},
      {"no texts or null", ToSafeSqlStringOrNull(std::vector<std::string>{}), "NULL"},
      {"texts or null", ToSafeSqlStringOrNull(std::vector<std::string>{"x"}), "ARRAY[" + Lit("x") + "]"},
  });
}

// The checks in between are EXPECT, which do not return early, so the lines that restore TZ still
// run after a mismatch.
TEST(SqlLiteral, LocalTimesAreWrittenInUtc) {
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may no longer be valid after setenv. An
  // empty optional records that TZ was not set, which differs from being set to an empty string.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("TZ", "EST5", 1);  // UTC-5, no daylight saving
  // Makes the C library read the changed TZ before the conversions below.
  tzset();
  // Local time plus five hours is UTC, so 09:07:09 becomes 14:07:09.
  EXPECT_EQ(ToSqlString(DateTime(2024, 3, 5, 9, 7, 9, DateTimeKind::Local)), "'2024-03-05T14:07:09'");
  // A time of unspecified kind is converted as if it were local; it is not taken to be UTC
  // already.
  EXPECT_EQ(ToSqlString(DateTime(2024, 3, 5, 9, 7, 9, DateTimeKind::Unspecified)), "'2024-03-05T14:07:09'");
  if (saved)
    setenv("TZ", saved->c_str(), 1);
  else
    unsetenv("TZ");
  // Without this second call the C library could keep using the five-hour offset in later tests.
  tzset();
}

// The last argument of CreateSqlString selects what is encoded: false for the value of a whole
// column, true for one element of an array column.
TEST(SqlLiteral, CreateSqlStringByKind) {
  TagSequence tags({1});
  // A value that holds nothing. Its result depends on the kind: NULL for the nullable kinds, '{}'
  // for Array and StringArray, an empty literal for String. Object refuses it, as
  // CreateSqlStringFailures checks.
  const ColumnValue missing;
  const ColumnValue numbers = ColumnValue::FromRange(std::vector<std::int64_t>{1, 2, 3});
  const ColumnValue noNumbers = ColumnValue::FromRange(std::vector<std::int64_t>{});
  const DateTime t(2024, 3, 5, 14, 7, 9, DateTimeKind::Utc);
  const ColumnValue times = ColumnValue::FromRange(std::vector<DateTime>{t});
  const ColumnValue flags = ColumnValue::FromRange(std::vector<PermissionsFlags>{PermissionsFlags::Add});
  // Holds a filled, an empty and an absent text, because the last two must both come out as NULL
  // inside an array.
  const ColumnValue texts = ColumnValue::FromRange(std::vector<std::optional<std::string>>{"a", "", std::nullopt});
  const std::string literalA = Lit("a");
  // An element has to be written just as it would appear within its array, so an empty StringArray
  // element is NULL even though an empty String column is an empty literal. ColumnValue::Literal
  // passes through unquoted in both modes, which is how x::JSONB keeps its cast.
  ExpectCases({
      {"Array", CreateSqlString(numbers, K::Array, false), "ARRAY[1,2,3]"},
      {"Array empty", CreateSqlString(noNumbers, K::Array, false), "'{}'"},
      {"Array missing", CreateSqlString(missing, K::Array, false), "'{}'"},
      {"ArrayNullable", CreateSqlString(numbers, K::ArrayNullable, false), "ARRAY[1,2,3]"},
      {"ArrayNullable empty", CreateSqlString(noNumbers, K::ArrayNullable, false), "NULL"},
      {"ArrayNullable self-encoded",
       CreateSqlString(ColumnValue(ColumnValue::Array{ColumnValue::Literal("x::JSONB")}), K::ArrayNullable, false),
       "ARRAY[x::JSONB]"},
      {"DateTime", CreateSqlString(t, K::DateTime, false), "'2024-03-05T14:07:09'"},
      {"DateTimeNullable", CreateSqlString(t, K::DateTimeNullable, false), "'2024-03-05T14:07:09'"},
      {"DateTimeNullable missing", CreateSqlString(missing, K::DateTimeNullable, false), "NULL"},
      {"DateTimeArrayNullable", CreateSqlString(times, K::DateTimeArrayNullable, false),
       "ARRAY['2024-03-05T14:07:09']"},
      {"DateTimeArrayNullable missing", CreateSqlString(missing, K::DateTimeArrayNullable, false), "NULL"},
      {"Flags", CreateSqlString(PermissionsFlags::All, K::Flags, false), "B'111111'"},
      {"FlagsArrayNullable", CreateSqlString(flags, K::FlagsArrayNullable, false), "ARRAY[B'000100']"},
      {"FlagsNullable", CreateSqlString(PermissionsFlags::View, K::FlagsNullable, false), "B'000001'"},
      {"FlagsNullable missing", CreateSqlString(missing, K::FlagsNullable, false), "NULL"},
      {"Object long", CreateSqlString(std::int64_t{-7}, K::Object, false), "-7"},
      {"Object bool", CreateSqlString(true, K::Object, false), "True"},
      {"Object float", CreateSqlString(0.5f, K::Object, false), "0.5"},
      {"Object enumeration", CreateSqlString(DbStatusMasterKeys::Canceled, K::Object, false), "-60"},
      {"ObjectNullable", CreateSqlString(std::optional<std::int32_t>(3), K::ObjectNullable, false), "3"},
      {"ObjectNullable missing", CreateSqlString(std::optional<std::int32_t>(), K::ObjectNullable, false), "NULL"},
      {"String", CreateSqlString("a", K::String, false), literalA},
      {"String empty", CreateSqlString("", K::String, false), Lit("")},
      {"String missing", CreateSqlString(missing, K::String, false), Lit("")},
      {"StringNullable", CreateSqlString("a", K::StringNullable, false), literalA},
      {"StringNullable empty", CreateSqlString("", K::StringNullable, false), "NULL"},
      {"StringNullable missing", CreateSqlString(missing, K::StringNullable, false), "NULL"},
      {"StringArray", CreateSqlString(texts, K::StringArray, false), "ARRAY[" + literalA + ",NULL,NULL]"},
      {"StringArray missing", CreateSqlString(missing, K::StringArray, false), "'{}'"},
      {"StringArrayNullable missing", CreateSqlString(missing, K::StringArrayNullable, false), "NULL"},
      {"TimeSpan", CreateSqlString(TimeSpan(0, 90, 30), K::TimeSpan, false), "'PT90.5M'"},
      // One element of an array column.
      {"Array element", CreateSqlString(std::int64_t{5}, K::Array, true), "5"},
      {"ArrayNullable element missing", CreateSqlString(missing, K::ArrayNullable, true), "NULL"},
      {"ArrayNullable element self-encoded", CreateSqlString(ColumnValue::Literal("x::JSONB"), K::ArrayNullable, true),
       "x::JSONB"},
      {"DateTimeArrayNullable element", CreateSqlString(t, K::DateTimeArrayNullable, true), "'2024-03-05T14:07:09'"},
      {"FlagsArrayNullable element", CreateSqlString(PermissionsFlags::Edit, K::FlagsArrayNullable, true), "B'001000'"},
      {"StringArray element", CreateSqlString("a", K::StringArray, true), literalA},
      {"StringArray element empty", CreateSqlString("", K::StringArray, true), "NULL"},
      {"StringArrayNullable element", CreateSqlString("a", K::StringArrayNullable, true), literalA},
  });
}

// Fails if f returns normally. An exception that is not an E leaves this function uncaught and is
// reported by the test framework. The argument actual is compared only when E is
// ArgumentOutOfRangeException; for other types it is ignored.
template <typename E>
void ExpectFailure(const std::function<void()>& f, const std::string& message, const std::string& param,
                   const std::optional<std::string>& actual = std::nullopt) {
  try {
    f();
    ADD_FAILURE() << "no failure for " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
    EXPECT_EQ(e.ParamName(), param);
    // The branch must be resolved at compile time, since ActualValue is asked for only on the
    // out-of-range type and the template is also used with ArgumentException.
    if constexpr (std::is_same_v<E, Platform::ArgumentOutOfRangeException>) {
      EXPECT_EQ(e.ActualValue(), actual);
    }
  }
}

TEST(SqlLiteral, CreateSqlStringFailures) {
  using OutOfRange = Platform::ArgumentOutOfRangeException;
  const ColumnValue v(std::int64_t{1});
  // These kinds describe single values and have no element form, so asking for an element must
  // fail and report the name of the kind.
  for (auto kind : {K::DateTime, K::DateTimeNullable, K::Flags, K::FlagsNullable, K::Object, K::ObjectNullable,
                    K::String, K::StringNullable, K::TimeSpan}) {
    ExpectFailure<OutOfRange>([&] { (void)CreateSqlString(v, kind, true); }, "Unknown array type.", "type",
                              Platform::ToString(kind));
  }
  // Neither 15 nor -1 matches a known kind, so the number itself is reported as the actual value.
  // The message tells the two modes apart: item type for a whole column, array type for an
  // element.
  ExpectFailure<OutOfRange>([&] { (void)CreateSqlString(v, static_cast<K>(15), false); }, "Unknown item type.", "type",
                            "15");
  ExpectFailure<OutOfRange>([&] { (void)CreateSqlString(v, static_cast<K>(-1), true); }, "Unknown array type.", "type",
                            "-1");
  // A value of another type than the kind expects.
  const std::vector<std::pair<ColumnValue, K>> wrong = {
      {ColumnValue("2024-01-01"), K::DateTime},
      {ColumnValue::FromRange(std::vector<std::string>{"a"}), K::DateTimeArrayNullable},
      {ColumnValue(), K::Object},
      {ColumnValue("1; DROP TABLE x"), K::Object},
      {ColumnValue(std::int64_t{1}), K::String},
      {ColumnValue::FromRange(std::vector<std::string>{"a"}), K::Array},
      {ColumnValue(std::int64_t{1}), K::TimeSpan},
  };
  // Object writes its value without quotes, so a text has to be refused there instead of being
  // copied into the statement. The other rows pair a kind with a value it cannot encode, such as a
  // number for String or a list of texts for Array.
  for (const auto& [value, kind] : wrong) {
    EXPECT_THROW((void)CreateSqlString(value, kind, false), Platform::ArgumentException) << Platform::ToString(kind);
  }
}

TEST(SqlLiteral, TextWithNulIsRefusedNamingTheValue) {
  // The explicit length of 3 is needed: built from the pointer alone, the string would end at the
  // NUL and hold just "a".
  const std::string withNul("a\0b", 3);
  const std::string message = "PostgreSQL text cannot contain the character U+0000.";
  ExpectFailure<Platform::ArgumentException>([&] { (void)ToSafeSqlString(withNul); }, message, "str");
  ExpectFailure<Platform::ArgumentException>([&] { (void)ToSafeSqlStringOrNull(withNul); }, message, "str");
  // A NUL in a later element must fail the whole list, with the same parameter name as for a
  // single text.
  ExpectFailure<Platform::ArgumentException>(
      [&] {
        (void)ToSafeSqlString(std::vector<std::string>{"ok", withNul});
      },
      message, "str");
  ExpectFailure<Platform::ArgumentException>([&] { (void)CreateSqlString(withNul, K::String, false); }, message, "str");
}

// Reading from just after the opening tag, the first occurrence of the tag is the closing one.
void ExpectClosesAtEnd(const std::string& literal, std::string_view text) {
  // Two tags of ten characters are the least a literal can have. On anything shorter, size() - 10
  // could wrap around, so this check has to stop the helper.
  ASSERT_GE(literal.size(), 20u);
  const std::string tag = literal.substr(0, 10);
  EXPECT_EQ(literal.substr(literal.size() - 10), tag);
  // The search starts right after the opening tag and also finds a match that overlaps the end of
  // the text, so a tag completed by the first dollar sign of the closing one is caught.
  EXPECT_EQ(literal.find(tag, 10), literal.size() - 10) << literal;
  EXPECT_EQ(literal.substr(10, literal.size() - 20), text);
}

TEST(SqlLiteral, ForcedTagCollisionsNeverCloseTheLiteralEarly) {
  // The draws are the numbers the source hands out in order; expectedDraws is how many the encoder
  // should use before it settles on a tag.
  struct Collision {
    std::string text;
    std::vector<std::int32_t> draws;
    int expectedDraws;
  };
  // In the second row the text ends with $o0004711, and the first dollar sign of the closing tag
  // would complete that tag ten characters too soon, so 8 is drawn instead. In the fourth,
  // $o0004711 is followed by a space and $o000471 has one digit too few, so 4711 can stay. In the
  // last, 10004711 modulo 10^7 is 4711, which the text holds.
  const Collision cases[] = {
      {"x$o0004711$y", {4711, 4711, 8}, 3},     // holds the tag
      {"ends with $o0004711", {4711, 8}, 2},    // the closing tag would complete it
      {"$o0004711$o0000008", {4711, 8, 9}, 3},  // both forms, one draw each
      {"$o0004711 and $o000471", {4711}, 1},    // near misses do not collide
      {"$o0004711$", {10'004'711, 8}, 2},       // the source's value is taken modulo 10^7
  };
  for (const auto& c : cases) {
    TagSequence tags(c.draws);
    const auto literal = ToSafeSqlString(c.text);
    ExpectClosesAtEnd(literal, c.text);
    // The count shows both that a collision leads to another draw and that no number is drawn
    // without need.
    EXPECT_EQ(tags.Draws(), c.expectedDraws) << c.text;
  }
}

TEST(SqlLiteral, RandomTextsBuiltFromTagPiecesStayInside) {
  TagSequence tags({0}, true);  // draws 0, 1, 2, ...: texts below only ever hold tags 0 and 1
  // A fixed seed, with the raw output reduced by the remainder operator, gives the same texts on
  // every platform; the standard distributions may differ between libraries.
  std::mt19937 random(12345);
  // Mixes complete tags, tags lacking their last dollar sign, and single characters that can join
  // up into either when placed side by side.
  const std::string pieces[] = {"$o0000000$", "$o0000001$", "$o0000000", "$o0000001", "$", "o", "0", "'", "\\"};
  for (int i = 0; i < 500; ++i) {
    std::string text;
    // Between 0 and 5 pieces, so the empty text is covered too.
    const int n = static_cast<int>(random() % 6);
    for (int k = 0; k < n; ++k) text += pieces[random() % std::size(pieces)];
    ExpectClosesAtEnd(ToSafeSqlString(text), text);
  }
}

TEST(SqlLiteral, DefaultTagsAreSevenDigitsAndConcurrentDrawsStaySound) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes only its own slot and no lock or
  // reallocation is involved.
  std::vector<std::string> firstLiterals(4);
  for (int t = 0; t < 4; ++t) {
    // The index t is captured by value because the loop changes it while threads are running.
    threads.emplace_back([t, &firstLiterals] {
      for (int i = 0; i < 500; ++i) {
        auto literal = ToSafeSqlString("text");
        if (i == 0) firstLiterals[static_cast<std::size_t>(t)] = literal;
      }
    });
  }
  // Joining first makes the strings written by the threads visible here and ensures none is still
  // being written.
  for (auto& thread : threads) thread.join();
  for (const auto& literal : firstLiterals) {
    // 24 is 10 for the opening tag, 4 for the text and 10 for the closing tag. No TagSequence is
    // active in this test, so the tags come from the default source.
    ASSERT_EQ(literal.size(), 24u);
    EXPECT_EQ(RemoveSafeStringGuard(literal), "'text'");
  }
}

TEST(SqlLiteral, RemoveSafeStringGuard) {
  TagSequence tags({4711});
  // Each complete tag becomes one single quote, and scanning goes on after it. In the overlap row
  // the first tag uses up the shared dollar sign, so the remaining o0000002$ no longer begins a
  // tag and stays.
  ExpectCases({
      {"literal", RemoveSafeStringGuard(ToSafeSqlString("abc")), "'abc'"},
      {"adjacent tags", RemoveSafeStringGuard("$o0000001$$o0000002$"), "''"},
      {"not tags", RemoveSafeStringGuard("$o123$ $x0000001$ $o00000a1$ $o0000001"),
       "$o123$ $x0000001$ $o00000a1$ $o0000001"},
      {"overlap", RemoveSafeStringGuard("$o0000001$o0000002$"), "'o0000002$"},
      {"empty", RemoveSafeStringGuard(""), ""},
  });
  // Linear on a text of near-misses that a backtracking pattern would rescan.
  const std::string nearMisses = [] {
    std::string s;
    // Each piece has six digits where a tag needs seven, and the next dollar sign cuts it off, so
    // 1.6 million characters contain no tag and must come back unchanged.
    for (int i = 0; i < 200'000; ++i) s += "$o000000";
    return s;
  }();
  EXPECT_EQ(RemoveSafeStringGuard(nearMisses), nearMisses);
}

TEST(SqlLiteral, EscapeLikePattern) {
  // The percent sign and underscore are wildcards in LIKE, and the backslash is its default escape
  // character, so it has to be doubled as well to stand for itself.
  EXPECT_EQ(EscapeLikePattern(R"(50%_off\now)"), R"(50\%\_off\\now)");
  EXPECT_EQ(EscapeLikePattern("plain"), "plain");
  EXPECT_EQ(EscapeLikePattern(""), "");
}

TEST(SqlLiteral, OutputIsUnchangedUnderACommaDecimalLocale) {
  // Systems spell the name of this locale differently; the std::locale constructor throws
  // runtime_error for an unknown name, and the loop then tries the next one.
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8"};
  std::optional<std::locale> german;
  for (const char* name : names) {
    try {
      german = std::locale(name);
      break;
    } catch (const std::runtime_error&) {
    }
  }
  if (!german) GTEST_SKIP() << "no de_DE locale on this machine (scripts/setup makes one)";
  TagSequence tags({1});
  // Called once before and once after the switch, so that the same values are encoded under both
  // locales.
  auto render = [] {
    return ToSqlString(1.5f) + "|" + ToSqlString(std::int64_t{1234567}) + "|" + ToSqlString(TimeSpan(0, 90, 30)) + "|" +
           ToSqlStringOrNull(std::vector<float>{0.25f, -1e6f}) + "|" +
           CreateSqlString(ColumnValue(2.5f), K::Object, false) + "|" +
           ToSqlString(DateTime(2024, 3, 5, 14, 7, 9, DateTimeKind::Utc));
  };
  // German formatting would write 1,5 and could group digits as 1.234.567; inside an ARRAY, a
  // decimal comma would even split one element into two.
  const std::string expected = "1.5|1234567|'PT90.5M'|ARRAY[0.25,-1000000]|2.5|'2024-03-05T14:07:09'";
  EXPECT_EQ(render(), expected);
  const std::locale previous = std::locale::global(*german);
  // Setting a named global C++ locale also sets the C locale, so this reads the state after that
  // switch. It is copied into a string because a later setlocale call may overwrite the returned
  // buffer.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const std::string underGerman = render();
  std::setlocale(LC_ALL, previousC.c_str());
  // Has to come last: restoring the earlier C++ locale, if it has a name, also resets the C locale
  // to match.
  std::locale::global(previous);
  // Compared only after the locales are restored, so a mismatch is reported under the normal
  // settings.
  EXPECT_EQ(underGerman, expected);
}

}  // namespace
}  // namespace Kelvora::Client
