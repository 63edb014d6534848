// Catalogue tables (fields, help, features, hashtags, countries, ratings), the reader of their
// JSON values and the formatter of catalogue texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Kelvora.Client/Tables/CatalogueJson.h"
#include "Kelvora.Client/Tables/DbCountryMaster.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureCategories.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;

// The numbers matter as well as the names, since a JSON key or value may give either: "2" reads as
// Invite.
enum class SendKind : std::int32_t { Request = 0, Suggestion = 1, Invite = 2 };
PLATFORM_ENUM_NAMES(SendKind, Request, Suggestion, Invite)

// The shape of the texts shown before sending a request, suggestion or invitation.
struct SendTexts {
  // Optional, so that a missing map can be told from an empty one.
  std::optional<std::map<SendKind, std::string>> names;
  std::optional<std::string> singleMessage;
  std::optional<std::string> pluralMessage;
  std::optional<std::string> messageTitle;
  // The JSON reader passes in a callable that takes a name and a reference to the member. A member
  // not listed here is not filled from the JSON.
  template <typename M>
  void JsonMembers(M& m) {
    m("names", names);
    m("singleMessage", singleMessage);
    m("pluralMessage", pluralMessage);
    m("messageTitle", messageTitle);
  }
};

// Plain and optional members differ on null: a JSON null makes taskPermissionsID absent, but for
// ownerRoleID it is an error.
struct Defaults {
  std::int64_t ownerRoleID = 0;
  std::int64_t projectPermissionsID = 0;
  std::optional<std::int64_t> taskPermissionsID;
  std::optional<std::int64_t> docsPermissionsID;
  std::map<std::int64_t, std::string> featureAdditions;
  template <typename M>
  void JsonMembers(M& m) {
    m("ownerRoleID", ownerRoleID);
    m("projectPermissionsID", projectPermissionsID);
    m("taskPermissionsID", taskPermissionsID);
    m("docsPermissionsID", docsPermissionsID);
    // The capital F differs from the key in the test data, which therefore matches only when case
    // is ignored.
    m("FeatureAdditions", featureAdditions);
  }
};

// Takes the columns by value so the name can be added to them; with {} the JSON starts as null and
// becomes an object on this assignment. The name is fixed because the null-access message quotes
// it.
std::shared_ptr<DbFieldMaster> Field(json columns) {
  columns["name"] = "ConnectionsCount";
  return FromJson<DbFieldMaster>(columns);
}

TEST(FieldRows, MaxCharactersOrTheNullAccessError) {
  EXPECT_EQ(Field({{"maxCharacters", 140}})->GetMaxCharacters(), 140);
  // Zero is a real limit and must not be treated like a missing one.
  EXPECT_EQ(Field({{"maxCharacters", 0}})->GetMaxCharacters(), 0);
  try {
    (void)Field({{"maxCharacters", nullptr}})->GetMaxCharacters();
    FAIL() << "no error";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_STREQ(e.what(), "maxCharacters on field ConnectionsCount is NULL but was accessed.");
  }
}

TEST(FieldRows, JsonValueReadsRecordsWithMembersInAnyCaseAndNulls) {
  // No JSON value: the empty record, every member absent.
  const SendTexts none = Field({})->GetJsonValue<SendTexts>();
  EXPECT_FALSE(none.names || none.singleMessage || none.pluralMessage || none.messageTitle);

  // The three map keys use an exact name, a name in another case and a number. A null member and
  // an unknown member must both be accepted.
  const json texts = {{"Names", {{"Request", "Ask"}, {"suggestion", "Suggest"}, {"2", "Invite"}}},
                      {"SINGLEMESSAGE", "Send one?"},
                      {"pluralMessage", nullptr},
                      {"unknownMember", {1, 2, 3}}};
  // The column holds JSON as text, so the object is dumped to a string first and parsed again by
  // GetJsonValue.
  const SendTexts read = Field({{"jsonValue", texts.dump()}})->GetJsonValue<SendTexts>();
  // Stops the test here if the map is absent, because the next check dereferences it.
  ASSERT_TRUE(read.names);
  EXPECT_EQ(*read.names,
            (std::map<SendKind, std::string>{
                {SendKind::Request, "Ask"}, {SendKind::Suggestion, "Suggest"}, {SendKind::Invite, "Invite"}}));
  EXPECT_EQ(read.singleMessage, "Send one?");
  EXPECT_EQ(read.pluralMessage, std::nullopt);
  EXPECT_EQ(read.messageTitle, std::nullopt);

  // An exact match wins over one that differs in case; integer map keys; nulls for optional ids.
  const json defaults = {{"ownerroleid", 1},          {"ownerRoleID", 4},
                         {"projectPermissionsId", 7}, {"taskPermissionsID", nullptr},
                         {"docsPermissionsID", 9},    {"featureAdditions", {{"158", "in the project"}}}};
  const Defaults d = Field({{"jsonValue", defaults.dump()}})->GetJsonValue<Defaults>();
  // The dump sorts its keys and puts ownerRoleID before ownerroleid, so a reader that let the last
  // match win would give 1 instead of 4.
  EXPECT_EQ(d.ownerRoleID, 4);
  EXPECT_EQ(d.projectPermissionsID, 7);
  EXPECT_EQ(d.taskPermissionsID, std::nullopt);
  EXPECT_EQ(d.docsPermissionsID, 9);
  EXPECT_EQ(d.featureAdditions, (std::map<std::int64_t, std::string>{{158, "in the project"}}));

  // Maps keyed by membership number, as the text-by-membership label reads them.
  const auto byMembership =
      Field({{"jsonValue", R"({"1":"Free","90":"Bot"})"}})->GetJsonValue<std::map<int, std::string>>();
  EXPECT_EQ(byMembership, (std::map<int, std::string>{{1, "Free"}, {90, "Bot"}}));
}

