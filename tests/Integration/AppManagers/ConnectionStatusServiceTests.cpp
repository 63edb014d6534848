// The connection state of one member role towards another against the test service, its rows
// written by another client (another device): the state with its rows, the spheres of a
// connection, member search results filtered and ordered for the signed-in role, the kind of a
// connection by the signed-in member's membership, a search result made from a whole role row,
// and a meeting proposal sent as an e-mail.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ConnectionType.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbTimeZoneMaster.h"
#include "Platform/Core/DateTimeOffset.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {

namespace {

using Client::DbRow;
using Client::DbRowColumns;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbPermissionsMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ConnectionStatus;
using S = Client::DbStatusMasterKeys;

// Each test writes its rows through writer and reads them back through the app's own client, by
// way of members and Extensions. The usual order is to arrange the rows, call Written() so that
// the writer has nothing left to send, load the app's copy with Mine() or sign in, and then ask
// for the state and compare. Loading earlier could give the app rows that lack the last changes.
// The tests that need no particular member take their roles from the nextMember counter, while
// those that depend on the role index or on known members pass fixed numbers. The transport
// records the app's requests, so a test can also check that a question was answered without one.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The app's client, database manager and member manager over an empty service, with a sign-in;
// rows are written by the other client and read by the app's own.
class ConnectionStatusService : public SignInTest {
 protected:
  // A role written by the other client.
  std::shared_ptr<DbMemberRoleMaster> InsertRole(std::int64_t member, std::int32_t index = 0,
                                                 const std::string& email = "") {
    // The role's id is computed from the member number and the index, so InsertRole(7100, 0) and
    // InsertRole(7100, 1) write two roles of one member. The filter test relies on this to put two
    // records of the same member into one search.
    auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(member, index), S::Active);
    role->SetPermissionsID(5);
    role->SetFirstName("Ann");
    role->SetEmail(email);
    Wait(writer.Insert(role));
    return role;
  }
  std::shared_ptr<DbMemberRoleMaster> NewRole() { return InsertRole(nextMember++); }

