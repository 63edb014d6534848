// Lookup tables: the key enumerations, the tuples of rows that carry their key, and the time zones.
#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureCategories.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPhoneEmailTypes.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbStateMaster.h"
#include "Kelvora.Client/Tables/DbStatusMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/EnumNames.h"
#include "TableOpsTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;
using Platform::TimeSpan;

using Members = std::vector<std::pair<std::string, std::int64_t>>;

// The members of E as (name, value) in declaration order.
template <typename E>
Members MembersOf() {
  // Widening each value to std::int64_t lets enumerations with 16-bit and 32-bit underlying types
  // share one table type.
  Members members;
  for (E value : Platform::EnumValues<E>())
    members.emplace_back(Platform::ToString(value), static_cast<std::int64_t>(value));
  return members;
}

// The nested name has to be the same type as DbStatusMasterKeys, not a copy with equal members, so
// that values pass between the two without a cast.
static_assert(std::is_same_v<DbStatusMaster::Keys, DbStatusMasterKeys>);
// The storage width is fixed at compile time: 16 bits for statuses and 32 bits for the
// enumerations below. A changed width stops the build instead of failing a test.
static_assert(std::is_same_v<std::underlying_type_t<DbStatusMaster::Keys>, std::int16_t>);
static_assert(std::is_same_v<std::underlying_type_t<DbFeatureCategories::Keys>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<DbMembershipTypes::Keys>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<DbESRBMaster::Keys>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<DbSphereCategories::Keys>, std::int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<DbRelationReputationCategories::Keys>, std::int32_t>);

// Whole lists of names and values are compared, so a member that is added, removed, renamed,
// renumbered or moved fails its case. The values are not positions and have gaps: statuses go from
// 4 to 6, and content ratings from 6 to 9.
TEST(LookupTableKeys, EveryEnumerationHasItsMembersAndValues) {
  struct Case {
    const char* name;
    Members actual;
    Members expected;
  };
  const std::vector<Case> cases = {
      {"statuses",
       MembersOf<DbStatusMaster::Keys>(),
       {{"Canceled", -60},
        {"NotInterested", -10},
        {"AcceptedOtherCanceled", -6},
        {"Accepted", -5},
        {"DeclinedApproval", -3},
        {"Declined", -2},
        {"Inactive", -1},
        {"Active", 1},
        {"Pending", 2},
        {"Sent", 3},
        {"NeedsApproval", 4},
        {"AcceptedWaiting", 6},
        {"Invited", 50},
        {"InProgress", 60},
        {"Logged", 65},
        {"Completed", 70},
        {"Closed", 80}}},
      {"feature categories",
       MembersOf<DbFeatureCategories::Keys>(),
       {{"KelvoraOverall", 1},
        {"KelvoraWebsite", 2},
        {"Feature", 3},
        {"Engine", 4},
        {"Screen", 5},
        {"AdministrativeTool", 6},
        {"Table", 7}}},
      {"membership types",
       MembersOf<DbMembershipTypes::Keys>(),
       {{"FreeMember", 1},
        {"SilverMember", 2},
        {"GoldMember", 3},
        {"Group", 10},
        {"NotForProfit", 20},
        {"Business", 21},
        {"GovernmentAgency", 22},
        {"SuperSphere", 23},
        {"KelvoraBot", 90},
        {"KelvoraAdminLevel0", 99},
        {"KelvoraAdminLevel1", 100},
        {"KelvoraAdminLevel2", 101},
        {"KelvoraAdminLevel3", 102},
        {"KelvoraAdminLevel99", 999}}},
      {"content ratings",
       MembersOf<DbESRBMaster::Keys>(),
       {{"NR", 0}, {"EC", 1}, {"E", 2}, {"E10", 3}, {"T", 4}, {"M", 5}, {"AO", 6}, {"RP", 9}}},
      {"sphere categories",
       MembersOf<DbSphereCategories::Keys>(),
       {{"Primary", 1}, {"Static", 2}, {"Standard", 3}, {"Specialty", 4}, {"Dynamic", 5}}},
  };
  // EXPECT_EQ lets the remaining enumerations be compared after one has failed, and the case name
  // tells which one it was.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

  // NotSelected has the value -1 but is not among the enumerated members, which is why the
  // expected list above does not hold it.
  EXPECT_EQ(static_cast<std::int32_t>(DbMembershipTypes::NotSelected), -1);
  // NotSelected has to stay below each real key, so that it neither equals one nor falls between
  // them in a comparison.
  for (auto key : Platform::EnumValues<DbMembershipTypes::Keys>()) EXPECT_LT(DbMembershipTypes::NotSelected, key);
  // A value without a member name is turned into its number as text.
  EXPECT_EQ(Platform::ToString(DbMembershipTypes::NotSelected), "-1");  // not a member
  // In SQL an enumeration value is written as its number, not as its name.
  EXPECT_EQ(Utilities::ToSqlString(DbFeatureCategories::Keys::Screen), "5");
}

