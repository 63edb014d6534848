// The encoders against a real PostgreSQL server: what they write reads back as the original.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/TimeSpan.h"
#include "tests/Kelvora.Client/PgScratchDatabase.h"
#include "tests/Kelvora.Client/TagSequence.h"

namespace Kelvora::Client {
namespace {

using Testing::PgScratchDatabase;
using namespace Utilities;

// One scratch database serves the whole suite. It is static because gtest builds a new fixture
// object for each test. Tables stay in place between tests, so each test uses table names of its
// own.
class SqlLiteralPostgres : public testing::Test {
 protected:
  static void SetUpTestSuite() { pg_ = std::make_unique<PgScratchDatabase>(); }
  // Released here and not left to static destruction, so the database object goes while the
  // program is still fully running.
  static void TearDownTestSuite() { pg_.reset(); }
  static std::unique_ptr<PgScratchDatabase> pg_;
};
std::unique_ptr<PgScratchDatabase> SqlLiteralPostgres::pg_;

// Encodes one code point in one to four bytes, the lead byte giving the length and each later byte
// carrying six bits. U+20AC takes the third branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2
// 82 AC. Surrogates and values above U+10FFFF are not rejected, so callers must not pass them.
std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::vector<std::string> HostileTexts() {
  // Covers what could end or alter a literal early: single quotes, backslashes, dollar-quote tags
  // both whole and cut short, and line breaks. The last text puts a quote and a tag behind 10 KB
  // of filler, where a check of only the beginning would miss them.
  std::vector<std::string> texts = {
      "O'Brien",
      "''",
      R"(back\slash\)",
      R"(\x27 \' \\')",
      "$o0000001$",
      "$o0000001",
      "$$",
      "$tag$ $$ $o$",
      "'; DROP TABLE x; --",
      "$o0000001$; DROP TABLE x; --",
      "line one\nline two\r\n\ttab",
      "emoji \xF0\x9F\x98\x80 and \xE2\x82\xAC",
      R"({"a":"b"} [1,2] "quoted")",
      "",
      std::string(10 * 1024, 'x') + "'$o0000001$",
  };
  return texts;
}

TEST_F(SqlLiteralPostgres, TextLiteralsReadBackAsTheOriginal) {
  for (const auto& text : HostileTexts()) {
    // The message is cut to 60 characters so that the 10 KB text does not flood the output.
    EXPECT_EQ(pg_->QueryValue("SELECT " + ToSafeSqlString(text)), text) << text.substr(0, 60);
  }
  // Forced tags that the texts hold or end with.
  {
    // The forced numbers offer tag 1 twice before tag 2. The text holds that tag whole, and its
    // end is the tag without its last dollar sign, which the closing delimiter's first dollar sign
    // would complete. Either would end the literal too soon.
    Testing::TagSequence tags({1, 1, 2});
    const std::string text = "ends $o0000001$ and $o0000001";
    EXPECT_EQ(pg_->QueryValue("SELECT " + ToSafeSqlString(text)), text);
  }
  // The seed is fixed and the standard defines this engine's output, so the same 200 texts are
  // tried on each run and platform.
  std::mt19937 random(20261226);
  for (int i = 0; i < 200; ++i) {
    std::string text;
    // From 0 to 39 code points, so empty texts can occur.
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) {
      char32_t c;
      switch (random() % 4) {
        case 0:
          // The string has exactly 18 characters, so the index never reaches the terminating zero,
          // which PostgreSQL text cannot hold. Drawing often from these few makes quotes,
          // backslashes and pieces of tags meet.
          c = U"$o0123456789'\"\\;-\n"[random() % 18];
          break;
        case 1:
          // Gives 1 to 0x7F, leaving out zero for the same reason.
          c = static_cast<char32_t>(1 + random() % 0x7F);
          break;
        case 2:
          // Ends at 0xD79F, so each value is a valid code point in two or three bytes.
          c = static_cast<char32_t>(0xA0 + random() % 0xD700);
          break;  // below the surrogates
        default:
          // Gives 0x10000 to 0x1FFFE, the range that needs four bytes.
          c = static_cast<char32_t>(0x10000 + random() % 0xFFFF);
          break;
      }
      text += Utf8(c);
    }
    EXPECT_EQ(pg_->QueryValue("SELECT " + ToSafeSqlString(text)), text) << i;
  }
}

TEST_F(SqlLiteralPostgres, ATupleOfEveryKindLoadsIntoTypedColumns) {
  // The INSERT below names no columns, so the order here must match the order in which the tuple
  // is put together.
  pg_->Execute(
      "CREATE TABLE kinds (t text, tn text, ta text[], i bigint, s smallint, b boolean, f real, fa real[], "
      "d timestamp, dn timestamp, ts interval, fl bit(6), fla bit(6)[], ia bigint[], ie bigint[], "
      "j jsonb[])");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Platform::DateTime when(2024, 3, 5, 14, 7, 9, Platform::DateTimeKind::Utc);
  // The bigint is one past 2^53 in size, so a detour through a double would change it. Empty text
  // becomes NULL through the OrNull encoder and also inside the text array.
  const std::string tuple =
      "(" + ToSafeSqlString("it's") + "," + ToSafeSqlStringOrNull("") + "," +
      ToSafeSqlString(std::vector<std::optional<std::string>>{"a\"b", "", std::nullopt}) + "," +
      ToSqlString(std::int64_t{-9'007'199'254'740'993}) + "," + ToSqlString(DbStatusMasterKeys::Canceled) + "," +
      ToSqlString(true) + "," + ToSqlString(-std::numeric_limits<float>::infinity()) + "," +
      ToSqlStringOrNull(std::vector<float>{1.5f, nan}) + "," + ToSqlString(when) + "," +
      ToSqlStringOrNull(std::optional<Platform::DateTime>()) + "," + ToSqlString(Platform::TimeSpan(0, 90, 30)) + "," +
      ToSqlString(PermissionsFlags::Edit | PermissionsFlags::View) + "," +
      ToSqlStringOrNull(std::vector<PermissionsFlags>{PermissionsFlags::All}) + "," +
      ToSqlString(std::vector<std::int64_t>{}) + "," + ToSqlString(std::vector<std::int64_t>{1, -2}) + "," + "ARRAY[" +
      ToSafeSqlString(R"({"ID":1,"Name":"it's","Done":true})") + "::JSONB])";
  pg_->Execute("INSERT INTO kinds VALUES " + tuple);
  // Values are compared as PostgreSQL prints them after a cast to text: a boolean as "true", an
  // empty array as "{}". jsonb keeps its own key order, shorter keys first, so Done comes before
  // Name although it was written last.
  const std::pair<const char*, std::optional<std::string>> expected[] = {
      {"t", "it's"},
      {"tn", std::nullopt},
      {"ta", R"({"a\"b",NULL,NULL})"},
      {"i", "-9007199254740993"},
      {"s", "-60"},
      {"b", "true"},
      {"f", "-Infinity"},
      {"fa", "{1.5,NaN}"},
      {"d", "2024-03-05 14:07:09"},
      {"dn", std::nullopt},
      {"ts", "01:30:30"},
      {"fl", "001001"},
      {"fla", "{111111}"},
      {"ia", "{}"},
      {"ie", "{1,-2}"},
      {"j", R"({"{\"ID\": 1, \"Done\": true, \"Name\": \"it's\"}"})"},
  };
  for (const auto& [column, value] : expected) {
    // A NULL column comes back as an empty optional, which the nullopt entries match.
    EXPECT_EQ(pg_->QueryValue(std::string("SELECT ") + column + "::text FROM kinds"), value) << column;
  }
  // A date-time array is an array of untyped literals: PostgreSQL reads it as text[], which a
  // timestamp[] column does not take without a cast (no table has such a column).
  EXPECT_EQ(
      pg_->QueryValue("SELECT (" + ToSqlStringOrNull(std::vector<Platform::DateTime>{when}) + ")::timestamp[]::text"),
      R"({"2024-03-05 14:07:09"})");
  // Durations of every size stay plain numbers PostgreSQL reads.
  EXPECT_EQ(pg_->QueryValue("SELECT " + ToSqlString(Platform::TimeSpan(1)) + "::interval::text"), "00:00:00");
  EXPECT_EQ(pg_->QueryValue("SELECT " + ToSqlString(Platform::TimeSpan(0, -5, 0)) + "::interval::text"), "-00:05:00");
  // 10,000 days read back as 240,000 hours, so the literal carries the duration as time and not as
  // a day count.
  EXPECT_EQ(pg_->QueryValue("SELECT " + ToSqlString(Platform::TimeSpan::FromDays(10'000)) + "::interval::text"),
            "240000:00:00");
}

TEST_F(SqlLiteralPostgres, ListConditionsMatchTheRightRows) {
  // Most names hold characters with a meaning in array literals: quotes, backslashes, commas,
  // braces and the bare word NULL. The two starting with 50 are for the pattern checks.
  const std::vector<std::string> names = {"O'Brien", R"(a"b)", R"(c\d)", "e,f}", "{g}", "NULL", "50%", "50 percent"};
  pg_->Execute("CREATE TABLE people (name text)");
  for (const auto& name : names) pg_->Execute("INSERT INTO people VALUES (" + ToSafeSqlString(name) + ")");
  // The table abbreviation must be the alias p used in the query's FROM clause.
  const ColumnInfo column("p", "name", ChangedEventType::String);
  // Runs a condition as a WHERE clause and returns the names found. The "C" collation sorts by
  // byte value, so the expected order does not depend on the server's locale: capitals come before
  // small letters.
  auto matching = [&](const ConditionPtr& condition) {
    std::vector<std::string> found;
    for (const auto& v : pg_->QueryColumn("SELECT p.name FROM people AS p WHERE " + condition->ToString() +
                                          " ORDER BY p.name COLLATE \"C\"")) {
      found.push_back(v.value_or("<null>"));
    }
    return found;
  };
  // "NULL" is meant as four letters here and has to find the row with that text, not be taken for
  // a missing value.
  const std::vector<std::string> wanted = {"O'Brien", R"(a"b)", R"(c\d)", "NULL", "e,f}"};
  EXPECT_EQ(matching(Condition::Create(column, wanted, ConditionOp::Equal, false)),
            (std::vector<std::string>{"NULL", "O'Brien", R"(a"b)", R"(c\d)", "e,f}"}));
  // The three names left of the eight; a space sorts before the percent sign.
  EXPECT_EQ(matching(Condition::Create(column, wanted, ConditionOp::NotEqual, true)),
            (std::vector<std::string>{"50 percent", "50%", "{g}"}));
  // An empty list must still give a valid clause, one that matches no row.
  EXPECT_TRUE(matching(Condition::Create(column, std::vector<std::string>{}, ConditionOp::Equal, false)).empty());
  // A user-typed part of a pattern matches itself only.
  EXPECT_EQ(matching(Condition::Create(column, std::vector<std::string>{EscapeLikePattern("50%") + "%", "%\\_%"},
                                       ConditionOp::ILike, false)),
            (std::vector<std::string>{"50%"}));
  // ILIKE ignores case, so o'b finds O'Brien, and the quote inside the pattern must survive the
  // literal.
  EXPECT_EQ(pg_->QueryValue("SELECT count(*) FROM people AS p WHERE p.name ILIKE " +
                            ToSqlString("%" + EscapeLikePattern("o'b") + "%")),
            "1");
  // All rows are still there, so none of the names or conditions acted as a statement.
  EXPECT_EQ(pg_->QueryValue("SELECT count(*) FROM people"), std::to_string(names.size()));
}

// A float array takes its type from its elements: quoted non-finite values alone would make it
// text[], beside integers bigint[]. Each form the client sends loads into a real[] column.
TEST_F(SqlLiteralPostgres, FloatArraysWithNonFiniteElementsLoadIntoRealArrays) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<float> values;
    // The array as PostgreSQL prints it, or nullopt where an empty vector is written as NULL.
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {{nan}, "{NaN}"},
      {{nan, 635182.0f}, "{NaN,635182}"},
      {{635182.0f, nan}, "{635182,NaN}"},
      {{inf, -inf}, "{Infinity,-Infinity}"},
      {{1.5f, nan}, "{1.5,NaN}"},
      {{nan, 1.5f, 2.0f}, "{NaN,1.5,2}"},
      {{635182.0f}, "{635182}"},
      {{1.5f, 2.0f}, "{1.5,2}"},
      {{}, std::nullopt},
  };
  pg_->Execute("CREATE TABLE floats (id int, fa real[])");
  int id = 0;
  for (const auto& test : cases) {
    ++id;
    SCOPED_TRACE(id);
    // The insert's tuple.
    pg_->Execute("INSERT INTO floats VALUES (" + std::to_string(id) + "," + ToSqlStringOrNull(test.values) + ")");
    // Used after the insert and again after the update, so both ways of writing must give the same
    // stored array.
    const std::string select = "SELECT fa::text FROM floats WHERE id = " + std::to_string(id);
    EXPECT_EQ(pg_->QueryValue(select), test.stored);
    // A whole-column update.
    pg_->Execute("UPDATE floats SET fa = NULL WHERE id = " + std::to_string(id));
    // The column was set to NULL just before, so a value left over from the insert cannot make the
    // check pass.
    const std::string whole =
        CreateSqlString(ColumnValue::FromRange(test.values), ChangedEventType::ArrayNullable, false);
    pg_->Execute("UPDATE floats SET fa = " + whole + " WHERE id = " + std::to_string(id));
    EXPECT_EQ(pg_->QueryValue(select), test.stored);
    // One element.
    if (test.values.empty()) continue;
    // The last argument is true for a single element and false for a whole column. The element is
    // the vector's last one and is written to the first position.
    const std::string element = CreateSqlString(ColumnValue(test.values.back()), ChangedEventType::ArrayNullable, true);
    pg_->Execute("UPDATE floats SET fa[1] = " + element + " WHERE id = " + std::to_string(id));
    // PostgreSQL counts array positions from 1, so the last element sits at values.size(). For
    // {1.5, NaN}, fa[1] becomes NaN and must equal fa[2].
    EXPECT_EQ(pg_->QueryValue("SELECT fa[1]::text FROM floats WHERE id = " + std::to_string(id)),
              pg_->QueryValue("SELECT fa[" + std::to_string(test.values.size()) +
                              "]::text FROM floats WHERE id = " + std::to_string(id)));
  }
  // The literals that worked before are unchanged.
  EXPECT_EQ(ToSqlStringOrNull(std::vector<float>{1.5f, 635182.0f}), "ARRAY[1.5,635182]");
  // No cast is needed here, because 1.5 already gives the array a numeric type that accepts 'NaN'.
  EXPECT_EQ(ToSqlStringOrNull(std::vector<float>{1.5f, nan}), "ARRAY[1.5,'NaN']");
  // 635182 is written without a decimal point and would make this an integer type, which cannot
  // read 'NaN'. The cast on the first element makes the whole array real.
  EXPECT_EQ(ToSqlStringOrNull(std::vector<float>{nan, 635182.0f}), "ARRAY['NaN'::real,635182]");
  // A lone value stays uncast, as the column it is written to supplies the type.
  EXPECT_EQ(ToSqlString(nan), "'NaN'");
  EXPECT_EQ(CreateSqlString(ColumnValue(-inf), ChangedEventType::ArrayNullable, true), "'-Infinity'");
}

}  // namespace
}  // namespace Kelvora::Client
