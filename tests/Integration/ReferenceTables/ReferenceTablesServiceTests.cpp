// The lookup, catalogue and reference tables against the test service: one row of every table
// inserted with the client and read back, and the service's preloaded lookup rows read through
// the key enumerations.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbCountryMaster.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureCategories.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbHelpMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPhoneEmailTypes.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbStateMaster.h"
#include "Kelvora.Client/Tables/DbStatusMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/EnumNames.h"
#include "tests/Integration/ServiceTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace ServiceTesting;

// Registers the service environment from a static initialiser, before main runs, then checks that
// table rows survive the trip to the service. Two tests send JSON columns through ExpectRoundTrip,
// which inserts with the fixture's client and reads with another; two build rows in code and look
// at the defaults that come back. The last one inserts nothing and compares whole preloaded tables
// with their key enumerations, so it relies on the reset that the base fixture does before each
// test.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The inherited SetUp resets the service, so rows inserted under fixed keys, such as status 5 or
// state 41, do not meet leftovers from an earlier test. The client is new for each test as well.
class ReferenceTablesService : public ServiceTest {
 protected:
  KelvoraClient client_{DevService::Testing::DevServiceEnvironment::Instance().BaseUrl()};
};

TEST_F(ReferenceTablesService, LookupRowsRoundTrip) {
  // The rows of this test bring their own rowID, and ExpectRoundTrip reads them back by PKey. A
  // further row of the same table needs a different key, as the two DbRelationReputationCategories
  // rows below do with 58 and 9.
  ExpectRoundTrip<DbStatusMaster>(
      client_,
      {{"rowID", 5}, {"name", "Held"}, {"description", "a test status"}, {"featureMasterID", 3}, {"status", 1}});
  // JSON column names lower just the first letter of the C++ name, so URL becomes uRL, and
  // UTCOffset further down becomes uTCOffset. New columns have to follow that spelling.
  ExpectRoundTrip<DbStateMaster>(client_, {{"rowID", 41},
                                           {"stateCode", "OR"},
                                           {"name", "Oregon"},
                                           {"uRL", "https://oregon.example"},
                                           {"country", 1},
                                           {"status", 1}});
  ExpectRoundTrip<DbPhoneEmailTypes>(client_, {{"rowID", 3}, {"name", "Work"}, {"status", 1}});
  // The limits run from 3 to 16 without a repeat, so a value that lands in a neighbouring column
  // changes the comparison. The fees 9.5 and 100.25 are exact in binary and can be compared
  // without a tolerance.
  ExpectRoundTrip<DbMembershipTypes>(client_, {{"rowID", 90},
                                               {"name", "Bot"},
                                               {"description", "for tests"},
                                               {"requirements", nullptr},
                                               {"isOrg", true},
                                               {"monthlyFee", 9.5},
                                               {"yearlyFee", 100.25},
                                               {"rolesActiveMax", 3},
                                               {"requestedSentMax", 4},
                                               {"suggestedSentMax", 5},
                                               {"offersActiveMax", 6},
                                               {"needsActiveMax", 7},
                                               {"regionsActiveMax", 8},
                                               {"projectsActiveMax", 9},
                                               {"groupsActiveMax", 10},
                                               {"eventsActiveMax", 11},
                                               {"campaignsActiveMax", 12},
                                               {"storiesPostedMax", 13},
                                               {"ratingsPostedMax", 14},
                                               {"contestsActiveMax", 15},
                                               {"photoGBMax", 16},
                                               {"status", 1}});
  // This row has a null occupationID and a filled sphereList. The next one turns that round, with
  // occupationID 12 and an empty list, and leaves description out altogether instead of sending
  // null.
  ExpectRoundTrip<DbRelationReputationCategories>(client_, {{"rowID", 58},
                                                            {"name", "Personal"},
                                                            {"description", nullptr},
                                                            {"occupationID", nullptr},
                                                            {"sphereList", {4, 5}},
                                                            {"status", 1}});
  ExpectRoundTrip<DbRelationReputationCategories>(
      client_,
      {{"rowID", 9}, {"name", "Business"}, {"occupationID", 12}, {"sphereList", json::array()}, {"status", 1}});
  ExpectRoundTrip<DbSphereCategories>(client_,
                                      {{"rowID", 4}, {"name", "Specialty"}, {"description", "d"}, {"status", 1}});
  ExpectRoundTrip<DbFeatureCategories>(client_,
                                       {{"rowID", 8}, {"name", "Extra"}, {"description", nullptr}, {"status", 1}});
  ExpectRoundTrip<DbESRBMaster>(client_, {{"rowID", 7},
                                          {"name", "X"},
                                          {"shortDesc", "Test rating"},
                                          {"longDesc", nullptr},
                                          {"smallIcon", 11},
                                          {"largeIcon", nullptr},
                                          {"youngestAge", 21},
                                          {"status", 1}});
  // Offsets travel as signed text in hours, minutes and seconds. Both are negative here and one
  // hour apart, so a lost sign or swapped columns would show; the next test covers a positive
  // offset that is not a whole hour.
  ExpectRoundTrip<DbTimeZoneMaster>(client_, {{"rowID", 7},
                                              {"iSOName", "America/New_York"},
                                              {"abbreviation", "EST"},
                                              {"notes", nullptr},
                                              {"dSTActive", true},
                                              {"uTCOffset", "-05:00:00"},
                                              {"dSTOffset", "-04:00:00"},
                                              {"status", 1}});
}