  // A connection row of `owner` towards `to`.
  std::shared_ptr<DbMemberConnections> Connect(const std::shared_ptr<DbMemberRoleMaster>& owner, std::int64_t to,
                                               bool favorite = false, std::vector<std::int64_t> spheres = {}) {
    // Only the owner's side is written: Connect(a, b) gives b no row towards a. A connection held
    // by both sides needs a second call with the roles exchanged.
    auto row = DbRow::Create<DbMemberConnections>(S::Active);
    row->SetToMemberRoleID(to);
    row->SetFavorite(favorite);
    // The spheres go into the row before it is handed to the owner's list, so the row is complete
    // when it is added.
    for (const auto sphere : spheres) row->SphereConnectionList()->Add(sphere);
    Wait(owner->MemberConnectionsList()->Add(row));
    return row;
  }
  // A pending request with its index rows in both parties' lists.
  std::int64_t Request(const std::shared_ptr<DbMemberRoleMaster>& from, const std::shared_ptr<DbMemberRoleMaster>& to) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(from->MemberRoleID());
    request->SetRequesteeMRID(to->MemberRoleID());
    request->SetWhyConnect("fair");
    // The insert is waited for before RowID() is read, because both index rows are made from that
    // id. The requester's list gets the Out row and the requestee's list the In row; without its
    // index row a party could not find the request from its own role.
    Wait(writer.Insert(request));
    Wait(from->MemRequestedConnectionOutList()->Add(DbMemRequestedConnectionOut::Create(request->RowID(), S::Sent)));
    Wait(to->MemRequestedConnectionInList()->Add(DbMemRequestedConnectionIn::Create(request->RowID(), S::Sent)));
    return request->RowID();
  }
  // A pending suggestion by `by` that `first` and `second` connect, with its index rows.
  std::int64_t Suggest(const std::shared_ptr<DbMemberRoleMaster>& by, const std::shared_ptr<DbMemberRoleMaster>& first,
                       const std::shared_ptr<DbMemberRoleMaster>& second) {
    auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    suggestion->SetSuggesterMRID(by->MemberRoleID());
    suggestion->SetSuggestee1MRID(first->MemberRoleID());
    suggestion->SetSuggestee2MRID(second->MemberRoleID());
    suggestion->SetWhyConnect("fair");
    Wait(writer.Insert(suggestion));
    // The suggester gets just an Out row. This is what separates a role that made a suggestion
    // from one that is being introduced by it.
    Wait(by->MemSuggestedConnectionOutList()->Add(DbMemSuggestedConnectionOut::Create(suggestion->RowID(), S::Sent)));
    // Both suggestees get an In row for the same suggestion, so it can be found from either of
    // them, whichever position they hold in the suggestion.
    for (const auto& suggestee : {first, second}) {
      Wait(suggestee->MemSuggestedConnectionInList()->Add(
          DbMemSuggestedConnectionIn::Create(suggestion->RowID(), S::Sent)));
    }
    return suggestion->RowID();
  }
  // A permission set granting everyone `everyone`.
  std::int64_t PermissionSet(Client::PermissionsFlags everyone) {
    // The flags are filled in through the row's JSON, as for a row that was read, and a deep copy
    // of it is inserted. The id returned is the one of the inserted copy, read after the insert
    // has finished.
    auto set = DbRow::CreateForReading<DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(everyone)}, {"status", 1}});
    set->OnDeserialization();
    auto fresh = set->DeepCopy();
    Wait(writer.Insert(fresh));
    return fresh->RowID();
  }
  // Waits for the writer's outstanding work and fails the test if anything is reported back. It is
  // also needed after setters on rows that are already inserted, such as SetOrgName or
  // SetMembershipType, since those changes are not waited for where they are made.
  void Written() { EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty()); }

  // The app's own live copy of a role.
  std::shared_ptr<DbMemberRoleMaster> Mine(const std::shared_ptr<DbMemberRoleMaster>& role) {
    // The result comes from the app's member manager and not from the writer, so the lists reached
    // through it are read by the app's client. Passing the writer's object to Extensions would
    // test the wrong client's rows.
    return Run(members->GetRole(role->MemberRoleID()));
  }

  // "TypeName: message" of the task's failure ("" when it succeeds).
  template <typename T>
  std::string FailureOf(Platform::Task<T> task) {
    // A Platform::Exception is turned into text; other exceptions leave the helper and fail the
    // test. With the type name in the text, one comparison checks both the kind of the failure and
    // its wording, and a task that succeeds does not match.
    try {
      (void)Run(std::move(task));
    } catch (const Platform::Exception& e) {
      return std::string(e.TypeName()) + ": " + e.Message();
    }
    return "";
  }

  // Counts up with each role made from it. It starts well below the fixed member numbers from 7100
  // to 8100 used further down, so the two ranges stay apart.
  std::int64_t nextMember = 6000;
};