// The categories are numbered from 1 in alphabetical order, ignoring case, which puts None before
// NonProfitOrganizations. A name inserted in its alphabetical place would therefore shift the
// number of each name after it.
TEST(LookupTableKeys, RelationshipCategoriesAreNumberedInAlphabeticalOrder) {
  const std::vector<std::string> names = {"Academic",       "Advertising",
                                          "Artistic",       "ArtsAndCulture",
                                          "AudioAndVideo",  "Aviation",
                                          "Biology",        "Books",
                                          "Business",       "Campaigns",
                                          "City",           "Comments",
                                          "Communication",  "Community",
                                          "Computer",       "Contest",
                                          "Counseling",     "County",
                                          "Economy",        "Education",
                                          "Engineering",    "Environment",
                                          "Event",          "Everyone",
                                          "Family",         "Film",
                                          "Food",           "FundingAndFinancing",
                                          "Governance",     "Government",
                                          "Group",          "HealthAndWellbeing",
                                          "Healthcare",     "HelpingOthers",
                                          "Hobby",          "Housing",
                                          "Interests",      "JobsAndWork",
                                          "Legal",          "Lodging",
                                          "Management",     "MarineAndOcean",
                                          "Marketing",      "Mathematic",
                                          "Medicine",       "Member",
                                          "Military",       "Movie",
                                          "Music",          "Nation",
                                          "Needs",          "NewsItems",
                                          "None",           "NonProfitOrganizations",
                                          "Occupation",     "Offers",
                                          "Organization",   "Personal",
                                          "Photos",         "Politics",
                                          "Production",     "Projects",
                                          "Radio",          "Ratings",
                                          "ReferenceTable", "Region",
                                          "Relationship",   "Religion",
                                          "Sales",          "Science",
                                          "Social",         "Space",
                                          "Sphere",         "Sports",
                                          "Staff",          "State",
                                          "Stories",        "Technology",
                                          "Television",     "Territory",
                                          "Theatre",        "Training",
                                          "Transportation"};
  Members expected;
  // The value is the list index plus one: Academic at index 0 gets 1, and Business at index 8 gets
  // 9.
  for (std::size_t i = 0; i < names.size(); ++i) expected.emplace_back(names[i], static_cast<std::int64_t>(i + 1));
  // The count guards the hand-written list above, since the expected values are derived from it.
  ASSERT_EQ(names.size(), 83u);
  EXPECT_EQ(MembersOf<DbRelationReputationCategories::Keys>(), expected);

  using K = DbRelationReputationCategories::Keys;
  // These numbers are written out and do not come from the list. If the list and the enumeration
  // were changed together, the comparison above would still pass and these lines would fail.
  EXPECT_EQ(static_cast<int>(K::Business), 9);
  EXPECT_EQ(static_cast<int>(K::Community), 14);
  EXPECT_EQ(static_cast<int>(K::Everyone), 24);
  EXPECT_EQ(static_cast<int>(K::Group), 31);
  EXPECT_EQ(static_cast<int>(K::None), 53);  // not 0
  EXPECT_EQ(static_cast<int>(K::Personal), 58);
}

