/*
 * Checks the JSON form, reading back, equality and hashing of three body records, and the string
 * helpers that capitalize and join. A record converts to a JSON value whose dump is compared as
 * exact text, and `get` turns it back into a record. Member order is part of that text, hence
 * ordered_json: the plain json type sorts its keys by name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Core/EmailInfo.h"
#include "Kelvora.Core/NewRowInfo.h"
#include "Kelvora.Core/SearchQuery.h"
#include "Kelvora.Core/StringUtils.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Core {
namespace {

using nlohmann::ordered_json;

TEST(WireRecords, BodiesAreWrittenWithTheirMembersInOrder) {
  // The raw strings need the delimiter x because the row text contains a parenthesis followed by a
  // quote, which would end a plain R"(...)" early.
  EXPECT_EQ(ordered_json(NewRowInfo("(DEFAULT,1)", true)).dump(), R"x({"rowString":"(DEFAULT,1)","serial":true})x");
  // Absent columns are written as null, not left out.
  EXPECT_EQ(ordered_json(SearchQuery(" WHERE me.parentID = 1", {"me"}, std::nullopt)).dump(),
            R"x({"whereQuery":" WHERE me.parentID = 1","tables":["me"],"columns":null})x");
  EXPECT_EQ(ordered_json(SearchQuery("", {"me", "mrm"}, std::vector<std::string>{"me.email"})).dump(),
            R"x({"whereQuery":"","tables":["me","mrm"],"columns":["me.email"]})x");
  // The type is written as its number, and empty lists and data still appear, as [] and {}.
  EXPECT_EQ(ordered_json(EmailInfo(SendEmailType::PasswordReset, "a@b.c")).dump(),
            R"x({"type":0,"toAddresses":["a@b.c"],"ccAddresses":[],"data":{}})x");
  EmailInfo meeting(SendEmailType::Meeting, "a@b.c");
  meeting.ccAddresses.push_back("d@e.f");
  // AltEmail is set first but written after ToName, so the output follows neither the order of
  // insertion nor the alphabet.
  meeting.data[EmailData::AltEmail] = "g@h.i";
  meeting.data[EmailData::ToName] = "Ana";
  EXPECT_EQ(
      ordered_json(meeting).dump(),
      R"x({"type":6,"toAddresses":["a@b.c"],"ccAddresses":["d@e.f"],"data":{"ToName":"Ana","AltEmail":"g@h.i"}})x");
}

TEST(WireRecords, BodiesReadBack) {
  EmailInfo meeting(SendEmailType::Meeting, "a@b.c");
  meeting.data[EmailData::Location] = "Room 1";
  EXPECT_EQ(ordered_json(meeting).get<EmailInfo>(), meeting);
  const SearchQuery search("w", {"a", "b"}, std::vector<std::string>{"a.x"});
  // Plain json has sorted the keys here, so this also shows that members are read by name and not
  // by position.
  EXPECT_EQ(nlohmann::json(search).get<SearchQuery>(), search);
  EXPECT_EQ(ordered_json::parse(R"x({"whereQuery":"","tables":["me"],"columns":null})x").get<SearchQuery>().columns,
            std::nullopt);
  EXPECT_EQ(ordered_json(NewRowInfo("(1)", false)).get<NewRowInfo>(), NewRowInfo("(1)", false));
  // Data keys are member names only.
  EXPECT_THROW(
      (void)ordered_json::parse(R"x({"type":6,"toAddresses":[],"ccAddresses":[],"data":{"3":"x"}})x").get<EmailInfo>(),
      Platform::FormatException);
}

TEST(WireRecords, EqualityAndHash) {
  const SearchQuery a("w", {"me", "mrm"}, std::nullopt);
  EXPECT_EQ(a, SearchQuery("w", {"me", "mrm"}, std::nullopt));
  EXPECT_EQ(a.GetHashCode(), SearchQuery("w", {"me", "mrm"}, std::nullopt).GetHashCode());
  EXPECT_NE(a, SearchQuery("w", {"mrm", "me"}, std::nullopt));                // table order matters
  EXPECT_NE(a, SearchQuery("w", {"me", "mrm"}, std::vector<std::string>{}));  // present never equals absent
  EXPECT_NE(a.GetHashCode(), SearchQuery("w", {"mrm", "me"}, std::nullopt).GetHashCode());

  EXPECT_EQ(NewRowInfo("(1)", true), NewRowInfo("(1)", true));
  EXPECT_NE(NewRowInfo("(1)", true), NewRowInfo("(1)", false));
  // The flag enters the hash in its lowest bit, so records that differ only in `serial` have
  // hashes that differ in bit 0 alone.
  EXPECT_EQ(NewRowInfo("(1)", true).GetHashCode() ^ 1, NewRowInfo("(1)", false).GetHashCode());

  EmailInfo x(SendEmailType::Connection, "a@b.c");
  EmailInfo y(SendEmailType::Connection, "a@b.c");
  x.data[EmailData::ToName] = "Ana";
  // The extra data entry alone makes the records unequal, until `y` gets the same one.
  EXPECT_NE(x, y);
  y.data[EmailData::ToName] = "Ana";
  EXPECT_EQ(x, y);
  EXPECT_EQ(x.GetHashCode(), y.GetHashCode());
  y.toAddresses.push_back("d@e.f");
  EXPECT_NE(x, y);
}

TEST(StringUtils, CapitalizeAndJoin) {
  using Utils::StringUtils;
  // A leading digit, a capital, empty text and the two-byte letter C3 A9 come back unchanged.
  const std::pair<std::string, std::string> cases[] = {
      {"word", "Word"}, {"1st", "1st"}, {"Word", "Word"}, {"", ""}, {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(StringUtils::Capitalize(in), out) << in;
  // Absent text is an error, unlike empty text, and the exception names the parameter.
  try {
    (void)StringUtils::Capitalize(std::nullopt);
    ADD_FAILURE();
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "str");
  }
  EXPECT_EQ(StringUtils::ToStringJoin(std::vector<std::int64_t>{1, -2, 3}, ","), "1,-2,3");
  // An absent element joins as empty text but keeps its separators.
  EXPECT_EQ(StringUtils::ToStringJoin(std::vector<std::optional<std::string>>{"a", std::nullopt, "c"}, ", "), "a, , c");
  EXPECT_EQ(StringUtils::ToStringJoin(std::vector<std::string>{}, ","), "");
  EXPECT_EQ(StringUtils::ToStringJoin(std::vector<float>{0.5f}, ","), "0.5");
  // Enum values join by name, whereas the JSON body above writes Meeting as 6.
  EXPECT_EQ(StringUtils::ToStringJoin(std::vector<SendEmailType>{SendEmailType::Meeting}, ","), "Meeting");
}

}  // namespace
}  // namespace Kelvora::Core
