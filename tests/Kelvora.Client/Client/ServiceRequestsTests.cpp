// The request builders: byte-exact bodies and paths of the six requests, table lists and
// status conditions of searches.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ServiceRequests.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Core/EmailData.h"
#include "Kelvora.Core/SendEmailType.h"

namespace Kelvora::Client {
namespace {

using Core::SearchQuery;

// The event type is fixed to Object because the request texts expected below show a column only by
// its abbreviation and name.
ColumnInfo Col(std::string abbr, std::string name) {
  return ColumnInfo(std::move(abbr), std::move(name), ChangedEventType::Object);
}
// The number is turned into SQL text before it reaches the condition, so Eq("pd", "parentID", 7)
// reads pd.parentID = 7 in a search body.
ConditionPtr Eq(std::string abbr, std::string name, std::int64_t v) {
  return Condition::Make(Col(std::move(abbr), std::move(name)), Utilities::ToSqlString(v), ConditionOp::Equal);
}

// EXPECT_EQ lets the remaining fields be compared after a mismatch, so one run shows every
// difference. Failures are reported at the lines in here, not at the caller, which is why the
// table-driven test adds a SCOPED_TRACE. The content type is the same for all requests and so is
// not a parameter.
void ExpectRequest(const HttpRequest& r, std::string_view method, std::string_view path, std::string_view body) {
  EXPECT_EQ(r.Method, method);
  EXPECT_EQ(r.Path, path);
  EXPECT_EQ(r.Body, body);
  EXPECT_EQ(r.ContentType, "application/json");
}

// The row tuple travels as one JSON string and is not split into values; the second NewRowInfo
// argument becomes the serial member.
TEST(KelvoraClientRequests, InsertBody) {
  ExpectRequest(ServiceRequests::Insert("me", Core::NewRowInfo("(DEFAULT,4201,1)", true)), "POST", "database/me",
                R"j({"rowString":"(DEFAULT,4201,1)","serial":true})j");
  ExpectRequest(ServiceRequests::Insert("sm4", Core::NewRowInfo("(2,1)", false)), "POST", "database/sm4",
                R"j({"rowString":"(2,1)","serial":false})j");
  // A tuple with quotes, a line break, a backslash, control and non-ASCII text: the record's own dump.
  const Core::NewRowInfo info("(1,'a \"b\" \\ c\nd\x01 K\xc3\xb6ln')", false);
  // The expected text comes from the serializer, so this proves that both agree, not what the
  // escapes look like. The bytes C3 B6 must stay a valid UTF-8 pair, because dump() throws on
  // invalid UTF-8 by default.
  EXPECT_EQ(ServiceRequests::Insert("ma", info).Body, nlohmann::ordered_json(info).dump());
}

// Values are SQL literals carried in JSON strings: a null column is sent as the string "NULL", not
// as JSON null, and a date keeps its single quotes inside the double ones. Row keys may be
// negative.
TEST(KelvoraClientRequests, ColumnPatchBodies) {
  ExpectRequest(ServiceRequests::ColumnPatch("ma", 42, ServiceRequests::PatchBody("city", "$o0000001$Köln$o0000001$")),
                "PATCH", "database/ma/42", R"j({"city":"$o0000001$Köln$o0000001$"})j");
  // A dated row: exactly two members, the changed column first.
  ExpectRequest(ServiceRequests::ColumnPatch(
                    "pm5", -100,
                    ServiceRequests::PatchBody(
                        "name", "NULL", ServiceRequests::LastUpdatedMember{"lastUpdated", "'2026-12-25T15:04:05'"})),
                "PATCH", "database/pm5/-100", R"j({"name":"NULL","lastUpdated":"'2026-12-25T15:04:05'"})j");
  // Element 0 of an array column is sent with subscript 1.
  EXPECT_EQ(ServiceRequests::ElementColumnName("tagsList", 0), "tagsList[1]");
  EXPECT_EQ(ServiceRequests::PatchBody(ServiceRequests::ElementColumnName("tagsList", 4), "7"),
            R"j({"tagsList[5]":"7"})j");
  // Quotes and backslashes inside a literal stay a JSON string.
  EXPECT_EQ(ServiceRequests::PatchBody("note", "$o1$a\"b\\c$o1$"), R"j({"note":"$o1$a\"b\\c$o1$"})j");
}

// Slashes must survive because they separate table and key. An unescaped ? or # would end the path
// and start a query or fragment.
TEST(KelvoraClientRequests, EscapePathKeepsKeysAndEscapesTheRest) {
  EXPECT_EQ(ServiceRequests::EscapePath("database/mrm/-100"), "database/mrm/-100");
  EXPECT_EQ(ServiceRequests::EscapePath("a b/c?d#e%"), "a%20b/c%3Fd%23e%25");
}

TEST(KelvoraClientRequests, RowSearchBodies) {
  struct Case {
    const char* name;
    std::string abbr;
    // A null query means no condition and gives an empty whereQuery; otherwise the text starts
    // with a space and WHERE.
    WhereQueryPtr query;
    // Adds status >= 1 for each table, in table order. Parentheses appear only when a condition
    // and the status part are joined; a status part alone has none.
    bool excludeInactive;
    std::string body;
  };
  // The condition names pd first, so asking for pm5 has to reorder the tables to pm5, pd while the
  // condition text keeps its own order. Two cases share this object, so a builder that altered it
  // would also spoil the later case.
  const auto byParent = WhereQuery::From(Eq("pd", "parentID", 7)) & Eq("pm5", "rowID", 7);
  const std::vector<Case> cases = {
      {"no condition", "me", nullptr, false, R"j({"whereQuery":"","tables":["me"],"columns":null})j"},
      {"no condition, active", "me", nullptr, true,
       R"j({"whereQuery":" WHERE me.status >= 1","tables":["me"],"columns":null})j"},
      {"wanted table moved to the front", "pm5", byParent, false,
       R"j({"whereQuery":" WHERE pd.parentID = 7 AND pm5.rowID = 7","tables":["pm5","pd"],"columns":null})j"},
      {"one status condition per table", "pm5", byParent, true,
       R"j({"whereQuery":" WHERE (pd.parentID = 7 AND pm5.rowID = 7) AND (pm5.status >= 1 AND pd.status >= 1)",)j"
       R"j("tables":["pm5","pd"],"columns":null})j"},
      {"wanted table not referenced", "me", WhereQuery::From(Eq("mrm", "memberRoleID", 4201)), false,
       R"j({"whereQuery":" WHERE mrm.memberRoleID = 4201","tables":["me","mrm"],"columns":null})j"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken as text because the query is held by pointer: a second pointer would show the same
    // change. ToString also runs on the null queries here.
    const std::string before = ToString(c.query);
    ExpectRequest(ServiceRequests::Search(ServiceRequests::SearchUri,
                                          ServiceRequests::RowSearch(c.abbr, c.query, c.excludeInactive)),
                  "POST", "search", c.body);
    EXPECT_EQ(ToString(c.query), before) << "the caller's query must not change";
  }
}

TEST(KelvoraClientRequests, ColumnSearchAndCountBodies) {
  // pm5 appears twice on purpose: without a condition the tables come from the columns, each once
  // in order of first use, giving pm5, pd, while all three columns stay in the given order.
  const std::vector<ColumnInfo> columns = {Col("pm5", "lastUpdated"), Col("pd", "name"), Col("pm5", "name")};
  ExpectRequest(
      ServiceRequests::Search(ServiceRequests::SearchUri, ServiceRequests::ColumnSearch(nullptr, true, columns)),
      "POST", "search",
      R"j({"whereQuery":" WHERE pm5.status >= 1 AND pd.status >= 1","tables":["pm5","pd"],)j"
      R"j("columns":["pm5.lastUpdated","pd.name","pm5.name"]})j");
  // With a condition the tables are the condition's, not reordered.
  ExpectRequest(
      ServiceRequests::Search(
          ServiceRequests::SearchUri,
          ServiceRequests::ColumnSearch(WhereQuery::From(Eq("pd", "parentID", 3)), false, {Col("pm5", "name")})),
      "POST", "search", R"j({"whereQuery":" WHERE pd.parentID = 3","tables":["pd"],"columns":["pm5.name"]})j");
  // Counting sends the same body as the row search without a condition; only the path differs.
  ExpectRequest(ServiceRequests::Search(ServiceRequests::CountUri, ServiceRequests::RowSearch("me", nullptr, false)),
                "POST", "search/count", R"j({"whereQuery":"","tables":["me"],"columns":null})j");
}

// The mail type is sent as its number, 6 for Meeting, while the data key is sent as text. The
// single address given to the constructor still becomes an array.
TEST(KelvoraClientRequests, EmailBody) {
  Core::EmailInfo info(Core::SendEmailType::Meeting, "ana@example.org");
  info.ccAddresses.push_back("bo@example.org");
  info.data[Core::EmailData::ToName] = "Ana";
  ExpectRequest(
      ServiceRequests::Email(info), "POST", "sendemail",
      R"j({"type":6,"toAddresses":["ana@example.org"],"ccAddresses":["bo@example.org"],"data":{"ToName":"Ana"}})j");
}

}  // namespace
}  // namespace Kelvora::Client
