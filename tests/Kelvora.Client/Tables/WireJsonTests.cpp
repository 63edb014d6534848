// The straight JSON reader and writer: every converter rule read through both the tree
// converters and the wire reader (they must agree on each value and each refusal), the
// row-level rules (member order, duplicates, unknown and missing members, faults naming table
// and member), and the wire writer against the tree's dump for all tables.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "AllTableTypesGTest.h"
#include "Kelvora.Client/JsonConverters/ActionItemConverter.h"
#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Kelvora.Client/JsonConverters/RegistrableListConverter.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/AllTables.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TypeName.h"
#include "SchemaFixture.h"

namespace Kelvora::Client::Tables {
namespace {

using JsonConverters::WireValue;
using nlohmann::json;
using PF = PermissionsFlags;

// --- one value through both readers ---

template <typename T>
void ReadField(void* field, std::size_t, WireValue& value) {
  // The row reader hands over an untyped pointer and the column's place. Here the pointer is the
  // field itself, so the place isn't needed. The cast is unchecked: T must be the type of the
  // field whose address was passed.
  JsonConverters::ReadWire(value, *static_cast<T*>(field));
}

// The value of `text` read by the wire reader as the only member of an object.
template <typename T>
T WireRead(const std::string& text) {
  static constexpr std::string_view names[] = {"v"};
  static constexpr std::uint8_t sorted[] = {0};
  static const JsonConverters::WireLayout layout{names, sorted, sorted};  // one column: place 0 either way
  T field{};
  // The text is pasted in unquoted, so 12 becomes {"v":12} and tru becomes {"v":tru}, which makes
  // the whole object malformed. Texts that aren't JSON therefore reach the wire reader in the same
  // way as good ones.
  JsonConverters::ReadRowText("{\"v\":" + text + "}", "Test", [&](WireValue& object) {
    (void)JsonConverters::ReadRowObject(object, layout, &ReadField<T>, &field);
  });
  return field;
}

template <typename T>
struct TreeReader {
  static T Read(const json& value) { return JsonConverters::JsonValue<T>::Read(value); }
};
// Lists are read by a converter of their own that is templated on the element type, so they need
// this specialization; other types use the one above.
template <typename E>
struct TreeReader<std::shared_ptr<RegistrableList<E>>> {
  static std::shared_ptr<RegistrableList<E>> Read(const json& value) {
    return JsonConverters::RegistrableListConverter::ReadJson<E>(value, nullptr);
  }
};

template <typename T>
T TreeRead(const std::string& text) {
  // Malformed text already fails in json::parse, before a converter sees it; Outcome counts that
  // as a refusal as well.
  return TreeReader<T>::Read(json::parse(text));
}

// A comparable picture of a value: its tree form dumped (NaN and infinities as their texts).
template <typename T>
std::string Shown(const T& value) {
  // Comparing dumped text instead of values also works for NaN, which is unequal to itself, and
  // for lists, whose shared pointers would compare by address.
  json out = json::object();
  JsonConverters::WriteMember(out, "v", value);
  return out.dump();
}

// "ok:<value>" or "refused", by each reader; the wire reader refuses only with FormatException.
template <typename T>
std::string Outcome(bool wire, const std::string& text) {
  // For example, 12 read as Int16 gives ok:{"v":12}. An exception of a type not caught here leaves
  // the function and fails the test.
  try {
    return "ok:" + Shown(wire ? WireRead<T>(text) : TreeRead<T>(text));
  } catch (const Platform::FormatException&) {
    return "refused";
  } catch (const json::exception&) {
    // The tree side never returns this text, so a JSON library exception on the wire side, whether
    // from reading or from dumping the value, makes the comparison fail instead of passing as a
    // refusal.
    if (wire) return "wrong exception";
    return "refused";
  }
}

// Every text the converter rules speak of, and texts that are not JSON at all.
const std::vector<std::string>& RuleTexts() {
  // Limits come in pairs, such as 32767 and 32768 for 16 bits. The large integers also vary how
  // the tree holds a number: 9223372036854775807 as signed, 9223372036854775808 as unsigned, and
  // 18446744073709551616, one past the unsigned range, as a double.
  static const std::vector<std::string> texts = {
      // integers at and beyond each limit, fractional and exponent forms
      "0", "-0", "-1", "12", "255", "256", "32767", "32768", "-32768", "-32769", "2147483647", "2147483648",
      "-2147483649", "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "18446744073709551616", "1.0", "1.5", "1e3", "-2.5e-3",
      // floats at the limits
      "3.4028234663852886e38", "3.5e38", "1e39", "1.7976931348623157e308", "4.9e-324", "1.1",
      // the other scalars
      "true", "false", "null", "\"\"", "\"x\"", "\"NaN\"", "\"Infinity\"", "\"-Infinity\"", "\"12\"",
      // escaped and non-ASCII text
      R"("a\"b\\c\/d\n\t\u0001\u00e9\ud83d\ude00")", "\"Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac\"",
      // date-times and durations
      "\"2026-01-02T03:04:05\"", "\"2026-01-02T03:04:05Z\"", "\"2026-01-02T05:04:05+02:00\"", "\"yesterday\"",
      "\"36:00:00\"", "\"1.02:03:04.5000000\"", "\"-25:30:00.25\"", "\"36:60:00\"",
      // flags and arrays
      "[]", "[true]", "[true,false]", "[false,false,false,false,false,true]",
      "[true,false,false,false,false,false,false,false]", "[true,true,true,true,true,true,true,true,true]",
      "[true,null]", "[1,0]", "[1,2,3]", "[1,null]", "[\"a\",null,\"\"]", "[1.5,2,\"NaN\",\"-Infinity\"]", "[1e39]",
      "[[false,false,false,false,false,true],12]", "{}", "{\"a\":1}",
      // action items in both forms
      R"({"ID":1,"Name":"Draft","Done":false})", R"({"Done":true,"Name":null,"ID":2})", R"({"ID":1,"Name":"x"})",
      R"("{\"ID\":3,\"Name\":\"Quoted\",\"Done\":true}")",
      R"([{"ID":1,"Name":"a","Done":false},"{\"ID\":2,\"Name\":null,\"Done\":true}"])",
      // not JSON: truncated, bad escapes, bad UTF-8
      "tru", "\"abc", "[1,", "[true,", "{\"ID\":1", R"("\uD800")", R"("\x")", "\"\xff\"", "01", "+1", "NaN",
      // bare control characters inside text
      "\"a\x01b\"", "\"tab\there\"", "[\"x\",\"line\nbreak\"]"};
  return texts;
}