// Lookup rows carry their own key, so their tuples begin with that number where other new rows
// write DEFAULT. The test also fixes what missing values become: NULL for texts and lists, but 0
// for fees and limits.
TEST(LookupTableRows, KeyedRowsWriteTheirKeyAndNullRules) {
  // With one fixed tag the quoted texts in the tuples can be predicted.
  Testing::TagSequence tags({1234567});
  const std::string when = "2026-03-01T10:00:00Z";
  // The row's time is expected to pass through local time, so the literal is built the same way
  // here. No offset of the machine's time zone is written into the test.
  const std::string whenSql = Utilities::ToSqlString(Platform::DateTime::Parse(when).ToLocalTime());

  auto accepted = FromJson<DbStatusMaster>({{"rowID", -5}, {"name", "Accepted"}, {"lastUpdated", when}, {"status", 1}});
  // Two columns missing from the JSON become NULL in their places, and the status closes the
  // tuple.
  EXPECT_EQ(accepted->ToRowString(), "(-5," + Text("Accepted") + ",NULL,NULL," + whenSql + ",1)");
  EXPECT_EQ(accepted->RowID(), -5);
  auto canceled = FromJson<DbStatusMaster>({{"rowID", -60}, {"status", -1}});
  // Status keys may be negative, so neither the conversion to the 64-bit key nor the tuple may
  // lose the sign.
  EXPECT_EQ(canceled->PKey(), std::int64_t{-60});  // sign kept
  // IsActive follows the row's status column, here -1, and not the meaning of the status that the
  // row describes.
  EXPECT_FALSE(canceled->IsActive());
  // The name does not decide: Accepted is -5 and does not count as active, while Sent is 3 and
  // does.
  EXPECT_FALSE(IsActiveStatus(DbStatusMaster::Keys::Accepted));
  EXPECT_TRUE(IsActiveStatus(DbStatusMaster::Keys::Sent));

  auto state = FromJson<DbStateMaster>({{"rowID", 12},
                                        {"stateCode", "OR"},
                                        {"name", "Oregon"},
                                        {"uRL", ""},
                                        {"country", 1},
                                        {"lastUpdated", when},
                                        {"status", 1}});
  // An empty uRL is written as NULL, just as a missing one would be.
  EXPECT_EQ(state->ToRowString(), "(12," + Text("OR") + "," + Text("Oregon") + ",NULL,1," + whenSql + ",1)");

  auto kind = FromJson<DbPhoneEmailTypes>({{"rowID", 3}, {"name", "Work"}, {"lastUpdated", when}, {"status", 1}});
  EXPECT_EQ(kind->ToRowString(), "(3," + Text("Work") + "," + whenSql + ",1)");

  auto bot = FromJson<DbMembershipTypes>({{"rowID", 90},
                                          {"name", "Bot"},
                                          {"isOrg", true},
                                          {"monthlyFee", 9.5},
                                          {"yearlyFee", 100},
                                          {"rolesActiveMax", 3},
                                          {"photoGBMax", 2},
                                          {"lastUpdated", when},
                                          {"status", 1}});
  // The key number 90 read from the JSON is given back as the matching enumeration member.
  EXPECT_EQ(bot->Key(), DbMembershipTypes::Keys::KelvoraBot);
  // Limits absent from the JSON are written as 0, between rolesActiveMax 3 and photoGBMax 2. The
  // fees appear in their shortest form, 9.5 and 100, without padding zeros.
  EXPECT_EQ(bot->ToRowString(),
            "(90," + Text("Bot") + ",NULL,NULL,True,9.5,100,3,0,0,0,0,0,0,0,0,0,0,0,0,2," + whenSql + ",1)");
  auto free = FromJson<DbMembershipTypes>({{"rowID", 1}, {"isOrg", false}});
  // Both fees are missing here and are written as 0 right after the isOrg flag.
  EXPECT_NE(free->ToRowString().find(",False,0,0,"), std::string::npos);

  auto category = FromJson<DbRelationReputationCategories>(
      {{"rowID", 58}, {"name", "Personal"}, {"lastUpdated", when}, {"status", 1}});
  // The sphere list is still empty and is written as NULL, not as an empty array.
  EXPECT_EQ(category->ToRowString(), "(58," + Text("Personal") + ",NULL,NULL,NULL," + whenSql + ",1)");
  category->SphereList()->Add(7);
  category->SphereList()->Add(9);
  // The same place now holds the array, with its elements in the order they were added; the other
  // values stay unchanged.
  EXPECT_EQ(category->ToRowString(), "(58," + Text("Personal") + ",NULL,NULL,ARRAY[7,9]," + whenSql + ",1)");

  auto specialty = FromJson<DbSphereCategories>({{"rowID", 4}, {"name", "Specialty"}, {"description", "d"}});
  EXPECT_EQ(static_cast<DbSphereCategories::Keys>(specialty->RowID()), DbSphereCategories::Keys::Specialty);
  // A search with rfind at position 0 can match only at the start, so this checks the tuple's
  // beginning and leaves the later columns open.
  EXPECT_EQ(specialty->ToRowString().rfind("(4," + Text("Specialty") + "," + Text("d") + ",", 0), 0u);

  auto screen = FromJson<DbFeatureCategories>({{"rowID", 5}, {"name", "Screen"}});
  EXPECT_EQ(static_cast<DbFeatureCategories::Keys>(screen->RowID()), DbFeatureCategories::Keys::Screen);
  // A missing text after the name is NULL, in contrast to the filled description of the row above.
  EXPECT_EQ(screen->ToRowString().rfind("(5," + Text("Screen") + ",NULL,", 0), 0u);
}