TEST_F(ConnectionStatusService, StateTowardsAnotherRoleComesFromTheRolesOwnRows) {
  // An optional left empty, or connection left false, is a demand too: the matching pointer in the
  // state must then be null. A case thus also fails when the state carries a row that should not
  // be reported.
  struct Expected {
    ConnectionStatus status;
    bool connection = false;
    std::optional<std::int64_t> requested = std::nullopt;
    std::optional<std::int64_t> suggested = std::nullopt;
  };
  struct Case {
    const char* name;
    // Writes the rows between a and b (and a third role when needed); answers what a's state
    // towards b must be. `other` is the id asked about (b's unless the case says).
    std::function<Expected(const std::shared_ptr<DbMemberRoleMaster>& a, const std::shared_ptr<DbMemberRoleMaster>& b,
                           std::int64_t& other)>
        arrange;
  };
  // The cases run one after another on the same service without clearing it. This works because
  // the loop makes a new a and b for each case, so rows left by earlier cases concern other roles.
  const std::vector<Case> cases = {
      {"itself",
       [&](const auto& a, const auto&, std::int64_t& other) {
         // Asking a role about itself must give None, and the loop additionally checks for this
         // case that no request was sent.
         other = a->MemberRoleID();
         return Expected{ConnectionStatus::None};
       }},
      {"nothing between them",
       [&](const auto&, const auto&, std::int64_t&) { return Expected{ConnectionStatus::None}; }},
      {"connected",
       [&](const auto& a, const auto& b, std::int64_t&) {
         Connect(a, b->MemberRoleID());
         return Expected{ConnectionStatus::Connected, true};
       }},
      {"favorite with a request pending",
       [&](const auto& a, const auto& b, std::int64_t&) {
         // The connection row outranks the request. The expected request stays empty, so the
         // pending request must not be reported beside the favorite, although its rows exist.
         Connect(a, b->MemberRoleID(), true);
         Request(a, b);
         return Expected{ConnectionStatus::Favorite, true};
       }},
      {"only the other side holds a connection row",
       [&](const auto& a, const auto& b, std::int64_t&) {
         // A connection is read in one direction: b's row towards a does not make b a connection
         // of a.
         Connect(b, a->MemberRoleID());
         return Expected{ConnectionStatus::None};
       }},
      {"requests both ways: the outgoing one",
       [&](const auto& a, const auto& b, std::int64_t&) {
         // The incoming request is written first, so a lookup that took the earliest request would
         // answer this one. The expected id is that of the outgoing request, which shows that the
         // direction decides.
         Request(b, a);
         const auto outgoing = Request(a, b);
         return Expected{ConnectionStatus::Pending, false, outgoing};
       }},
      {"an incoming request",
       [&](const auto& a, const auto& b, std::int64_t&) {
         const auto incoming = Request(b, a);
         return Expected{ConnectionStatus::Pending, false, incoming};
       }},
      {"a suggestion the role made",
       [&](const auto& a, const auto& b, std::int64_t&) {
         // The role has an Out row for a suggestion that names b, yet its state stays None: having
         // suggested b to somebody does not make anything pending between the two.
         Suggest(a, b, NewRole());
         return Expected{ConnectionStatus::None};
       }},
      {"a suggestion introducing the role to the other",
       [&](const auto& a, const auto& b, std::int64_t&) {
         // Here a is the second suggestee and b the first, so the other party has to be recognised
         // in the first position and not just in the second.
         const auto suggestion = Suggest(NewRole(), b, a);
         return Expected{ConnectionStatus::Pending, false, std::nullopt, suggestion};
       }},
      {"a suggestion introducing the role to somebody else",
       [&](const auto& a, const auto&, std::int64_t&) {
         // The role does have an incoming suggestion, but its other suggestee is a third role. The
         // state must compare that id with the one asked about instead of taking any suggestion as
         // pending.
         Suggest(NewRole(), a, NewRole());
         return Expected{ConnectionStatus::None};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = NewRole();
    const auto b = NewRole();
    std::int64_t other = b->MemberRoleID();
    // The case may replace the id asked about, so it is passed by reference and used only after
    // this call. The app's copy of a is loaded after the rows are written.
    const auto expected = c.arrange(a, b, other);
    Written();
    const auto mine = Mine(a);
    // Counted after Mine(), whose own loading may send requests, so the comparison below covers
    // the state lookup alone.
    const auto exchanges = transport->Requests().size();
    const auto state = Run(Extensions::GetConnectionStatusData(mine, other));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->Status, expected.status);
    EXPECT_EQ(state->DbConnection != nullptr, expected.connection);
    if (state->DbConnection) {
      EXPECT_EQ(state->DbConnection->ToMemberRoleID(), other);
    }
    // The row ids are compared as optionals, so a missing row, an unexpected row and a wrong row
    // all show up in the same check.
    EXPECT_EQ(state->Requested ? std::optional(state->Requested->RowID()) : std::nullopt, expected.requested);
    EXPECT_EQ(state->Suggested ? std::optional(state->Suggested->RowID()) : std::nullopt, expected.suggested);
    if (other == a->MemberRoleID()) {
      EXPECT_EQ(transport->Requests().size(), exchanges) << "no lookup";
    }
  }
}

TEST_F(ConnectionStatusService, ConnectionSpheresAreTheLiveListOfTheActiveRowOnly) {
  const auto a = NewRole();
  const auto b = NewRole();
  Connect(a, b->MemberRoleID(), false, {10, 11});
  Request(a, b);
  Written();
  const auto mine = Mine(a);

  const auto spheres = Run(Extensions::GetConnectionSpheres(mine, b->MemberRoleID()));
  ASSERT_NE(spheres, nullptr);
  EXPECT_EQ(spheres->Snapshot(), (std::vector<std::int64_t>{10, 11}));
  const auto row = Run(Extensions::GetConnectionStatusData(mine, b->MemberRoleID()))->DbConnection;
  ASSERT_NE(row, nullptr);
  // Both calls must give the same list object, not equal copies, so that a change made through one
  // is seen through the other.
  EXPECT_EQ(row->SphereConnectionList(), spheres) << "the row's own list";
  EXPECT_EQ(Run(Extensions::GetConnectionSpheres(mine, a->MemberRoleID())), nullptr) << "itself";
  EXPECT_EQ(Run(Extensions::GetConnectionSpheres(mine, NewRole()->MemberRoleID())), nullptr) << "no row";

  // Disconnected in the app: the list still holds the row, which no longer counts; the pending
  // request between them shows again.
  Run(Client::PermissionUtils::Deactivate(*database->Client(), row));
  const auto after = Run(Extensions::GetConnectionStatusData(mine, b->MemberRoleID()));
  EXPECT_EQ(after->Status, ConnectionStatus::Pending);
  EXPECT_EQ(after->DbConnection, nullptr);
  EXPECT_NE(after->Requested, nullptr);
  EXPECT_EQ(Run(Extensions::GetConnectionSpheres(mine, b->MemberRoleID())), nullptr);
}

// A search record as member searches give it (the columns Filter reads).
DbRowColumns Record(std::int64_t memberRoleID, std::int64_t permissionsID, std::optional<std::string> email) {
  // The e-mail may be nullopt, which adds the column without a value. One filter case uses such a
  // record.
  DbRowColumns record;
  record.Add(DbMemberRoleMaster::MemberRoleIDColumn(), memberRoleID);
  record.Add(DbMemberRoleMaster::EmailColumn(), email);
  record.Add(DbMemberRoleMaster::PermissionsIDColumn(), permissionsID);
  return record;
}

TEST_F(ConnectionStatusService, FilterKeepsViewableRolesOnePerMemberClosestFirstAndTestAccountsLast) {
  const auto viewable = PermissionSet(Client::PermissionsFlags::View);
  const auto hidden = PermissionSet(Client::PermissionsFlags::None);
  const auto viewer = NewMember("viewer@example.org").role;
  // Members and their state towards the viewer: y0 pending and y1 connected (one member), z0
  // connected, t0 a connected test account, p0 pending, n0 and n2 unrelated (one member), h0
  // unrelated and hidden.
  const auto y0 = InsertRole(7100, 0);
  const auto y1 = InsertRole(7100, 1);
  const auto z0 = InsertRole(7200);
  const auto t0 = InsertRole(7300, 0, "t0@bots.test");
  const auto p0 = InsertRole(7400);
  // One request goes out from the viewer and the next comes in from p0; both members count as
  // pending for the viewer.
  Request(viewer, y0);
  Request(p0, viewer);
  for (const auto& role : {y1, z0, t0}) Connect(viewer, role->MemberRoleID());
  Written();
  // Filter gets no viewer as an argument and takes the signed-in role instead, so the sign-in has
  // to come after the viewer's rows are written and before the first case.
  SignIn(viewer);
  ASSERT_EQ(members->Current()->MemberRoleID(), viewer->MemberRoleID());

  const std::int64_t Y0 = y0->MemberRoleID(), Y1 = y1->MemberRoleID(), Z0 = z0->MemberRoleID(), T0 = t0->MemberRoleID(),
                     P0 = p0->MemberRoleID(), V = viewer->MemberRoleID();
  // These are ids without role rows behind them. Filter works from the records it is given, and a
  // role the viewer has no rows for is simply unrelated.
  const std::int64_t N0 = DbMemberRoleMaster::CreateID(7500, 0), N2 = DbMemberRoleMaster::CreateID(7500, 2),
                     H0 = DbMemberRoleMaster::CreateID(7600, 0);
  // A set of 0 stands for the viewable one. T0 alone gets an address with the test suffix, so it
  // is the one result that can be moved behind its equals.
  const auto rec = [&](std::int64_t id, std::int64_t set = 0) {
    return Record(id, set == 0 ? viewable : set, id == T0 ? "t0@bots.test" : "someone@example.org");
  };
  struct Case {
    const char* name;
    std::vector<DbRowColumns> records;
    std::vector<std::int64_t> expected;
    const char* suffix = "@bots.test";
  };
  // For {Y0, Z0, Y1}, Y0 takes the first place as pending, Z0 follows as connected, and Y1, the
  // same member as Y0 but connected, takes over Y0's place. Both are then connected and keep their
  // order: {Y1, Z0}; appending Y1 would have given {Z0, Y1}. For {T0, P0, Z0, N0}, the connected
  // come first with the test account behind Z0, then pending P0, then N0. Results of equal rank
  // keep the order of the input, as V and N0 do in the last case.
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"a member's only role not viewable", {rec(H0, hidden), rec(N0)}, {N0}},
      {"equal states: the higher role index", {rec(N2), rec(N0)}, {N2}},
      {"equal states, the other order", {rec(N0), rec(N2)}, {N2}},
      {"pending replaced in place by connected", {rec(Y0), rec(Z0), rec(Y1)}, {Y1, Z0}},
      {"connected kept over a later pending", {rec(Z0), rec(Y1), rec(Y0)}, {Z0, Y1}},
      {"a connected test account before a pending member, last among the connected",
       {rec(T0), rec(P0), rec(Z0), rec(N0)},
       {Z0, T0, P0, N0}},
      {"no suffix configured marks nobody", {rec(T0), Record(Z0, viewable, std::nullopt)}, {T0, Z0}, ""},
      {"the viewer's own role is None", {rec(V), rec(N0), rec(P0)}, {P0, V, N0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The suffix is read from the deployment settings, so the file is rewritten and loaded for
    // each case. The temporary stream is closed at the end of this statement, which makes the file
    // complete before it is loaded; a named stream still open here could leave its text unwritten.
    std::ofstream(DataPath() / "deployment.json") << nlohmann::json{{"BotEmailSuffix", c.suffix}}.dump();
    ASSERT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
    const auto results = Run(Extensions::Filter(c.records));
    std::vector<std::int64_t> ids;
    for (const auto& result : results) ids.push_back(result->ID());
    EXPECT_EQ(ids, c.expected);
  }

  // The states and records travel with the results.
  const auto results = Run(Extensions::Filter({rec(Y0), rec(V)}));
  ASSERT_EQ(results.size(), 2U);
  EXPECT_EQ(results[0]->Connection()->Status, ConnectionStatus::Pending);
  EXPECT_NE(results[0]->Connection()->Requested, nullptr);
  EXPECT_EQ(results[0]->Results().Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()), Y0);
  EXPECT_EQ(results[1]->Connection()->Status, ConnectionStatus::None);
  EXPECT_EQ(results[1]->Connection()->DbConnection, nullptr);

  // Both calls below need the signed-in role to look up a state, so after the sign-out they must
  // fail with the same exception. An empty list of records is answered before that role is needed.
  members->SignOut();
  const std::string notSignedIn =
      "InvalidOperationException: Attempted to access signed-in member when no member is signed in.";
  EXPECT_EQ(FailureOf(Extensions::Filter({rec(N0)})), notSignedIn);
  EXPECT_EQ(FailureOf(Extensions::AddConnection(rec(N0))), notSignedIn);
  EXPECT_TRUE(Run(Extensions::Filter({})).empty()) << "no record, nothing to look at";
}