TEST(FieldRows, JsonValueThatDoesNotFitFailsInTheReader) {
  // In order: text for a number, null for a required number, an array in place of an object, a map
  // key that is no integer, a truncated object, and text that is not JSON. Each must surface as
  // FormatException, so callers have one type to catch.
  for (const char* text : {R"({"ownerRoleID": "four"})", R"({"ownerRoleID": null})", R"([1, 2])",
                           R"({"FeatureAdditions": {"x": "y"}})", R"({"ownerRoleID": 1)", "not json"}) {
    EXPECT_THROW((void)Field({{"jsonValue", text}})->GetJsonValue<Defaults>(), Platform::FormatException) << text;
  }
  // A map key that names no SendKind value is an error; the entry is not skipped.
  EXPECT_THROW((void)Field({{"jsonValue", R"({"names": {"Maybe": "x"}})"}})->GetJsonValue<SendTexts>(),
               Platform::FormatException);
  EXPECT_EQ(CatalogueJson::Parse<SendKind>(R"("invite")"), SendKind::Invite);
  EXPECT_EQ(CatalogueJson::Parse<SendKind>("1"), SendKind::Suggestion);
}

// An unset list is written by the rule of its own column: '{}' where the column must have a value,
// NULL where it may be empty. The first position is DEFAULT although the JSON gave rowID 3.
TEST(FieldRows, TupleWritesEmptyArraysByTheirNullRule) {
  Testing::TagSequence tags({1234567});
  auto field = Field({{"rowID", 3}, {"helpCode", 12}, {"lastUpdated", "2026-03-01T10:00:00Z"}, {"status", 1}});
  // Taken from the row itself, so the expected text uses the same encoding as the tuple.
  const std::string when = Utilities::ToSqlString(field->LastUpdated());
  // featureMasterIDList '{}', the text and number arrays NULL, everything unset NULL.
  EXPECT_EQ(field->ToRowString(), "(DEFAULT," + Text("ConnectionsCount") +
                                      ",'{}',NULL,NULL,NULL,NULL,NULL,12,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                                      "NULL,NULL,NULL," +
                                      when + ",1)");
  // The lists are changed in place through the row, and the next ToRowString must show their
  // contents in place of '{}' and NULL.
  field->FeatureMasterIDList()->Add(1);
  field->TableNameList()->Add(std::string("mrm"));
  EXPECT_NE(field->ToRowString().find(",ARRAY[1],ARRAY[" + Text("mrm") + "],"), std::string::npos);
}

TEST(FeatureRows, EmptyFieldListIsNullAndTheManagerQueryReadsAsWritten) {
  Testing::TagSequence tags({1234567});
  auto feature = FromJson<DbFeatureMaster>(
      {{"name", "Main"}, {"featureCategory", 5}, {"type", "Screen"}, {"helpCode", 2}, {"status", 1}});
  EXPECT_EQ(feature->ToRowString(), "(DEFAULT," + Text("Main") + ",5," + Text("Screen") + ",NULL,NULL,2,NULL," +
                                        Utilities::ToSqlString(feature->LastUpdated()) + ",1)");

  // The | operator joins the two conditions with OR. ToString adds the leading space and the
  // WHERE, and Keys::Screen is written as its number, 5.
  WhereQueryPtr query = WhereQuery::From(DbRow::GetPKeyCondition<DbFeatureMaster>(1)) |
                        Condition::Make(DbFeatureMaster::FeatureCategoryColumn(),
                                        Utilities::ToSqlString(DbFeatureCategories::Keys::Screen), ConditionOp::Equal);
  EXPECT_EQ(ToString(query), " WHERE fm.rowID = 1 OR fm.featureCategory = 5");
}