// Both rows hold the same two offsets and differ only in dSTActive. The offset therefore comes
// from the stored flag and is not worked out from today's date.
TEST(TimeZoneRows, CurrentOffsetFollowsTheDaylightSavingFlag) {
  const json zone = {
      {"rowID", 7}, {"iSOName", "America/New_York"}, {"uTCOffset", "-05:00:00"}, {"dSTOffset", "-04:00:00"}};
  // Each copy starts from the shared zone, so the flag is the only difference between them.
  json summerZone = zone, winterZone = zone;
  summerZone["dSTActive"] = true;
  winterZone["dSTActive"] = false;
  auto summer = FromJson<DbTimeZoneMaster>(summerZone);
  auto winter = FromJson<DbTimeZoneMaster>(winterZone);
  EXPECT_EQ(summer->CurrentOffset(), TimeSpan::FromHours(-4));
  EXPECT_EQ(winter->CurrentOffset(), TimeSpan::FromHours(-5));
}

// The abbreviation wins only if it has text; a missing one and an empty one both fall back to the
// ISO name.
TEST(TimeZoneRows, AbbrOrNameFallsBackToTheIsoName) {
  struct Case {
    json abbreviation;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{nullptr, "America/New_York"}, {"", "America/New_York"}, {"EST", "EST"}}) {
    json zone = {{"rowID", 7}, {"iSOName", "America/New_York"}};
    // For the null case the key is left out of the JSON altogether, so the row is read without an
    // abbreviation.
    if (!c.abbreviation.is_null()) zone["abbreviation"] = c.abbreviation;
    EXPECT_EQ(FromJson<DbTimeZoneMaster>(zone)->AbbrOrName(), c.expected) << c.abbreviation.dump();
  }
  auto noName = FromJson<DbTimeZoneMaster>({{"rowID", 7}});
  // With neither text present the result is missing, not an empty string.
  EXPECT_EQ(noName->AbbrOrName(), std::nullopt);
}

TEST(TimeZoneRows, MadeRowWritesEmptyNameNullTextsAndOffsetInMinutes) {
  Testing::TagSequence tags({1234567});
  // Taken before the row is made, so the row's LastUpdated cannot lie earlier. The check needs no
  // exact time.
  const auto before = Platform::DateTime::Now();
  auto zone = DbTimeZoneMaster::Create(0, DbStatusMasterKeys::Active);
  EXPECT_EQ(zone->RowID(), 0);
  EXPECT_EQ(zone->Status(), DbStatusMasterKeys::Active);
  // The name of a made row is an empty string and not a missing value, which is why the tuple
  // below writes Text("") for it and NULL for the two texts after it.
  EXPECT_EQ(zone->ISOName(), std::string());
  EXPECT_GE(zone->LastUpdated().Ticks(), before.Ticks());

  // Events are switched on before the setters run, so that the recorder can see their changes.
  zone->SetFireEvents(true);
  Recorder recorder(*zone);
  // A made row already has a zero offset, so this call raises nothing. Of the three calls only the
  // second changes the value, which leaves one recorded change.
  zone->SetUTCOffset(TimeSpan::Zero());  // unchanged
  zone->SetUTCOffset(TimeSpan::FromHours(-5));
  zone->SetUTCOffset(TimeSpan::FromHours(-5));
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].column, "tzm.uTCOffset");
  EXPECT_EQ(recorder.changes[0].type, ChangedEventType::TimeSpan);
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(TimeSpan::FromHours(-5)));

  // Offsets are written as whole minutes: -5 hours become -5 * 60 = -300, so 'PT-300M', and the
  // untouched daylight saving offset is 'PT0M'. The key 0 is written as 0 and not as DEFAULT.
  EXPECT_EQ(zone->ToRowString(), "(0," + Text("") + ",NULL,NULL,False,'PT-300M','PT0M'," +
                                     Utilities::ToSqlString(zone->LastUpdated()) + ",1)");
  // The fallback reaches the ISO name, which is empty here, so the result is an empty string. The
  // row without any name above gave a missing value instead.
  EXPECT_EQ(zone->AbbrOrName(), std::string());
}

}  // namespace
}  // namespace Kelvora::Client::Tables