// Towards a member that is no organisation, no group and no child or parent, the kind of a
// connection follows the signed-in member's own membership: an organisation connects
// OrgToMember, anyone else MemberToMember.
TEST_F(ConnectionStatusService, TheSignedInMembersOwnMembershipDecidesTheKindTowardsAMember) {
  InsertMembershipType(1, "Free", false);
  InsertMembershipType(21, "Business", true);
  Run(members->UpdateCaches());  // the types were written after the manager's first load
  struct Case {
    const char* email;
    std::int32_t ownMembership;
    Data::ConnectionType expected;
  };
  for (const auto& c : {Case{"member@example.org", 1, Data::ConnectionType::MemberToMember},
                        Case{"org@example.org", 21, Data::ConnectionType::OrgToMember}}) {
    SCOPED_TRACE(c.email);
    const auto member = NewMember(c.email);
    // The membership is changed on an account that already exists, so the change must be written
    // before the sign-in for the app to see it.
    member.account->SetMembershipType(c.ownMembership);
    Written();
    SignIn(member.role);
    // The connection is never inserted: its kind is worked out from this row and the signed-in
    // member. Its membership type towards the other side is 1 in both passes, so a difference in
    // the result can come only from the member's own membership.
    auto connection = DbRow::Create<DbMemberConnections>(S::Active);
    connection->SetToMembershipType(1);
    EXPECT_EQ(Extensions::GetConnectionType(*connection), c.expected);
  }
}

