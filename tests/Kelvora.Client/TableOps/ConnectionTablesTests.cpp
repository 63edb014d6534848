// Connection tables: established connections (tuple literals by column kind, the parallel role
// and status lists), connection requests and suggestions (tuples, the pending-connection view
// and its events, deep copies of requests) and the four pending-connection index rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "Kelvora.Client/IDbMemPendConnection.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Core/Exceptions.h"
#include "TableOpsTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::Client::Tables {
namespace {

using nlohmann::json;
using namespace TableOpsTests;
using Testing::FakeTransport;

// The values of a VALUES tuple "(DEFAULT,a,b,...)" after DEFAULT.
std::vector<std::string> Values(const std::string& tuple) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. EXPECT lets the function go on after a mismatch, and the tuple is streamed so that the
  // failure shows its text.
  EXPECT_EQ(tuple.rfind("(DEFAULT,", 0), 0u) << tuple;
  EXPECT_EQ(tuple.back(), ')') << tuple;
  auto values = SplitTupleValues(tuple);
  // Dropping DEFAULT shifts the indexes, so values[0] is the first column after the key:
  // "(DEFAULT,4200,0,901,NULL,3)" would give five values beginning with 4200. The indexes and
  // sizes in the tests below count this way.
  values.erase(values.begin());
  return values;
}

// Googletest builds a new fixture object for each test, so rows and client state do not carry over
// from one test to the next.
class ConnectionTables : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTransport> fake_ = std::make_shared<FakeTransport>();
  // Built from fake_, so it must stay declared after it: members are initialised in declaration
  // order, and the reverse order would hand the client a transport pointer that is not yet
  // constructed.
  KelvoraClient client_{fake_};
  Testing::TagSequence tags_{{1234567}};
};

// ---- Member connections ---------------------------------------------------------------------

TEST_F(ConnectionTables, ConnectionTupleWritesNullOrEmptyArrayByColumnKind) {
  const auto link = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
  auto values = Values(link->ToRowString());
  // ASSERT rather than EXPECT: the checks below index up to 17, which would read past the end of a
  // shorter vector.
  ASSERT_EQ(values.size(), 18u);
  EXPECT_EQ(values[4], "NULL");   // isToChild absent
  EXPECT_EQ(values[7], "1");      // updateFrequency of a new row
  EXPECT_EQ(values[8], "NULL");   // myNotes
  EXPECT_EQ(values[9], "NULL");   // memberPhotoID
  EXPECT_EQ(values[10], "NULL");  // sphereConnectionList: nullable array
  EXPECT_EQ(values[12], "'{}'");  // relationshipTypeList
  EXPECT_EQ(values[14], "'{}'");  // statusList
  EXPECT_EQ(values[15], "'{}'");  // roleIDList
  EXPECT_EQ(values[16], "NULL");  // permissionsID
  // The status closes the tuple, here 1 for Active.
  EXPECT_EQ(values[17], "1");

  link->SetIsToChild(true);
  // One element is enough to turn either kind of empty list into an ARRAY literal: this nullable
  // one moves from NULL to ARRAY[7], the role and status lists from '{}' to ARRAY[5] and ARRAY[1].
  link->SphereConnectionList()->Add(7);
  link->RoleIDList()->Add(5);
  link->StatusList()->Add(1);
  values = Values(link->ToRowString());
  EXPECT_EQ(values[4], "True");
  EXPECT_EQ(values[10], "ARRAY[7]");
  EXPECT_EQ(values[14], "ARRAY[1]");
  EXPECT_EQ(values[15], "ARRAY[5]");

  // A row read without the carried column writes its zero; empty notes raise an event yet write NULL.
  const auto read = Live(FromJson<DbMemberConnections>({{"rowID", 3}, {"myNotes", "old"}}));
  Recorder recorder(*read);
  read->SetMyNotes(std::string());
  // The change from "old" to an empty text counts as exactly one change. The assertion also guards
  // the access to changes[0] below.
  ASSERT_EQ(recorder.changes.size(), 1u);
  EXPECT_EQ(recorder.changes[0].column, "mc2.myNotes");
  values = Values(read->ToRowString());
  EXPECT_EQ(values[7], "0");
  EXPECT_EQ(values[8], "NULL");
}