TEST(CatalogueRows, NewAndReadRowsWriteTheirArrayAndTextRules) {
  Testing::TagSequence tags({1234567});
  // A newly created row has an empty name, not an absent one, so its tuple holds an empty literal
  // where an absent text would give NULL.
  auto tag = DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
  EXPECT_EQ(tag->Name(), std::string());
  EXPECT_EQ(tag->ToRowString(), "(DEFAULT," + Text("") + ",'{}',NULL,NULL,NULL,NULL,NULL,0," +
                                    Utilities::ToSqlString(tag->LastUpdated()) + ",1)");

  auto country = FromJson<DbCountryMaster>({{"iSO2Abbrev", "NO"},
                                            {"iSO3Abbrev", "NOR"},
                                            {"name", "Norway"},
                                            {"currency", 578},
                                            {"phonePrefixCode", "47"},
                                            {"status", 1}});
  EXPECT_EQ(country->ISO3Abbrev(), "NOR");
  // Only the middle of the tuple is searched, so the check does not depend on the columns around
  // it.
  EXPECT_NE(country->ToRowString().find(",578," + Text("47") + ",'{}',"), std::string::npos);

  auto rating = FromJson<DbESRBMaster>({{"rowID", 9}, {"name", "RP"}, {"shortDesc", "Rating Pending"}});
  EXPECT_EQ(rating->Key(), DbESRBMaster::Keys::RP);
  // rfind with position 0 can match only at the start, which makes this a prefix test that leaves
  // out the changing timestamp. Unlike the field row, this one writes its own key, 9.
  EXPECT_EQ(rating->ToRowString().rfind("(9," + Text("RP") + "," + Text("Rating Pending") + ",NULL,NULL,NULL,0,", 0),
            0u);

  auto help = FromJson<DbHelpMaster>({{"rowID", 12}, {"longDesc", "Type {0} here"}, {"relatedHelpCodesList", nullptr}});
  // A null in the JSON still leaves a list object in place, so callers can use it without a null
  // check.
  ASSERT_NE(help->RelatedHelpCodesList(), nullptr);  // wired after reading
  EXPECT_EQ(help->ToRowString().rfind("(DEFAULT,NULL," + Text("Type {0} here") + ",NULL,", 0), 0u);
}

TEST(CatalogueFormat, FillsPlaceholdersAndKeepsEverythingElseAsWritten) {
  struct Case {
    const char* format;
    std::string expected;
  };
  // Argument 0 is the number 12 and argument 1 the text Ana. A placeholder is replaced only if its
  // index exists and its form suits the argument; otherwise its characters stay as written, with
  // no exception. Doubled braces become single ones. In {0:{1}} the inner placeholder is filled
  // while the outer part remains text, giving {0:Ana}. The 20-digit index exceeds 64 bits and must
  // be kept as text, not wrapped around to a valid index.
  const std::vector<Case> cases = {
      {"{0} connections", "12 connections"},
      {"{1}, {0}", "Ana, 12"},
      {"{0:000}", "012"},
      {"{{0}} is {0}", "{0} is 12"},
      {"}}{{", "}{"},
      {"{2}", "{2}"},  // no third argument
      {"{99999999999999999999}", "{99999999999999999999}"},
      {"{", "{"},
      {"}", "}"},
      {"a { b } c", "a { b } c"},
      {"{0", "{0"},
      {"{0:", "{0:"},
      {"{0:{1}}", "{0:Ana}"},  // no nested forms: the outer brace is text
      {"{ 0}", "{ 0}"},
      {"{-1}", "{-1}"},
      {"{0:N0x}", "{0:N0x}"},                // a form that does not fit the argument
      {"{1:d}", "{1:d}"},                    // a date form on a text
      {"{0:>999999999}", "{0:>999999999}"},  // too wide
      {"{0:>4}|", "  12|"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CatalogueFormat(c.format, 12, std::string("Ana")), c.expected) << c.format;

  EXPECT_EQ(CatalogueFormat("{0}"), "{0}");  // no arguments at all
  const auto date = Platform::DateTime(2026, 12, 25, 15, 4, 5);
  // The form d writes a date as month/day/year and drops the time of day.
  EXPECT_EQ(CatalogueFormat("On {0:d}", date), "On 12/25/2026");
  // A text that ends inside a placeholder reads nothing beyond it.
  const std::string owned = "{0}{1}";
  // The view covers {0}{1 and the missing brace lies in memory just after it. Reading one
  // character too far would fill the second placeholder and give xy.
  EXPECT_EQ(CatalogueFormat(std::string_view(owned).substr(0, 5), "x", "y"), "x{1");
}

}  // namespace
}  // namespace Kelvora::Client::Tables