// The tree converters are the reference and no expected value is written down, so a rule changed
// in one reader must be changed in the other. Each text is tried with each type, including types
// it was never meant for; the two readers must agree on those too.
template <typename T>
void ExpectSameOutcomes(const char* typeName) {
  for (const auto& text : RuleTexts()) {
    SCOPED_TRACE(std::string(typeName) + " from " + text);
    EXPECT_EQ(Outcome<T>(true, text), Outcome<T>(false, text));
  }
}

TEST(WireJson, EveryConverterRuleReadsAsTheTreeReadsIt) {
  // The string is only a label for the trace. A value type is compared only if it has a line in
  // this list.
  ExpectSameOutcomes<std::int16_t>("Int16");
  ExpectSameOutcomes<std::int32_t>("Int32");
  ExpectSameOutcomes<std::int64_t>("Int64");
  ExpectSameOutcomes<std::optional<std::int64_t>>("Int64?");
  ExpectSameOutcomes<bool>("Boolean");
  ExpectSameOutcomes<float>("Single");
  ExpectSameOutcomes<std::optional<float>>("Single?");
  ExpectSameOutcomes<std::optional<std::string>>("String?");
  ExpectSameOutcomes<Platform::DateTime>("DateTime");
  ExpectSameOutcomes<std::optional<Platform::DateTime>>("DateTime?");
  ExpectSameOutcomes<Platform::TimeSpan>("TimeSpan");
  ExpectSameOutcomes<PF>("PermissionsFlags");
  ExpectSameOutcomes<std::optional<PF>>("PermissionsFlags?");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<std::int16_t>>>("Int16[]");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<std::int64_t>>>("Int64[]");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<float>>>("Single[]");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<PF>>>("PermissionsFlags[]");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<std::optional<std::string>>>>("String?[]");
  ExpectSameOutcomes<std::shared_ptr<RegistrableList<ActionItem>>>("ActionItem[]");
}