TEST_F(ConnectionTables, RoleStatusesAreReadWithinBothListsOnly) {
  // One link's parallel lists with the expected answers. statusAt holds one entry more than there
  // are roles, so the loop also probes the first index past the role list.
  struct Case {
    std::vector<std::int64_t> roles;
    std::vector<std::int16_t> statuses;
    std::vector<std::optional<DbStatusMasterKeys>> statusAt;  // for index 0..roles.size()
    std::vector<std::int64_t> inForce;
  };
  const auto A = DbStatusMasterKeys::Active;
  const auto I = DbStatusMasterKeys::Inactive;
  const std::vector<Case> cases = {
      {{10, 20, 30}, {1, -1, 1}, {A, I, A, std::nullopt}, {10, 30}},
      {{10, 20, 30}, {1}, {A, std::nullopt, std::nullopt, std::nullopt}, {10}},  // statuses short
      {{10}, {-1, 1, 1}, {I, A}, {}},                                            // statuses long
      {{10, 20}, {}, {std::nullopt, std::nullopt, std::nullopt}, {}},
  };
  for (const auto& c : cases) {
    // The lists are filled from JSON, which lets a case give them different lengths. In the JSON,
    // 1 reads back as Active and -1 as Inactive.
    const auto link =
        FromJson<DbMemberConnections>({{"rowID", 1}, {"roleIDList", c.roles}, {"statusList", c.statuses}});
    for (std::size_t i = 0; i < c.statusAt.size(); ++i) {
      // The lookup is bounded by the status list alone: with the single role 10 and statuses {-1,
      // 1, 1}, index 1 has no role but still reads Active. An index past the statuses gives
      // nullopt.
      EXPECT_EQ(link->RoleStatusAt(i), c.statusAt[i]) << "index " << i;
      // An empty optional compares unequal to Active, so a role without a status is expected not
      // to be in force.
      EXPECT_EQ(link->IsRoleInForce(i), c.statusAt[i] == A) << "index " << i;
    }
    // Unlike the lookups by index, this needs both a role and an active status at the same
    // position. Roles {10, 20, 30} with {1, -1, 1} give {10, 30}; with the short {1} just 10 is
    // left; and the surplus active statuses beside the lone inactive role 10 add nothing.
    EXPECT_EQ(link->RolesInForce(), c.inForce);
  }

  // A row whose lists were never made answers "not in force" instead of failing.
  const auto bare = DbRow::CreateForReading<DbMemberConnections>();
  EXPECT_EQ(bare->RoleStatusAt(0), std::nullopt);
  EXPECT_FALSE(bare->IsRoleInForce(0));
  EXPECT_TRUE(bare->RolesInForce().empty());
}

TEST_F(ConnectionTables, ConnectionIsAChildOfItsRole) {
  const auto role = DbMemberRoleMaster::Create(client_, 4200, DbStatusMasterKeys::Active);
  const auto link = FromJson<DbMemberConnections>({{"rowID", 1}, {"parentID", 4200}, {"permissionsID", 77}});
  // A matching parentID does not connect the row by itself: there is no parent list until
  // SetDbParent supplies the role object.
  EXPECT_EQ(link->ParentList(), nullptr);
  link->SetDbParent(role);
  // Compares pointers, so the link must return the role's own list object and not one with equal
  // contents. The cast brings both sides to the same pointer type.
  EXPECT_EQ(link->ParentList(), std::static_pointer_cast<IDbList>(role->MemberConnectionsList()));
  // The call writes the permissions key through this reference. Starting at -1 shows that the 77
  // below came from the call.
  std::int64_t pid = -1;
  EXPECT_NE(link->GetPermissionsInfo(typeid(DbMemberConnections), pid, false), nullptr);
  EXPECT_EQ(pid, 77);

  const auto other = DbMemberRoleMaster::Create(client_, 4300, DbStatusMasterKeys::Active);
  // The link's parentID is 4200, so a role with the key 4300 is refused as its parent.
  EXPECT_THROW(link->SetDbParent(other), Platform::ArgumentException);
}

// ---- Requests and suggestions ----------------------------------------------------------------

