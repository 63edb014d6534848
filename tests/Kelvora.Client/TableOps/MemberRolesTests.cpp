// Member roles: the member-role id arithmetic, the 96-value tuple of a new role, the change
// events of its columns, its child lists and indexes and its permission answer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbMemberURLs.h"
#include "Kelvora.Client/Utilities.h"
#include "TableOpsTestSupport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;

// The values of a tuple "(a,b,...)" whose values hold no commas.
std::vector<std::string> TupleValues(const std::string& tuple) {
  // Cuts at each comma, the last value ending at the closing bracket. For "(a,b)" the values are
  // "a" and "b", and "(a,)" gives "a" and an empty value, so an empty last column still counts.
  std::vector<std::string> values;
  // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
  // that returns one.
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

// 'yyyy-MM-ddTHH:mm:ss', the form of a date-time in the tuple.
bool IsDateLiteral(const std::string& text) {
  // In the shape, 'd' stands for one digit and every other character must match itself, the quotes
  // included. Only the form is checked, so a month of 99 would pass.
  const std::string shape = "'dddd-dd-ddTdd:dd:dd'";
  // Comparing the lengths first keeps text[i] within bounds in the loop.
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast to unsigned char is needed because isdigit is undefined for negative char values.
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

// The id is member * 100 + role, so 42 and 3 give 4203, and splitting takes the quotient and the
// remainder. For -2 and 3 the id is -197, which splits into -1 and -97 and so loses the member.
// Role ids of negative members therefore need index 0.
TEST(MemberRoleIds, CreateSplitAndTheirParts) {
  struct Case {
    std::int64_t member;
    std::int32_t role;
    std::int64_t id;
    std::int64_t splitMember;
    std::int32_t splitIndex;
  };
  // The last row shows that CreateID does not check the role index: 0 and -5 simply give -5.
  // Callers have to keep the index within 0 to 99 themselves, or the id runs into another member's
  // range.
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
    // Starts at a value no case expects, which proves that SplitID writes its output argument,
    // even when the index is 0.
    std::int32_t index = 12345;
    EXPECT_EQ(DbMemberRoleMaster::SplitID(c.id, index), c.splitMember);
    EXPECT_EQ(index, c.splitIndex);
  }
  EXPECT_EQ(DbMemberRoleMaster::None, -100);
  // The missing role is built from the missing member: -1 * 100 + 0 = -100.
  EXPECT_EQ(DbMemberRoleMaster::CreateID(DbMemberData::None, 0), DbMemberRoleMaster::None);

  // Any 64-bit value splits; the extremes neither trap nor overflow.
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  std::int32_t index = 0;
  EXPECT_EQ(DbMemberRoleMaster::SplitID(kMin, index), kMin / 100);
  // The smallest value ends in ...808 and the largest in ...807. The remainder takes the sign of
  // the dividend, which gives -8 here and 7 below.
  EXPECT_EQ(index, -8);
  EXPECT_EQ(DbMemberRoleMaster::SplitID(kMax, index), kMax / 100);
  EXPECT_EQ(index, 7);
  // Rebuilds the largest value exactly. An index of 8 would already overflow the addition.
  EXPECT_EQ(DbMemberRoleMaster::CreateID(kMax / 100, 7), kMax);
}

// The forms without an id argument work from the row's current key: 4207 gives 42 and 7, and after
// the key is replaced by None they answer -1 and 0.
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
  // The two values set here differ from the defaults, so they show that a counter and a permission
  // set land in their own columns, at 74 and 85 counted from 0.
  role->SetMemberSpheresPID(77);
  role->SetMemRequestedConnectionOutCount(2);
  const auto values = TupleValues(role->ToRowString());
  ASSERT_EQ(values.size(), 96u) << role->ToRowString();

  // Positions 0 to 20, before the regular block of counters and permission sets. "created" only
  // holds place 7, since the creation time is not known beforehand.
  std::vector<std::string> expected = {"4200",    "0",    Text(""), "0",    Text(""), "NULL",   "0",
                                       "created", "0",    "NULL",   "0",    "NULL",   Text(""), Text(""),
                                       "NULL",    "NULL", "NULL",   "NULL", "False",  "NULL",   "0"};
  // Columns 21 to 92: counters (0) and permission sets (NULL), in the table's irregular order.
  for (int i = 21; i <= 92; ++i) {
    // Even positions are permission sets and odd ones counters, except from 57 to 62, where 57, 61
    // and 62 are permission sets and 58 to 60 are counters. So 56 and 57 are both NULL, and from
    // 63 on the alternation holds again.
    const bool pid = (i >= 57 && i <= 62) ? (i == 57 || i == 61 || i == 62) : i % 2 == 0;
    expected.push_back(pid ? "NULL" : "0");
  }
  expected[74] = "77";  // memberSpheresPID
  expected[85] = "2";   // memRequestedConnectionOutCount
  // The 21 leading values and the 72 of the loop fill positions 0 to 92, so the last three pushes
  // are 93, 94 and 95.
  expected.push_back(Utilities::ToSqlString(role->LastUpdated()));
  expected.push_back("0");  // permissionsID
  expected.push_back("1");  // status
  ASSERT_EQ(expected.size(), 96u);
  EXPECT_TRUE(IsDateLiteral(values[7])) << values[7];
  // The creation time is checked for its form only and then copied over, so that the comparison
  // below covers the other 95 values exactly.
  expected[7] = values[7];
  EXPECT_EQ(values, expected);
}