TEST_F(ReferenceTablesService, MadeTimeZoneRowIsAcceptedAsWritten) {
  // Built with a key and a status, then given an offset alone, so the insert depends on the
  // defaults of the remaining columns. 330 minutes is 5:30, which a conversion to whole hours
  // would cut to 5:00.
  auto zone = DbTimeZoneMaster::Create(12, DbStatusMasterKeys::Active);
  zone->SetUTCOffset(Platform::TimeSpan::FromMinutes(330));
  Wait(client_.Insert(zone));
  auto read = Wait(client_.GetRow<DbTimeZoneMaster>(12, false));
  EXPECT_EQ(read->UTCOffset(), Platform::TimeSpan::FromMinutes(330));
  // Two text columns left unset come back differently: ISOName as empty text, Abbreviation as no
  // value. Code that reads a zone has to expect both forms.
  EXPECT_EQ(read->ISOName(), std::string());
  EXPECT_EQ(read->Abbreviation(), std::nullopt);
  // Neither dSTActive nor dSTOffset was set, and the current offset then equals the plain UTC
  // offset.
  EXPECT_EQ(read->CurrentOffset(), Platform::TimeSpan::FromMinutes(330));
}

TEST_F(ReferenceTablesService, CatalogueRowsRoundTrip) {
  // No row of this test names a rowID, so ExpectRoundTrip asks for PKey after the insert. The
  // texts hold a placeholder, a lone brace, $$ and an apostrophe, any of which would be damaged by
  // formatting or careless quoting. value2 is the word None and must stay text beside the real
  // null in value2Name. jsonValue is JSON kept as a string, so its inner quotes are escaped once
  // more inside the request body.
  ExpectRoundTrip<DbFieldMaster>(client_, {{"name", "ConnectionsCount"},
                                           {"featureMasterIDList", {1, 4}},
                                           {"tableNameList", {"mrm", "mc"}},
                                           {"shortDesc", "Count"},
                                           {"longDesc", nullptr},
                                           {"isOrgOnly", false},
                                           {"membershipTypeList", {1, 90}},
                                           {"helpCode", 12},
                                           {"dataType", "int"},
                                           {"minCharacters", 1},
                                           {"maxCharacters", 140},
                                           {"dataMask", nullptr},
                                           {"value1Name", "format"},
                                           {"value1", "{0} connections $$ {"},
                                           {"value2Name", nullptr},
                                           {"value2", "None"},
                                           {"otherValueNameList", {"a"}},
                                           {"otherValueList", {"O'Brien"}},
                                           {"jsonValue", R"({"Names":{"request":"Ask"},"SINGLEMESSAGE":null})"},
                                           {"status", 1}});
  // Four columns are given and the rest left out, not sent as null, so whatever defaults the row
  // fills in are part of the comparison too.
  ExpectRoundTrip<DbFieldMaster>(
      client_, {{"name", "Bare"}, {"featureMasterIDList", json::array()}, {"helpCode", 1}, {"status", 1}});
  // Here the closing brace comes before the opening one, an order that a parser looking for {n}
  // pairs would stumble over.
  ExpectRoundTrip<DbHelpMaster>(
      client_,
      {{"shortDesc", "Help"}, {"longDesc", "Type {0} here }{"}, {"relatedHelpCodesList", {2, 3}}, {"status", 1}});
  ExpectRoundTrip<DbFeatureMaster>(client_, {{"name", "Main"},
                                             {"featureCategory", 5},
                                             {"type", "Screen"},
                                             {"shortDesc", nullptr},
                                             {"longDesc", "The main screen"},
                                             {"helpCode", 2},
                                             {"fieldIDList", {7, 8}},
                                             {"status", 1}});
  // A null interestList next to a one-element sphereList, and a null featureID next to a filled
  // featureMasterID, put an absent and a present value of similar columns in one row.
  ExpectRoundTrip<DbHashtagMaster>(client_, {{"name", "#gardening"},
                                             {"sphereList", {1}},
                                             {"interestList", nullptr},
                                             {"shortDesc", "Plants"},
                                             {"featureMasterID", 182},
                                             {"featureID", nullptr},
                                             {"eSRBRating", 2},
                                             {"status", 1}});
  // phonePrefixCode is text although it looks like a number, while currency is a number. The JSON
  // comparison tells "47" from 47, so a change of type on either side fails.
  ExpectRoundTrip<DbCountryMaster>(client_, {{"iSO2Abbrev", "NO"},
                                             {"iSO3Abbrev", "NOR"},
                                             {"name", "Norway"},
                                             {"description", nullptr},
                                             {"continent", "Europe"},
                                             {"topLevelDomain", ".no"},
                                             {"uRL", nullptr},
                                             {"currency", 578},
                                             {"phonePrefixCode", "47"},
                                             {"languageList", {"nb", "nn"}},
                                             {"status", 1}});
  // eSRBRating is 0, which has to stay apart from the nulls around it. The weights 0.5 and 0.25
  // are exact in binary; a value such as 0.1 could differ after passing through a narrower
  // floating type.
  ExpectRoundTrip<DbSphereMaster>(client_, {{"sphereCategory", 1},
                                            {"name", "Gardening"},
                                            {"shortDesc", "Plants"},
                                            {"longDesc", nullptr},
                                            {"hashtag", 5},
                                            {"uRL", nullptr},
                                            {"eSRBRating", 0},
                                            {"nAICSList", {111}},
                                            {"parentSphereList", json::array()},
                                            {"childSphereList", {2, 3}},
                                            {"childSphereWeightList", {0.5, 0.25}},
                                            {"interestList", nullptr},
                                            {"interestWeightList", nullptr},
                                            {"color", "#33aa33"},
                                            {"source", nullptr},
                                            {"status", 1}});
}