TEST_F(ConnectionTables, NewRequestAndSuggestionWriteTheirEmptyColumns) {
  // A new row, so apart from the requester key and the status the tuple shows what unset columns
  // are written as.
  const auto request = DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Active);
  request->SetRequesterMRID(4200);
  auto values = Values(request->ToRowString());
  ASSERT_EQ(values.size(), 18u);
  EXPECT_EQ(values[0], "4200");
  EXPECT_EQ(values[3], Text(""));  // whyConnect: always a text
  EXPECT_EQ(values[5], "NULL");    // additionalDetails
  EXPECT_EQ(values[6], "'{}'");    // sphereList
  for (int i : {7, 8, 9, 10, 11, 12}) EXPECT_EQ(values[static_cast<std::size_t>(i)], "NULL") << i;

  const auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Active);
  suggestion->SetSuggesterMRID(4200);
  values = Values(suggestion->ToRowString());
  // The two tables lay out their columns differently, so the indexes cannot be shared: the empty
  // text is at 3 in a request and at 2 in a suggestion.
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values[0], "4200");
  EXPECT_EQ(values[2], Text(""));
  EXPECT_EQ(values[5], "'{}'");
  for (int i : {6, 7, 8, 11, 12, 16}) EXPECT_EQ(values[static_cast<std::size_t>(i)], "NULL") << i;
}