TEST_F(ConnectionStatusService, ResultFromAWholeRoleHasItsRecordAndTheSearchingRolesState) {
  const auto a = NewRole();
  const auto b = InsertRole(nextMember++, 1);
  // Set after the role was inserted, so the app sees the name only because Written() follows
  // before b is loaded.
  b->SetOrgName("Lind Works");
  Connect(a, b->MemberRoleID(), true);
  Written();

  // The searching role comes first and the found role second. Only a holds a connection row, so
  // the favorite state shows that the lookup starts from a; from b's side there would be none.
  const auto result = Run(Data::ResultWithConnection::Create(Mine(a), Mine(b)));
  EXPECT_EQ(result->ID(), b->MemberRoleID());
  EXPECT_EQ(result->Results().Get<std::int64_t>(DbMemberRoleMaster::MemberRoleIDColumn()), b->MemberRoleID());
  EXPECT_TRUE(result->Org());
  EXPECT_EQ(result->Connection()->Status, ConnectionStatus::Favorite);
}

TEST_F(ConnectionStatusService, AMeetingIsSentAsAnEMailAndNothingIsStored) {
  const auto sender = InsertRole(8000, 0, "ana@example.org");
  const auto invited = InsertRole(8100, 0, "bo@example.org");
  Written();
  auto meeting = std::make_shared<Data::MeetConnection>(Mine(invited));
  // A meeting with no sphere answers -1 as its main sphere, and its e-mail carries an empty text
  // for it, as checked at the end.
  EXPECT_EQ(Extensions::GetMainSphere(*meeting), -1);
  meeting->SetSenderID(sender->MemberRoleID());
  auto zone = DbRow::CreateForReading<Client::Tables::DbTimeZoneMaster>();
  // The time zone exists only in memory and is handed to the meeting as an object. Its
  // abbreviation is what follows the time in the e-mail.
  zone->ReadJson(nlohmann::json{{"rowID", 7}, {"iSOName", "America/New_York"}, {"abbreviation", "EST"}});
  zone->OnDeserialization();
  meeting->SetTimeZone(zone);
  // The offset is part of the value, and the e-mail must show the local clock time: 9:30 at five
  // hours behind UTC is 14:30 UTC, but the expected text is 9:30 AM EST.
  meeting->SetDateTime(
      Platform::DateTimeOffset(Platform::DateTime(2027, 3, 1, 9, 30, 0), Platform::TimeSpan(-5, 0, 0)));
  meeting->SetLocation("Cafe Lumen");
  (void)Mine(sender);
  // The sender's role is loaded just before this, so the requests of that load are dropped and
  // those recorded afterwards belong to sending.
  transport->Clear();

  // The sent time is taken from the running clock, so it is checked to lie between two readings
  // around the call instead of against a fixed value.
  const auto before = Platform::DateTime::Now();
  EXPECT_EQ(Run(meeting->Send()), Data::ReceiverTypes::NoneInvited);
  const auto after = Platform::DateTime::Now();
  EXPECT_LE(before, meeting->DateSent());
  EXPECT_LE(meeting->DateSent(), after);

  for (const auto& request : transport->Requests()) EXPECT_NE(request.Path, "insert") << "nothing is stored";
  const auto logged = LoggedEmails();
  ASSERT_EQ(logged.size(), 1U);
  const auto& body = logged[0];
  EXPECT_EQ(body["toAddresses"], nlohmann::json::array({"bo@example.org"}));
  EXPECT_EQ(body["data"]["Date"], "Monday, March 1, 2027");
  EXPECT_EQ(body["data"]["Time"], "9:30 AM EST");
  EXPECT_EQ(body["data"]["Location"], "Cafe Lumen");
  EXPECT_EQ(body["data"]["Sphere"], "");

  // Unsent members still fail; an undated meeting fails in the e-mail manager, with its sent
  // time already set.
  auto undated = std::make_shared<Data::MeetConnection>(Mine(invited));
  EXPECT_EQ(FailureOf(undated->Send()), "InvalidOperationException: The meeting has no date and time.");
  EXPECT_NE(undated->DateSent(), Platform::DateTime());
  // Still the one e-mail of the first meeting: the failed call must not have added another.
  EXPECT_EQ(LoggedEmails().size(), 1U);
}

}  // namespace
}  // namespace Kelvora::App::Testing