TEST_F(ReferenceTablesService, NewRowsWithDefaultsAreAcceptedAndReadBack) {
  auto tag = DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
  tag->SetName("#new");
  Wait(client_.Insert(tag));
  // Nothing at all is set on this row, so the insert shows that the values from Create are enough
  // for the service to accept it. The tag above differs by its name alone.
  auto sphere = DbRow::Create<DbSphereMaster>(DbStatusMasterKeys::Active);
  Wait(client_.Insert(sphere));

  // The keys are read after the inserts, as Create was given a status and no key.
  auto readTag = Wait(client_.GetRow<DbHashtagMaster>(tag->RowID(), false));
  EXPECT_EQ(readTag->Name(), "#new");
  // A list that was not touched reads back as an empty list that can be asked for a snapshot.
  EXPECT_TRUE(readTag->SphereList()->Snapshot().empty());
  auto readSphere = Wait(client_.GetRow<DbSphereMaster>(sphere->RowID(), false));
  // The defaults differ by column: the two texts come back empty, while the hashtag reference
  // comes back as no value and not as 0.
  EXPECT_EQ(readSphere->Name(), std::string());
  EXPECT_EQ(readSphere->ShortDesc(), std::string());
  EXPECT_EQ(readSphere->Hashtag(), std::nullopt);
}

TEST_F(ReferenceTablesService, PreloadedLookupRowsMatchTheKeyEnumerations) {
  // Turns rows into key and name pairs. They are sorted because the comparison should not depend
  // on the order in which the search returns them, and a missing name becomes empty text, which
  // then differs from the enumeration's name.
  const auto names = [](const auto& rows) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (const auto& row : rows) out.emplace_back(row->PKey(), row->Name().value_or(""));
    std::sort(out.begin(), out.end());
    return out;
  };
  // The argument serves just to deduce the enumeration type; its value is ignored, so Keys{} works
  // even where zero is not a member. The values are widened to 64 bits to give the same pair type
  // as PKey, and sorted the same way as the rows.
  const auto members = []<typename E>(E) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (E value : Platform::EnumValues<E>())
      out.emplace_back(static_cast<std::int64_t>(value), Platform::ToString(value));
    std::sort(out.begin(), out.end());
    return out;
  };
  // A null query selects the whole table. The comparison works in both directions: a row without
  // an enumeration member fails, as does a member without a row, and the row's name must match the
  // member's name letter for letter.
  EXPECT_EQ(names(Wait(client_.SearchRows<DbStatusMaster>(nullptr, false))), members(DbStatusMaster::Keys{}));
  EXPECT_EQ(names(Wait(client_.SearchRows<DbFeatureCategories>(nullptr, false))), members(DbFeatureCategories::Keys{}));
  EXPECT_EQ(names(Wait(client_.SearchRows<DbESRBMaster>(nullptr, false))), members(DbESRBMaster::Keys{}));
}

}  // namespace
}  // namespace Kelvora::Client::Tables