// A setter raises an event only when the stored value changes, and the key and the last-updated
// time are stored without one. The five calls below therefore leave two events: the first photo id
// and the tag line.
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
  // The old value is a null of the column's own type and not 0, so a listener can tell "not set"
  // from a real id.
  EXPECT_EQ(recorder.changes[0].oldValue, ColumnValue(std::optional<std::int64_t>()));
  EXPECT_EQ(recorder.changes[0].newValue, ColumnValue(std::optional<std::int64_t>(9001)));
  EXPECT_EQ(recorder.changes[1].column, "mrm.tagLine");
  EXPECT_EQ(role->MemberRoleID(), 4201);
}

// Every child class is a child row of the role, so that each has its list.
static_assert(DbListChild<DbMemberAddresses> && DbListChild<DbMemberConnections> && DbListChild<DbMemberEmails> &&
              DbListChild<DbMemberPhones> && DbListChild<DbMemberPhotos> && DbListChild<DbMemberProjects> &&
              DbListChild<DbMemberSpheres> && DbListChild<DbMemberTasks> && DbListChild<DbMemberURLs> &&
              DbListChild<DbMemRequestedConnectionIn> && DbListChild<DbMemRequestedConnectionOut> &&
              DbListChild<DbMemSuggestedConnectionIn> && DbListChild<DbMemSuggestedConnectionOut>);

// A client that is never asked: the rows of these tests are not registered.
KelvoraClient& Client() {
  // Built on the first call and shared by the tests that use it, so it outlives the roles they
  // create. Creating the lists takes a client but needs no answer from a server.
  static KelvoraClient client("http://127.0.0.1:9");
  return client;
}

// Create already makes the lists, so the explicit call below is the second one and throws. The
// lists compare by pointer, which shows that the refused call neither replaced nor dropped them.
TEST(MemberRoleLists, CreateDbListsRunsOnceAndTheListsStay) {
  auto role = DbMemberRoleMaster::Create(Client(), 4200, DbStatusMasterKeys::Active);
  EXPECT_TRUE(role->DbListsCreated());
  EXPECT_EQ(role->MemberRoleID(), 4200);
  EXPECT_EQ(role->Email(), std::string());
  EXPECT_EQ(role->RoleName(), std::string());
  const auto before = role->GetDbLists();
  try {
    role->CreateDbLists(Client());
    // FAIL records the error and returns from the test without throwing, so the handler below does
    // not swallow it. The try block is there to check the message as well as the exception type.
    FAIL() << "a second CreateDbLists must throw";
  } catch (const Platform::InvalidOperationException& error) {
    EXPECT_STREQ(error.what(), "CreateDbLists cannot be called more than once on the same object.");
  }
  EXPECT_TRUE(role->DbListsCreated());
  EXPECT_EQ(role->GetDbLists(), before);

  // A role read from JSON starts without lists. They appear only when its owner calls
  // CreateDbLists, as the two templates below do.
  auto read = FromJson<DbMemberRoleMaster>(json{{"memberRoleID", 4300}});
  EXPECT_FALSE(read->DbListsCreated());
  EXPECT_TRUE(read->GetDbLists().empty());
}