// Each setter of the pending-connection view raises the change event of its own column.
TEST_F(ConnectionTables, PendingConnectionSettersRaiseTheirOwnColumnsEvents) {
  // One setter called through the shared interface, with the column it must reach in each table.
  // The sender's columns are named after the requester in one table and the suggester in the
  // other.
  struct Case {
    std::function<void(IDbPendConnection&)> set;
    std::string requestColumn;
    std::string suggestionColumn;
  };
  const std::vector<Case> cases = {
      {[](IDbPendConnection& p) { p.SetSenderID(4300); }, "rcm.requesterMRID", "scm.suggesterMRID"},
      {[](IDbPendConnection& p) { p.SetDateSent(Platform::DateTime(2026, 1, 2, 3, 4, 5)); }, "rcm.dateRequested",
       "scm.dateSuggested"},
      {[](IDbPendConnection& p) { p.SetWhyConnect("hi"); }, "rcm.whyConnect", "scm.whyConnect"},
      {[](IDbPendConnection& p) { p.SetReason(58); }, "rcm.reason", "scm.reason"},
      {[](IDbPendConnection& p) { p.SetAdditionalDetails("more"); }, "rcm.additionalDetails", "scm.additionalDetails"},
      {[](IDbPendConnection& p) { p.SetSenderStoryID(9); }, "rcm.requesterStoryID", "scm.suggesterStoryID"},
      {[](IDbPendConnection& p) { p.SetFeatureMasterID(158); }, "rcm.featureMasterID", "scm.featureMasterID"},
      {[](IDbPendConnection& p) { p.SetFeatureID(12); }, "rcm.featureID", "scm.featureID"},
      {[](IDbPendConnection& p) { p.SetSenderStatus(DbStatusMasterKeys::Sent); }, "rcm.requesterStatus",
       "scm.suggesterStatus"},
      {[](IDbPendConnection& p) { p.SetESRBRating(4); }, "rcm.eSRBRating", "scm.eSRBRating"},
  };
  for (const auto& c : cases) {
    // Fresh rows for each case, holding nothing but a key, so the value set differs from the
    // stored one and the recorders see no events of earlier cases.
    const auto request = Live(FromJson<DbRequestedConnectionsMaster>({{"rowID", 1}}));
    const auto suggestion = Live(FromJson<DbSuggestedConnectionsMaster>({{"rowID", 2}}));
    Recorder requestChanges(*request);
    Recorder suggestionChanges(*suggestion);
    c.set(*request);
    c.set(*suggestion);
    // Exactly one event proves that the setter touches no second column. ASSERT also keeps
    // changes[0] from being read when no event came.
    ASSERT_EQ(requestChanges.changes.size(), 1u) << c.requestColumn;
    EXPECT_EQ(requestChanges.changes[0].column, c.requestColumn);
    ASSERT_EQ(suggestionChanges.changes.size(), 1u) << c.suggestionColumn;
    EXPECT_EQ(suggestionChanges.changes[0].column, c.suggestionColumn);
  }

  // The getters read the same columns back; Updated() stamps without an event.
  const auto request = Live(FromJson<DbRequestedConnectionsMaster>({{"rowID", 1}}));
  // Writing through the interface and reading through the concrete row shows that both work on the
  // same column.
  IDbPendConnection& pending = *request;
  pending.SetSenderID(4300);
  pending.SetSenderStatus(DbStatusMasterKeys::Sent);
  EXPECT_EQ(request->RequesterMRID(), 4300);
  EXPECT_EQ(pending.SenderStatus(), DbStatusMasterKeys::Sent);
  EXPECT_EQ(pending.InterestList(), request->InterestList());
  // Attached after the two setters above, so their events are not counted and an entry here could
  // come from Updated() alone.
  Recorder recorder(*request);
  pending.Updated();
  EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(ConnectionTables, DeepCopyIsIndependentNotLiveAndHasNoKey) {
  const auto source = Live(FromJson<DbRequestedConnectionsMaster>({
      {"rowID", 40},
      {"requesterMRID", 4200},
      {"requesteeMRID", 4300},
      {"whyConnect", "met at the fair"},
      {"additionalDetails", "details"},
      {"sphereList", {7, 12}},
      {"interestList", {3}},
      {"respondByDate", "2026-03-01T00:00:00"},
      {"requesteeStatus", 3},
      {"requesterStatus", 3},
      {"status", 3},
  }));
  const auto copy = source->DeepCopy();
  ASSERT_NE(copy, source);
  // The tuple has DEFAULT in the key's place, so the source's key 40 makes no difference here.
  // That the copy has no key is checked separately below.
  EXPECT_EQ(copy->ToRowString(), source->ToRowString());  // every column, respondByDate included
  EXPECT_EQ(copy->Status(), DbStatusMasterKeys::Sent);
  EXPECT_EQ(copy->RequesterStatus(), DbStatusMasterKeys::Sent);
  EXPECT_EQ(copy->RequesteeStatus(), DbStatusMasterKeys::Sent);
  EXPECT_FALSE(copy->FireEvents());
  EXPECT_FALSE(copy->PKeySet());
  // Reading a key that was never set throws instead of returning a placeholder such as 0, so
  // callers must test PKeySet() first.
  EXPECT_THROW((void)copy->RowID(), Platform::InvalidOperationException);

  // Own lists: changing the copy's lists leaves the source's as they were, and the source's
  // handlers hear nothing of the copy.
  Recorder sourceChanges(*source);
  // Two separate list objects are the precondition for the additions below: a shared list would
  // carry 30 over into the source's {7, 12}.
  ASSERT_NE(copy->SphereList(), source->SphereList());
  copy->SphereList()->Add(30);
  copy->InterestList()->Add(4);
  copy->SetRequesteeMRID(4400);
  EXPECT_EQ(source->SphereList()->Snapshot(), (std::vector<std::int64_t>{7, 12}));
  EXPECT_EQ(source->InterestList()->Snapshot(), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(source->RequesteeMRID(), 4300);
  EXPECT_TRUE(sourceChanges.changes.empty());

  // The copy's lists are wired to the copy once it goes live.
  copy->SetFireEvents(true);
  // Subscribed after the earlier edits, so adding 31 is the one change it can record. The list
  // reports it under the owning row's column name.
  Recorder copyChanges(*copy);
  copy->SphereList()->Add(31);
  ASSERT_EQ(copyChanges.changes.size(), 1u);
  EXPECT_EQ(copyChanges.changes[0].column, "rcm.sphereList");
}

// ---- Pending-connection index rows -----------------------------------------------------------

template <typename C>
class IndexRows : public ConnectionTables {};

using IndexRowTypes = ::testing::Types<DbMemRequestedConnectionIn, DbMemRequestedConnectionOut,
                                       DbMemSuggestedConnectionIn, DbMemSuggestedConnectionOut>;
// Instantiates each typed test below once per row type. A further type also needs its own
// PointerOf and ListOf overloads, and a pointer column that the abbreviation test below picks
// correctly.
TYPED_TEST_SUITE(IndexRows, IndexRowTypes);

// These overloads give the typed tests one name for the pointer column, which is RequestID() on
// the request rows and SuggestID() on the suggestion rows.
std::int64_t PointerOf(const DbMemRequestedConnectionIn& r) { return r.RequestID(); }
std::int64_t PointerOf(const DbMemRequestedConnectionOut& r) { return r.RequestID(); }
std::int64_t PointerOf(const DbMemSuggestedConnectionIn& r) { return r.SuggestID(); }
std::int64_t PointerOf(const DbMemSuggestedConnectionOut& r) { return r.SuggestID(); }

// The unnamed pointer is never read; its type alone selects the overload, so callers can pass a
// typed null. Returning the base pointer makes the result comparable with ParentList().
std::shared_ptr<IDbList> ListOf(const DbMemberRoleMaster& role, const DbMemRequestedConnectionIn*) {
  return role.MemRequestedConnectionInList();
}
std::shared_ptr<IDbList> ListOf(const DbMemberRoleMaster& role, const DbMemRequestedConnectionOut*) {
  return role.MemRequestedConnectionOutList();
}
std::shared_ptr<IDbList> ListOf(const DbMemberRoleMaster& role, const DbMemSuggestedConnectionIn*) {
  return role.MemSuggestedConnectionInList();
}
std::shared_ptr<IDbList> ListOf(const DbMemberRoleMaster& role, const DbMemSuggestedConnectionOut*) {
  return role.MemSuggestedConnectionOutList();
}

TYPED_TEST(IndexRows, MadeWithTheMasterKeyPointsAtItWithoutAnEvent) {
  const auto row = TypeParam::Create(901, DbStatusMasterKeys::Sent);
  EXPECT_FALSE(row->FireEvents());
  const IDbMemPendConnection& pending = *row;
  EXPECT_EQ(pending.PendID(), 901);
  EXPECT_EQ(PointerOf(*row), 901);
  row->SetParentID(4200);
  row->SetNum(0);
  // After DEFAULT come the parent 4200, the number 0, the master key 901, a column left unset and
  // the status, 3 for Sent.
  EXPECT_EQ(row->ToRowString(), "(DEFAULT,4200,0,901,NULL,3)");

  // PendID follows the pointer column of a row read from the service.
  const std::string pointer = std::string(TypeParam::Abbr).starts_with("mr") ? "requestID" : "suggestID";
  const auto read = FromJson<TypeParam>({{"rowID", 5}, {"parentID", 4200}, {pointer, 77}, {"status", 6}});
  EXPECT_EQ(static_cast<const IDbMemPendConnection&>(*read).PendID(), 77);
  EXPECT_TRUE(read->IsActive());  // AcceptedWaiting is still pending
}

TYPED_TEST(IndexRows, BelongsToItsOwnListOfTheRole) {
  // The this-> is required: client_ lives in a base class that depends on the template parameter,
  // where an unqualified name is not looked up.
  const auto role = DbMemberRoleMaster::Create(this->client_, 4200, DbStatusMasterKeys::Active);
  const auto row = FromJson<TypeParam>({{"rowID", 5}, {"parentID", 4200}});
  EXPECT_EQ(row->ParentList(), nullptr);
  row->SetDbParent(role);
  const auto list = ListOf(*role, static_cast<const TypeParam*>(nullptr));
  // Without this check a null list on both sides would satisfy the comparison below.
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(row->ParentList(), list);
  std::int64_t pid = -1;
  // Just the returned info is checked here: this row is given no permissions key, so pid has no
  // expected value.
  EXPECT_NE(row->GetPermissionsInfo(typeid(TypeParam), pid, false), nullptr);

  const auto other = DbMemberRoleMaster::Create(this->client_, 4300, DbStatusMasterKeys::Active);
  // The row still carries parentID 4200, so the role with key 4300 is rejected, as it is for
  // member connections.
  EXPECT_THROW(row->SetDbParent(other), Platform::ArgumentException);
}

}  // namespace
}  // namespace Kelvora::Client::Tables
