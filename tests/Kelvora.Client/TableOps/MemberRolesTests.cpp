// Member roles: the member-role id arithmetic, the 96-value tuple of a new role, and the
// change events of its columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "TableOpsTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;

// The values of a tuple "(a,b,...)" whose values hold no commas.
std::vector<std::string> TupleValues(const std::string& tuple) {
  std::vector<std::string> values;
  EXPECT_TRUE(tuple.size() >= 2 && tuple.front() == '(' && tuple.back() == ')') << tuple;
  std::size_t start = 1;
  while (start <= tuple.size() - 1) {
    auto end = tuple.find(',', start);
    if (end == std::string::npos) end = tuple.size() - 1;
    values.push_back(tuple.substr(start, end - start));
    start = end + 1;
  }
  return values;
}

TEST(MemberRoleIds, CreateSplitAndTheirParts) {
  struct Case {
    std::int64_t member;
    std::int32_t role;
    std::int64_t id;
    std::int64_t splitMember;
    std::int32_t splitIndex;
  };
  const std::vector<Case> cases = {
      {42, 3, 4203, 42, 3},
      {42, 99, 4299, 42, 99},
      {43, 0, 4300, 43, 0},    // the next member's first role
      {-2, 0, -200, -2, 0},    // a temporary member's role
      {-2, 3, -197, -1, -97},  // truncating division: only index 0 splits back for a negative member
      {-1, 0, DbMemberRoleMaster::None, -1, 0},
      {0, 0, 0, 0, 0},
      {0, -5, -5, 0, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(DbMemberRoleMaster::CreateID(c.member, c.role), c.id);
    EXPECT_EQ(DbMemberRoleMaster::GetMember(c.id), c.splitMember);
    EXPECT_EQ(DbMemberRoleMaster::GetRoleIndex(c.id), c.splitIndex);
    std::int32_t index = 12345;
    EXPECT_EQ(DbMemberRoleMaster::SplitID(c.id, index), c.splitMember);
    EXPECT_EQ(index, c.splitIndex);
  }
  EXPECT_EQ(DbMemberRoleMaster::None, -100);
  EXPECT_EQ(DbMemberRoleMaster::CreateID(DbMemberData::None, 0), DbMemberRoleMaster::None);

  // Any 64-bit value splits; the extremes neither trap nor overflow.
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  std::int32_t index = 0;
  EXPECT_EQ(DbMemberRoleMaster::SplitID(kMin, index), kMin / 100);
  EXPECT_EQ(index, -8);
  EXPECT_EQ(DbMemberRoleMaster::SplitID(kMax, index), kMax / 100);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(DbMemberRoleMaster::CreateID(kMax / 100, 7), kMax);
}

TEST(MemberRoleIds, InstanceFormsUseTheRowsKey) {
  auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  role->SetMemberRoleID(DbMemberRoleMaster::CreateID(42, 7));
  EXPECT_EQ(role->GetMember(), 42);
  EXPECT_EQ(role->GetRoleIndex(), 7);
  role->SetMemberRoleID(DbMemberRoleMaster::None);
  EXPECT_EQ(role->GetMember(), DbMemberData::None);
  EXPECT_EQ(role->GetRoleIndex(), 0);
}

TEST(MemberRoleRows, TupleOfANewRoleHolds96ValuesInServerOrder) {
  Testing::TagSequence tags({1234567});
  auto role = DbRow::Create<DbMemberRoleMaster>(DbStatusMasterKeys::Active);
  role->SetMemberRoleID(4200);
  role->SetMemberSpheresPID(77);
  role->SetMemRequestedConnectionOutCount(2);
  const auto values = TupleValues(role->ToRowString());
  ASSERT_EQ(values.size(), 96u) << role->ToRowString();

  std::vector<std::string> expected = {"4200",    "0",    Text(""), "0",    Text(""), "NULL",   "0",
                                       "created", "0",    "NULL",   "0",    "NULL",   Text(""), Text(""),
                                       "NULL",    "NULL", "NULL",   "NULL", "False",  "NULL",   "0"};
  // Columns 21 to 92: counters (0) and permission sets (NULL), in the table's irregular order.
  for (int i = 21; i <= 92; ++i) {
    const bool pid = (i >= 57 && i <= 62) ? (i == 57 || i == 61 || i == 62) : i % 2 == 0;
    expected.push_back(pid ? "NULL" : "0");
  }
  expected[74] = "77";  // memberSpheresPID
  expected[85] = "2";   // memRequestedConnectionOutCount
  expected.push_back(Utilities::ToSqlString(role->LastUpdated()));
  expected.push_back("0");  // permissionsID
  expected.push_back("1");  // status
  ASSERT_EQ(expected.size(), 96u);
  EXPECT_TRUE(std::regex_match(values[7], std::regex("'\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d'"))) << values[7];
  expected[7] = values[7];
  EXPECT_EQ(values, expected);
}

TEST(MemberRoleRows, ColumnEventsFollowTheSetterRule) {
  auto role = Live(FromJson<DbMemberRoleMaster>(json{{"memberRoleID", 4200}, {"status", 1}}));
  Recorder recorder(*role);
  role->SetMemberPhotoID(9001);
  role->SetMemberPhotoID(9001);
  role->SetMemberRoleID(4201);  // the key stores without an event
  role->SetLastUpdated(Platform::DateTime::Now());
  role->SetTagLine(std::string());  // null to empty is a change
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[0].column, "mrm.memberPhotoID");
  EXPECT_EQ(recorder.changes[0].type, ChangedEventType::ObjectNullable);
  EXPECT_EQ(recorder.changes[0].oldValue, ColumnValue(std::optional<std::int64_t>()));
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(std::optional<std::int64_t>(9001)));
  EXPECT_EQ(recorder.changes[1].column, "mrm.tagLine");
  EXPECT_EQ(role->MemberRoleID(), 4201);
}

}  // namespace
}  // namespace Kelvora::Client::Tables