TEST(MemberRoleLists, TheRoleAnswersForItsOwnPermissionSet) {
  auto role = DbMemberRoleMaster::Create(Client(), 4200, DbStatusMasterKeys::Active);
  role->SetPermissionsID(31);
  // The variable goes in and comes out: -1 is replaced by the role's own set, 31. In the second
  // call, with true as the last argument, the 8 passed in stays, though the role is again the one
  // returned.
  std::int64_t pid = -1;
  // The cast converts the role to the same interface before the addresses are compared, since a
  // base class part can lie at another address than the whole object.
  EXPECT_EQ(role->GetPermissionsInfo(typeid(DbMemberRoleMaster), pid, false).get(),
            static_cast<IDbMasterParent*>(role.get()));
  EXPECT_EQ(pid, 31);
  pid = 8;
  EXPECT_EQ(role->GetPermissionsInfo(typeid(DbMemberEmails), pid, true).get(),
            static_cast<IDbMasterParent*>(role.get()));
  EXPECT_EQ(pid, 8);
  // The interfaces read the same columns as the class itself, so code that knows only the
  // interface sees the current key and permission set.
  EXPECT_EQ(static_cast<IDbMasterParent&>(*role).MemberRoleID(), 4200);
  EXPECT_EQ(static_cast<IForcePermissioned&>(*role).PermissionsID(), 31);
}

// The lists of a role read from JSON, seen through the role's counters and permission-set
// columns: list i reports counter i + 1 and permission set 100 + i + 1, so the order shows.
template <typename Connections, typename Spheres>
void ExpectListsInTableOrder() {
  // The order of these pairs is the order GetDbLists has to keep. Moving a list in the role breaks
  // the match by position below.
  const std::vector<std::pair<std::string, std::string>> columns = {
      {"memberAddressesCount", "memberAddressesPID"},
      {"memberConnectionsCount", "memberConnectionsPID"},
      {"memberEmailsCount", "memberEmailsPID"},
      {"memberPhonesCount", "memberPhonesPID"},
      {"memberPhotosCount", "memberPhotosPID"},
      {"memberProjectsCount", "memberProjectsPID"},
      {"memberSpheresCount", "memberSpheresPID"},
      {"memberTasksCount", "memberTasksPID"},
      {"memberURLsCount", "memberURLsPID"},
      {"memRequestedConnectionInCount", "memRequestedConnectionInPID"},
      {"memRequestedConnectionOutCount", "memRequestedConnectionOutPID"},
      {"memSuggestedConnectionInCount", "memSuggestedConnectionInPID"},
      {"memSuggestedConnectionOutCount", "memSuggestedConnectionOutPID"},
  };
  json row{{"memberRoleID", 4200}, {"permissionsID", 5}, {"status", 1}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    row[columns[i].first] = static_cast<int>(i + 1);
    // Permission sets start at 101 and counters at 1, so a mix-up of the two kinds shows as well.
    // The spheres, at i = 6, get counter 7 and set 107.
    row[columns[i].second] = static_cast<int>(101 + i);
  }
  auto role = FromJson<DbMemberRoleMaster>(row);
  role->CreateDbLists(Client());
  const auto lists = role->GetDbLists();
  // Stops on a wrong number of lists, because the loop indexes the column names by list position.
  ASSERT_EQ(lists.size(), columns.size());
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(columns[i].first);
    EXPECT_EQ(lists[i]->ActiveCount(), static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(lists[i]->PermissionsID(), std::optional<std::int64_t>(101 + static_cast<std::int64_t>(i)));
    EXPECT_EQ(lists[i]->Parent().get(), static_cast<IDbParent*>(role.get()));
  }
  auto connections = role->template MemberConnectionsByMember<Connections>();
  auto spheres = role->template MemberSpheresBySphere<Spheres>();
  ASSERT_TRUE(connections && spheres);
  // An index is a view on the role's own list and not a copy. Connections sit at place 1 and
  // spheres at place 6 of the order above, and the cast gives both sides the same pointer type.
  EXPECT_EQ(std::static_pointer_cast<IDbList>(connections->List()), lists[1]);
  EXPECT_EQ(std::static_pointer_cast<IDbList>(spheres->List()), lists[6]);
  EXPECT_EQ(role->GetDbLists(), lists);  // a new array of the same lists each time
}