TEST(WireJson, ValuesAtTheLimitsKeepEveryBit) {
  // A double can't hold this number exactly: a reader that went through one would get
  // 9223372036854775808, which doesn't fit in 64 signed bits.
  EXPECT_EQ(WireRead<std::int64_t>("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(WireRead<std::int64_t>("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  // This is the largest float written with the digits of a double; it must be accepted, while
  // 3.5e38 lies beyond the range of float.
  EXPECT_EQ(WireRead<float>("3.4028234663852886e38"), std::numeric_limits<float>::max());
  EXPECT_TRUE(std::isnan(WireRead<float>("\"NaN\"")));
  EXPECT_EQ(WireRead<std::optional<std::string>>(R"("a\"b\\\n\u00e9\ud83d\ude00")"),
            "a\"b\\\n\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_EQ(WireRead<std::optional<std::string>>("null"), std::nullopt);
}

// --- rows ---

std::shared_ptr<DbMemberEmails> ReadEmail(const std::string& text) {
  // ReadText returns a pointer to a more general row type. The checked cast gives an empty
  // pointer, not a wrongly typed one, if the row were of another class.
  auto row = RowType::Of<DbMemberEmails>().ReadText(text);
  return std::dynamic_pointer_cast<DbMemberEmails>(row);
}

TEST(WireJson, MembersInAnyOrderUnknownOnesSkippedTheLastDuplicateWins) {
  const std::string columnOrder =
      R"({"rowID":5,"parentID":9,"num":2,"emailType":3,"email":"a@b.c","defaultEmail":true,"status":1})";
  // The member "extra" nests an object in an array in an object, so skipping it means passing over
  // the whole value, not just up to the next comma or brace. The member "unknown" does the same
  // for text with an escape.
  const std::string otherOrder =
      R"({"status":1,"extra":{"deep":[1,{"x":null}]},"email":"a@b.c","defaultEmail":true,"num":2,)"
      R"("unknown":"\u00e9","emailType":3,"parentID":9,"rowID":5})";
  for (const auto& text : {columnOrder, otherOrder}) {
    SCOPED_TRACE(text);
    auto row = ReadEmail(text);
    EXPECT_EQ(row->RowID(), 5);
    EXPECT_EQ(row->ParentID(), 9);
    EXPECT_EQ(row->Email(), "a@b.c");
    EXPECT_EQ(row->Status(), DbStatusMasterKeys::Active);
    EXPECT_THAT(RowType::Of<DbMemberEmails>().WriteText(*row), ::testing::HasSubstr(R"("myEmailNote":null)"))
        << "a missing member gives the default on a fresh read";
  }
  EXPECT_EQ(ReadEmail(R"({"rowID":5,"email":"first","email":"second"})")->Email(), "second");
  // Names are matched whole, also when written with escapes; a name that only starts or ends
  // like a column's is another member.
  auto named = ReadEmail(R"({"emai":"a","emailX":"b","em\u0061il":"escaped","xemail":"c","rowID":5,"parentID":9})");
  EXPECT_EQ(named->Email(), "escaped");
  EXPECT_EQ(named->ParentID(), 9);
  EXPECT_EQ(ReadEmail(R"({"rowID":5,"email":"no escape","email":"\u0041\"B"})")->Email(), "A\"B");
}

TEST(WireJson, AFaultNamesTheTableAndTheMember) {
  struct Case {
    const char* text;
    const char* message;
  };
  // How much a message names depends on the fault. A value of the wrong type or with a bad escape
  // names table and member. Text that breaks off, even inside a member's value, or that goes on
  // after the row names only the table, as does a row that isn't an object. Some expected texts
  // stop early because only the start of the message is compared.
  const Case cases[] = {
      {R"({"rowID":5,"email":7})",
       "Could not read a DbMemberEmails row: member \"email\": Could not convert the JSON value 7 to String."},
      {R"({"rowID":5,"num":1.5})",
       "Could not read a DbMemberEmails row: member \"num\": Could not convert the JSON value 1.5 to Int32."},
      {R"({"rowID":5,"email":"\uD800"})", "Could not read a DbMemberEmails row: member \"email\": The JSON text is"},
      {R"({"rowID":5,"email":"a)", "Could not read a DbMemberEmails row: The JSON text is not valid"},
      {R"([1])", "Could not read a DbMemberEmails row: A row must be a JSON object."},
      {R"({"rowID":5} {})", "Could not read a DbMemberEmails row: The JSON text is not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      (void)ReadEmail(c.text);
      // Doesn't end the test, so the remaining cases still run when one of them is accepted.
      ADD_FAILURE() << "expected a FormatException";
    } catch (const Platform::FormatException& e) {
      EXPECT_THAT(e.Message(), ::testing::StartsWith(c.message));
    }
  }
}

TEST(WireJson, AnAnswerIsReadWhollyOrNotAtAll) {
  const RowType& type = RowType::Of<DbMemberEmails>();
  std::string good = R"([{"rowID":1,"status":1},{"rowID":2,"status":1}])";
  EXPECT_EQ(type.ReadAnswer(good).size(), 2u);
  std::string empty = "[]";
  EXPECT_TRUE(type.ReadAnswer(empty).empty());
  // In the first two answers the first row is complete and the fault comes in the second, yet the
  // call must throw and not return the one good row. The others are an object in place of the
  // array, a bracket too many, and half of a surrogate pair followed by plain text.
  for (std::string bad : {R"([{"rowID":1,"status":1},{"rowID":2,"status":"x"}])", R"([{"rowID":1},{"rowID":2)",
                          R"({"rowID":1})", R"([{"rowID":1}]])", R"([{"rowID":1,"email":"\ud800x"}])"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)type.ReadAnswer(bad), Platform::FormatException);
  }
}

TEST(WireJson, RefillSetsTheColumnsReadExceptTheOnesKeptLocal) {
  const RowType& type = RowType::Of<DbMemberEmails>();
  auto live = ReadEmail(R"({"rowID":5,"email":"old","myEmailNote":"note","num":1,"status":1})");
  std::string answer = R"([{"rowID":5,"email":"new","num":2}])";
  const auto fresh = type.ReadAnswer(answer);
  // The columns show three different outcomes: email is in the answer and is taken over, num is in
  // the answer but named in the list and stays 1, and myEmailNote isn't in the answer and keeps
  // its old value.
  type.Refill(fresh.front(), *live, std::vector<std::string>{"num"});
  EXPECT_EQ(live->Email(), "new");
  EXPECT_EQ(live->Num(), 1) << "kept local";
  EXPECT_THAT(type.WriteText(*live), ::testing::HasSubstr(R"("myEmailNote":"note")"))
      << "a missing member keeps the field on a refill";
}

// --- the writer against the tree's dump, all tables ---

template <typename T>
class WireWriter : public ::testing::Test {
 protected:
  // Rows are filled through the tree reader, so the first comparison of the writers doesn't depend
  // on the wire reader.
  static std::shared_ptr<T> Read(const json& row) {
    auto result = DbRow::CreateForReading<T>();
    result->ReadJson(row);
    result->OnDeserialization();
    return result;
  }
  // The tree keeps its members sorted by name and dumps them without spaces. The wire writer has
  // to produce that same order and spacing, whatever the order of the columns in the table.
  static std::string TreeText(const T& row) {
    json out = json::object();
    row.WriteJson(out);
    return out.dump();
  }
  Testing::TagPin pin_;
};

TYPED_TEST_SUITE(WireWriter, Testing::AllTableGTestTypes);

TYPED_TEST(WireWriter, WritesTheTreesTextByteForByteAndReadsItBack) {
  const json& table = Testing::SchemaTable(Platform::TypeName<TypeParam>());
  for (const json& source : {Testing::DistinctiveRow(table), Testing::EmptyRow(table)}) {
    auto row = this->Read(source);
    std::string text;
    row->WriteText(text);
    EXPECT_EQ(text, this->TreeText(*row));
    // The row's own WriteText and the one reached through RowType must give the same text.
    EXPECT_EQ(RowType::Of<TypeParam>().WriteText(*row), text);
    // Closes the circle with the wire reader: text read back and written again must not change by
    // a byte.
    auto back = RowType::Of<TypeParam>().ReadText(text);
    EXPECT_EQ(RowType::Of<TypeParam>().WriteText(*back), text);
  }
  // Neither ReadJson nor OnDeserialization is called here. A row that went through both has empty
  // lists, written as [], so this is the case that covers null lists.
  auto fresh = DbRow::CreateForReading<TypeParam>();  // no lists yet: written as null
  std::string text;
  fresh->WriteText(text);
  EXPECT_EQ(text, this->TreeText(*fresh));
}

TEST(WireJson, TheWriterEscapesAndFormatsAsTheTreeDoes) {
  auto need = DbRow::CreateForReading<DbNeedMaster>();
  // A braced list made up only of pairs that start with a string becomes a JSON object; the list
  // of stars starts with a number and so stays an array. Its values are picked for formatting: 1.1
  // and 0.1 have no exact binary form, 1e-7 and 3.4e38 are very small and very large, and -0.0 has
  // a sign to keep. NaN and -Infinity are given as texts because JSON has no numbers for them.
  need->ReadJson(json{{"rowID", 3},
                      {"headline",
                       "quote \" back \\ slash / tab \t nl \n cr \r ff \f bs \b ctl \x01\x1f del \x7f "
                       "\xc3\xa9\xf0\x9f\x98\x80"},
                      {"estimatedCost", 1.1},
                      {"avgStarsList", {1.1, 0.1, 1e-7, 3.4028234663852886e38, 100.0, -0.0, "NaN", "-Infinity"}}});
  static_cast<DbRow&>(*need).OnDeserialization();
  std::string text;
  need->WriteText(text);
  json tree = json::object();
  need->WriteJson(tree);
  EXPECT_EQ(text, tree.dump());
  EXPECT_THAT(text, ::testing::HasSubstr(R"(ctl \u0001\u001f del )"));
}

}  // namespace
}  // namespace Kelvora::Client::Tables