// A role read with memberAddressesCount 3 and no memberAddressesPID: its address list reports
// 3 and no permission set of its own, asks the role for one, and writes through the role's
// setters (events only on a change).
template <typename Addresses>
void ExpectAddressListOverTheRolesColumns() {
  auto role = FromJson<DbMemberRoleMaster>(json{{"memberRoleID", 4200},
                                                {"memberAddressesCount", 3},
                                                {"memberAddressesPID", nullptr},
                                                {"permissionsID", 5},
                                                {"status", 1}});
  role->CreateDbLists(Client());
  auto list = role->template MemberAddressesList<Addresses>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->ActiveCount(), 3);
  EXPECT_EQ(list->PermissionsID(), std::nullopt);
  EXPECT_EQ(list->CountColumn().ToString(), "mrm.memberAddressesCount");
  // The counter is a plain column and its permission set a nullable one, hence the two event types
  // here and below.
  EXPECT_EQ(list->CountColumn().Type(), ChangedEventType::Object);
  std::int64_t pid = -1;
  // With no set of its own the list passes the question to the role, which returns itself and
  // writes its permission set 5 over the -1.
  EXPECT_EQ(list->GetPermissionsInfo(typeid(Addresses), pid, false).get(), static_cast<IDbMasterParent*>(role.get()));
  EXPECT_EQ(pid, 5);

  role->SetFireEvents(true);
  // The recorder listens to the role and not to the list, because the list keeps no counter or set
  // of its own and stores both in the role's columns.
  Recorder recorder(*role);
  list->SetPermissionsID(9);
  // The repeated calls must be silent: null to 9 and 3 to 4 are changes, 9 to 9 and 4 to 4 are
  // not.
  list->SetPermissionsID(9);
  list->SetActiveCount(4);
  list->SetActiveCount(4);
  ASSERT_EQ(recorder.changes.size(), 2u);
  EXPECT_EQ(recorder.changes[0].column, "mrm.memberAddressesPID");
  EXPECT_EQ(recorder.changes[0].type, ChangedEventType::ObjectNullable);
  EXPECT_EQ(recorder.changes[1].column, "mrm.memberAddressesCount");
  EXPECT_EQ(recorder.changes[1].type, ChangedEventType::Object);
  EXPECT_EQ(role->MemberAddressesPID(), 9);
  // Reset so that the 9 below has to come from the call. Now that the list has its own set, the
  // role's 5 is no longer used.
  pid = -1;
  (void)list->GetPermissionsInfo(typeid(Addresses), pid, false);
  EXPECT_EQ(pid, 9);
}

// The child classes are passed as template arguments, one for each list or index that the helpers
// ask for by type.
TEST(MemberRoleLists, ThirteenListsInTableOrderOverTheRolesColumns) {
  ExpectListsInTableOrder<DbMemberConnections, DbMemberSpheres>();
  ExpectAddressListOverTheRolesColumns<DbMemberAddresses>();
}

}  // namespace
}  // namespace Kelvora::Client::Tables
