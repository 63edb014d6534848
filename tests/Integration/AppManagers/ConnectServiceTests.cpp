// Establishing, accepting and confirming connections against the test service, one device per
// member: the sender's device writes the pending connection and its index rows as sending does,
// each receiver accepts on a device of its own (a fresh client and managers), and what the
// service holds afterwards is read back by the sender's client or by a reader of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "tests/Integration/AppManagers/ConnectTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberData;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Drives accepting, confirming and joining through the Extensions functions and compares the
// statuses, dates, keys and sphere lists left in the service with expected values. A test makes
// members through writer, sends on an opened device, accepts on a device and calls Settle before
// reading, because updates may still be on their way when the call returns. Open and Enter swap
// the app's manager slots, so an earlier device has to be entered again before the test goes back
// to it. Expected failures are produced on purpose by holding a request, constraining a table or
// deleting a row under a loaded object.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// The acceptance lines of the request's and the suggestion's lives, step by step: each
// acceptance runs on the accepting member's own device and the service is read afterwards.
TEST_F(Connecting, AcceptingFollowsTheLivesOfRequestsAndSuggestions) {
  // Five separate members keep the request and the suggestion from sharing a role. No acceptance
  // of one can therefore settle the other, which would happen if both concerned the same pair.
  const auto requester = NewMember();
  const auto requestee = NewMember();
  const auto suggester = NewMember();
  const auto suggestee1 = NewMember();
  const auto suggestee2 = NewMember();
  const auto senders = Open();
  const auto request = SendRequest(*senders, requester, requestee);
  const auto suggestion = SendSuggestion(*senders, suggester, suggestee1, suggestee2);

  // The vectors are compared whole with those built after the acceptance, so their lengths must
  // fit the branch: a request has one party and two index rows, a suggestion two parties and three
  // index rows.
  struct Step {
    const char* name;
    bool isRequest;
    std::int64_t actor;
    std::optional<bool> answer;  // a suggestion's
    S status;
    S senderStatus;
    std::vector<S> parties;  // requestee, or suggestee 1 and 2
    std::vector<S> indexes;  // the sender's Out row, then the receivers' In rows
    std::vector<bool> responded;
    bool connected;
  };
  // The order matters, as the last two steps act on the same suggestion. Suggestee 2's acceptance
  // answers false and leaves the suggestion Sent with that side AcceptedWaiting; suggestee 1's
  // then answers true and turns both sides, the suggester's status and the three index rows to
  // Accepted.
  const std::vector<Step> steps = {
      {"request accepted",
       true,
       requestee,
       std::nullopt,
       S::Accepted,
       S::Accepted,
       {S::Accepted},
       {S::Accepted, S::Accepted},
       {true},
       true},
      {"suggestee 2 accepts first",
       false,
       suggestee2,
       false,
       S::Sent,
       S::Sent,
       {S::Sent, S::AcceptedWaiting},
       {S::Sent, S::Sent, S::AcceptedWaiting},
       {false, true},
       false},
      {"suggestee 1 accepts second",
       false,
       suggestee1,
       true,
       S::Accepted,
       S::Accepted,
       {S::Accepted, S::Accepted},
       {S::Accepted, S::Accepted, S::Accepted},
       {true, true},
       true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // A new device per step has loaded nothing from the step before, so the second suggestee
    // learns of the first one's waiting status from the service and not from a shared client.
    const auto device = Open();
    const auto mine = device->Role(step.actor);
    if (step.isRequest) {
      const auto pending = Wait(Extensions::GetReqIn(*mine));
      ASSERT_EQ(pending.size(), 1u);
      const auto sides = Wait(Extensions::Accept(pending[0]));
      ASSERT_EQ(sides.size(), 2u);
      // The returned pair has a fixed order that other tests rely on: the requester's row first,
      // then the requestee's, each pointing to the other role.
      EXPECT_EQ(sides[0]->ParentID(), requester);
      EXPECT_EQ(sides[0]->ToMemberRoleID(), requestee);
      EXPECT_EQ(sides[1]->ParentID(), requestee);
      EXPECT_EQ(sides[1]->ToMemberRoleID(), requester);
    } else {
      const auto pending = Wait(Extensions::GetSugIn(*mine));
      ASSERT_EQ(pending.size(), 1u);
      // The bool answer is compared with an optional, and an empty optional equals neither true
      // nor false. A suggestion step therefore has to state its answer.
      EXPECT_EQ(Wait(Extensions::Accept(pending[0], step.actor)), step.answer);
    }
    // Waits for the device's outstanding updates and expects no failures among them. Without it
    // the reads below could still find the old statuses.
    Settle(*device);

    std::vector<S> parties;
    std::vector<S> indexes;
    std::vector<bool> responded;
    std::vector<bool> listed;  // still in the receivers' pending lists
    // These start as the request's pair and are replaced in the suggestion branch, so the
    // connection check at the end of the step works for both kinds.
    std::int64_t a = requester;
    std::int64_t b = requestee;
    if (step.isRequest) {
      const auto read = Read<DbRequestedConnectionsMaster>(request.row->RowID());
      EXPECT_EQ(read->Status(), step.status);
      EXPECT_EQ(read->RequesterStatus(), step.senderStatus);
      parties = {read->RequesteeStatus()};
      indexes = {IndexStatus<DbMemRequestedConnectionOut>(request.outRow),
                 IndexStatus<DbMemRequestedConnectionIn>(request.inRow)};
      responded = {read->RequesteeResponseDate().has_value()};
      // This goes through the accepting device, which had the pending entry loaded, so it also
      // shows that the device's own list drops the request and not just the service's.
      listed = {!Wait(Extensions::GetReqIn(*device->Role(requestee))).empty()};
    } else {
      const auto read = Read<DbSuggestedConnectionsMaster>(suggestion.row->RowID());
      EXPECT_EQ(read->Status(), step.status);
      EXPECT_EQ(read->SuggesterStatus(), step.senderStatus);
      parties = {read->Suggestee1Status(), read->Suggestee2Status()};
      indexes = {IndexStatus<DbMemSuggestedConnectionOut>(suggestion.outRow),
                 IndexStatus<DbMemSuggestedConnectionIn>(suggestion.in1Row),
                 IndexStatus<DbMemSuggestedConnectionIn>(suggestion.in2Row)};
      responded = {read->Suggestee1ResponseDate().has_value(), read->Suggestee2ResponseDate().has_value()};
      a = suggestee1;
      b = suggestee2;
    }
    EXPECT_EQ(parties, step.parties);
    EXPECT_EQ(indexes, step.indexes);
    EXPECT_EQ(responded, step.responded);
    if (step.isRequest) {
      EXPECT_THAT(listed, ElementsAre(false));
    }

    // A pending index row (AcceptedWaiting too) keeps the connection in its party's list.
    if (!step.isRequest) {
      Client::KelvoraClient reader(BaseUrl());
      const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(step.actor));
      const auto active = Wait(role->MemSuggestedConnectionInList()->TypedGetActive());
      // After suggestee 2 accepts first, that member's list still holds one entry. After suggestee
      // 1 completes the suggestion, that member's list is empty.
      EXPECT_EQ(active.size(), step.connected ? 0u : 1u);
    }

    // The sender's client reads both sides.
    Enter(*senders);
    const auto client = senders->Client();
    if (step.connected) {
      EXPECT_THAT(ConnectedTo(*client, a), ElementsAre(b));
      EXPECT_THAT(ConnectedTo(*client, b), ElementsAre(a));
    } else {
      // ConnectionsOf returns rows of any status, unlike ConnectedTo, so even an inactive row
      // written too early would fail here.
      EXPECT_THAT(ConnectionsOf(*client, a), IsEmpty());
      EXPECT_THAT(ConnectionsOf(*client, b), IsEmpty());
    }
  }
}

// One side written from an in-memory pending connection: a new row, an Active row, an ended
// row, the no-sphere marker and no spheres at all.
TEST_F(Connecting, AddConnectionMakesReusesOrRenewsTheRoleRowAndJoinsItsSpheres) {
  enum class Before { None, Active, Inactive };
  // connectionSpheres goes into the pending connection, rowSpheres is what the connection row must
  // list afterwards, and joined is what the owner's own sphere rows must hold. They differ where a
  // sphere is repeated or is the -1 marker.
  struct Case {
    const char* name;
    Before before;
    std::vector<std::int64_t> connectionSpheres;
    std::vector<std::int64_t> rowSpheres;
    std::vector<std::int64_t> joined;  // the role's sphere rows afterwards
  };
  // An earlier row starts with sphere 3. Active merges: 3 is there already, 8 comes twice but is
  // added once, and 9 is new, giving 3, 8, 9. Inactive starts afresh: 3 is gone and just 8
  // remains. The marker -1 is dropped from both the row and the joined spheres.
  const std::vector<Case> cases = {
      {"new row", Before::None, {3, 8}, {3, 8}, {3, 8}},
      {"active row gains what it lacks", Before::Active, {3, 8, 8, 9}, {3, 8, 9}, {3, 8, 9}},
      {"ended row renewed", Before::Inactive, {8}, {8}, {8}},
      {"no main sphere", Before::None, {-1, 8}, {8}, {8}},
      {"no spheres", Before::None, {}, {}, {}},
  };
  const auto earlier = Platform::DateTime(2026, 1, 2, 3, 4, 5, Platform::DateTimeKind::Local);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = NewMember();
    // The other role's account is Business while an earlier row says Free, so the type read back
    // tells whether it was taken from the account or left alone.
    const auto other = NewMember(kBusiness);
    std::optional<std::int64_t> existingID;
    if (c.before != Before::None) {
      // The earlier row gets values that differ from what a new connection would bring, such as
      // reason 2 against kReason, which is 4. Each column read back then shows whether it was kept
      // or reset.
      auto row = DbRow::Create<DbMemberConnections>(c.before == Before::Active ? S::Active : S::Inactive);
      row->SetToMemberRoleID(other);
      row->SetToMembershipType(kFree);  // not what the account says now
      row->SetDateConnected(earlier);
      row->SetFavorite(true);
      row->SetMemberPhotoID(77);
      row->SetMyNotes("mine");
      row->SetReason(2);
      row->SphereConnectionList()->SetItems(std::vector<std::int64_t>{3});
      const auto role = Wait(writer.GetRow<DbMemberRoleMaster>(owner));
      Wait(role->MemberConnectionsList()->Add(row));
      existingID = row->RowID();
    }
    const auto device = Open();
    // This connection is never inserted. AddConnection has to work from its columns alone, with
    // the role to write for and the role to point to passed in separately.
    auto connection = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    connection->SetRequesterMRID(other);
    connection->SetRequesteeMRID(owner);
    Fill(*connection, c.connectionSpheres, {});
    // Drops the requests made while opening the device, so the later check for updates looks at
    // what happened from here on.
    transport->Clear();

    const auto row = Wait(Extensions::AddConnection(connection, device->Role(owner), other));
    Settle(*device);

    const auto rows = ConnectionsOf(*device->Client(), owner);
    ASSERT_EQ(rows.size(), 1u);
    const auto& read = rows[0];
    EXPECT_EQ(read->RowID(), row->RowID());
    if (existingID) {
      // An ended row is renewed under its old key, not replaced by a second row; together with the
      // size check this keeps one row per pair and side.
      EXPECT_EQ(read->RowID(), *existingID);
    }
    EXPECT_EQ(read->Status(), S::Active);
    EXPECT_EQ(read->ToMemberRoleID(), other);
    EXPECT_EQ(read->SphereConnectionList()->Snapshot(), c.rowSpheres);
    // Just an Active row keeps its personal columns. Renewing an ended row resets the reason to 4,
    // clears the favorite, photo and notes, and gives it a later connection date.
    const bool kept = c.before == Before::Active;
    EXPECT_EQ(read->Reason(), kept ? 2 : kReason);
    EXPECT_EQ(read->Favorite(), kept);
    EXPECT_EQ(read->MemberPhotoID(), kept ? std::optional<std::int64_t>(77) : std::nullopt);
    EXPECT_EQ(read->MyNotes(), kept ? std::optional<std::string>("mine") : std::nullopt);
    // A new row takes Business from the other role's account. Both reused rows stay Free, so
    // renewal does not refresh this column although it resets others.
    EXPECT_EQ(read->ToMembershipType(), c.before == Before::None ? kBusiness : kFree);
    if (kept) {
      EXPECT_EQ(read->DateConnected(), earlier);
    } else {
      EXPECT_GT(read->DateConnected(), earlier);
    }
    if (c.before == Before::None) {
      // Everything travels with the insert: no column of the new row is updated.
      for (const auto& request : transport->Requests()) {
        EXPECT_FALSE(request.Method == "PATCH" && request.Path.starts_with("database/mc2/")) << request.Path;
      }
    }

    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> joined;
    // Every joined sphere should record the other role exactly once. In the Active case this
    // includes sphere 3, which the earlier row listed but for which the setup writes no sphere row
    // itself, so joining cannot be limited to newly added spheres.
    for (const auto id : c.joined) joined.emplace_back(id, std::vector<std::int64_t>{other});
    EXPECT_EQ(SpheresOf(owner), joined);
  }
}

// Accepting one request also accepts the other role's own request and a suggestion that
// introduces the two roles; each side ends with one row and the nesting ends.
TEST_F(Connecting, OtherPendingConnectionsOfThePairAreAcceptedInsideTheCall) {
  // Three pending connections cover the same pair: a to b with sphere 5, b to a without spheres,
  // and c introducing both. Accepting any of them could lead to the others, so the nested
  // acceptances must stop once nothing is pending.
  const auto a = NewMember();
  const auto b = NewMember();
  const auto c = NewMember();
  const auto senders = Open();
  const auto aToB = SendRequest(*senders, a, b, {5});
  const auto bToA = SendRequest(*senders, b, a);
  const auto introduction = SendSuggestion(*senders, c, a, b);

  const auto device = Open();
  const auto pending = Wait(Extensions::GetReqIn(*device->Role(b)));
  // Only a's request is in b's incoming list; b's own request sits in a's. The single Accept below
  // is thus given a's request, and the other two connections have to be found from there.
  ASSERT_EQ(pending.size(), 1u);
  ASSERT_EQ(pending[0]->RowID(), aToB.row->RowID());
  const auto sides = Wait(Extensions::Accept(pending[0]));
  Settle(*device);

  for (const auto& request : {aToB, bToA}) {
    const auto read = Read<DbRequestedConnectionsMaster>(request.row->RowID());
    EXPECT_EQ(read->Status(), S::Accepted);
    EXPECT_EQ(read->RequesteeStatus(), S::Accepted);
    EXPECT_EQ(IndexStatus<DbMemRequestedConnectionOut>(request.outRow), S::Accepted);
    EXPECT_EQ(IndexStatus<DbMemRequestedConnectionIn>(request.inRow), S::Accepted);
  }
  // Neither suggestee accepted the introduction directly, yet both sides must be Accepted and not
  // AcceptedWaiting, as the pair is already connected.
  const auto read = Read<DbSuggestedConnectionsMaster>(introduction.row->RowID());
  EXPECT_EQ(read->Status(), S::Accepted);
  EXPECT_EQ(read->Suggestee1Status(), S::Accepted);
  EXPECT_EQ(read->Suggestee2Status(), S::Accepted);
  EXPECT_EQ(IndexStatus<DbMemSuggestedConnectionIn>(introduction.in1Row), S::Accepted);
  EXPECT_EQ(IndexStatus<DbMemSuggestedConnectionIn>(introduction.in2Row), S::Accepted);

  Enter(*senders);
  const auto aRows = ConnectionsOf(*senders->Client(), a);
  const auto bRows = ConnectionsOf(*senders->Client(), b);
  ASSERT_EQ(aRows.size(), 1u);
  ASSERT_EQ(bRows.size(), 1u);
  // The nested acceptances have to reuse the rows that the outer call returns. Equal keys and a
  // size of one on both sides show that no second row was made on the way.
  EXPECT_EQ(aRows[0]->RowID(), sides[0]->RowID());
  EXPECT_EQ(bRows[0]->RowID(), sides[1]->RowID());
  // Sphere 5 came with a's own request. The other two connections carry no spheres, and accepting
  // them must not empty the list.
  EXPECT_EQ(aRows[0]->SphereConnectionList()->Snapshot(), std::vector<std::int64_t>{5});
}

// A repeated acceptance by the same suggestee must not be taken for the other one's answer: both
// rounds answer false, no connection row appears and suggestee 2 stays Sent. The second round can
// still find the suggestion because an AcceptedWaiting index row counts as pending.
TEST_F(Connecting, ASuggesteeAcceptingTwiceStaysWaitingWithANewTime) {
  const auto suggester = NewMember();
  const auto first = NewMember();
  const auto second = NewMember();
  const auto sent = SendSuggestion(*Open(), suggester, first, second);

  // The service keeps whole seconds: an old time in between shows the renewal.
  const auto oldTime = Platform::DateTime(2026, 1, 2, 3, 4, 5, Platform::DateTimeKind::Local);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto device = Open();
    const auto pending = Wait(Extensions::GetSugIn(*device->Role(first)));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(Wait(Extensions::Accept(pending[0], first)));
    Settle(*device);
    const auto read = Read<DbSuggestedConnectionsMaster>(sent.row->RowID());
    EXPECT_EQ(read->Suggestee1Status(), S::AcceptedWaiting);
    EXPECT_EQ(read->Suggestee2Status(), S::Sent);
    EXPECT_EQ(IndexStatus<DbMemSuggestedConnectionIn>(sent.in1Row), S::AcceptedWaiting);
    ASSERT_TRUE(read->Suggestee1ResponseDate().has_value());
    EXPECT_GT(*read->Suggestee1ResponseDate(), oldTime);
    // Sets the stored time back after the check. In the second round the comparison with oldTime
    // holds only if accepting again writes a new response time; otherwise this old value would be
    // read.
    Wait(writer.GetRow<DbSuggestedConnectionsMaster>(sent.row->RowID(), false))->SetSuggestee1ResponseDate(oldTime);
    // The old time has to be in the service before the next round's acceptance, or this update
    // could land after it and overwrite the renewed time.
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    EXPECT_THAT(ConnectionsOf(*device->Client(), first), IsEmpty());
  }
}

TEST_F(Connecting, OnlyASuggesteeMayAcceptAndNothingIsSentOtherwise) {
  const auto suggester = NewMember();
  const auto first = NewMember();
  const auto second = NewMember();
  const auto device = Open();
  const auto sent = SendSuggestion(*device, suggester, first, second);
  // Three ways of not being a suggestee: the suggester, who does belong to the suggestion; an id
  // that this test never creates; and the None value.
  for (const std::int64_t id : {suggester, std::int64_t{424200}, DbMemberRoleMaster::None}) {
    SCOPED_TRACE(id);
    transport->Clear();
    // A try block is used instead of EXPECT_THROW because the message and the parameter name are
    // checked too. ADD_FAILURE covers the case where nothing is thrown.
    try {
      (void)Wait(Extensions::Accept(sent.row, id));
      ADD_FAILURE() << "accepted";
    } catch (const Platform::ArgumentException& e) {
      EXPECT_EQ(e.Message(), "A member not part of this connection tried to accept it.");
      EXPECT_EQ(e.ParamName(), "memberRoleID");
    }
    Settle(*device);
    // An empty list means the refusal comes before any request at all, reads included. The row
    // passed in must be untouched as well, since changing its columns first would leave a false
    // status in memory.
    EXPECT_THAT(transport->Requests(), IsEmpty());
    EXPECT_EQ(sent.row->Suggestee1Status(), S::Sent);
    EXPECT_FALSE(sent.row->Suggestee1ResponseDate().has_value());
  }
}

// Each suggestee on a device of its own, both having loaded the suggestion while it was Sent.
// The second acceptance must see the first one, which its device never loaded.
TEST_F(Connecting, ASuggestionAcceptedOnTwoDevicesConnects) {
  const auto suggester = NewMember();
  const auto first = NewMember();
  const auto second = NewMember();
  const auto sent = SendSuggestion(*Open(), suggester, first, second);
  const auto firstDevice = Open();
  const auto loaded = Wait(Extensions::GetSugIn(*firstDevice->Role(first)));
  ASSERT_EQ(loaded.size(), 1u);
  // Secures the starting point: this device's copy says that suggestee 2 has not answered. If it
  // were already waiting, the test would pass without the service being read again.
  ASSERT_EQ(loaded[0]->Suggestee2Status(), S::Sent);

  const auto secondDevice = Open();
  EXPECT_FALSE(Wait(Extensions::Accept(Wait(Extensions::GetSugIn(*secondDevice->Role(second)))[0], second)));
  Settle(*secondDevice);

  Enter(*firstDevice);
  // The copy in loaded was read before the other device accepted. The answer can be true only if
  // Accept looks at the service's present statuses and not just at this copy.
  EXPECT_TRUE(Wait(Extensions::Accept(loaded[0], first)));
  Settle(*firstDevice);
  EXPECT_EQ(Read<DbSuggestedConnectionsMaster>(sent.row->RowID())->Status(), S::Accepted);
  EXPECT_THAT(ConnectedTo(*firstDevice->Client(), first), ElementsAre(second));
  EXPECT_THAT(ConnectedTo(*firstDevice->Client(), second), ElementsAre(first));

  // Confirming again finds both rows, suggestee 1's first.
  const auto sides = Wait(Extensions::Confirm(loaded[0]));
  ASSERT_EQ(sides.size(), 2u);
  EXPECT_EQ(sides[0]->ParentID(), first);
  EXPECT_EQ(sides[1]->ParentID(), second);
  Settle(*firstDevice);
  // Confirm may run again on a completed suggestion: it returns the existing rows and adds none,
  // so the count stays at one.
  EXPECT_EQ(ConnectionsOf(*firstDevice->Client(), first).size(), 1u);
}

// Both suggestees accept at once: the other device's waiting status reaches the service while
// this device's own is still on its way, so each saw the other as Sent at first. Reading again
// once its own write is through, this device confirms.
TEST_F(Connecting, AnAcceptanceMadeWhileTheOwnWasOnItsWayIsSeenAfterIt) {
  const auto suggester = NewMember();
  const auto first = NewMember();
  const auto second = NewMember();
  const auto sent = SendSuggestion(*Open(), suggester, first, second);
  const auto device = Open();
  const auto mine = Wait(Extensions::GetSugIn(*device->Role(first)))[0];
  // Holds back just the update that carries this device's own suggestee status. Other requests
  // pass, so the acceptance gets as far as its own write and stops there.
  transport->Hold([](const Client::HttpRequest& request) {
    return request.Method == "PATCH" && request.Body.find("suggestee1Status") != std::string::npos;
  });
  auto accepting = Extensions::Accept(mine, first);
  // Makes the overlap certain instead of a matter of timing: the other side's status is written
  // only after this device's update has been issued and caught.
  ASSERT_TRUE(transport->WaitHeld(1));

  // The other suggestee's device, as its acceptance writes.
  const auto theirs = Wait(writer.GetRow<DbSuggestedConnectionsMaster>(sent.row->RowID(), false));
  theirs->SetSuggestee2Status(S::AcceptedWaiting);
  Wait(writer.GetRow<DbMemSuggestedConnectionIn>(sent.in2Row, false))->SetStatus(S::AcceptedWaiting);
  // The other side's status must be stored before the release. Otherwise the read after this
  // device's own write could still find Sent, and the acceptance would answer false.
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  transport->Release();
  EXPECT_TRUE(Wait(std::move(accepting)));
  Settle(*device);
  const auto read = Read<DbSuggestedConnectionsMaster>(sent.row->RowID());
  EXPECT_EQ(read->Status(), S::Accepted);
  EXPECT_THAT(ConnectedTo(*device->Client(), first), ElementsAre(second));
}

// An acceptance waits for its own waiting status only: when the service refuses it, the
// acceptance fails (the service keeps Sent, so the other suggestee's acceptance cannot confirm
// against it); a failed update of another row on the device meanwhile is not the acceptance's
// and stays for whoever waits for the client.
TEST_F(Connecting, AnAcceptanceFailsWithItsRefusedWaitingStatusAndLeavesOtherFailures) {
  const auto suggester = NewMember();
  {
    SCOPED_TRACE("the waiting status refused");
    const auto first = NewMember();
    const auto second = NewMember();
    const auto sent = SendSuggestion(*Open(), suggester, first, second);
    const auto device = Open();
    const auto mine = Wait(Extensions::GetSugIn(*device->Role(first)))[0];
    // The database itself refuses the waiting status, so the failure comes back through the
    // service as a real rejected update.
    Sql(R"(ALTER TABLE "scm" ADD CONSTRAINT "refusewaiting" CHECK ("suggestee1status" <> 6))");
    // A shared_ptr runs its deleter even for a null pointer, so the constraint is dropped when the
    // block ends, also after a failed assertion or an exception. The next block needs it gone, as
    // its acceptance has to store the waiting status.
    const std::shared_ptr<void> dropped(nullptr,
                                        [](void*) { Sql(R"(ALTER TABLE "scm" DROP CONSTRAINT "refusewaiting")"); });
    EXPECT_THROW(Wait(Extensions::Accept(mine, first)), Client::HttpRequestException);
    // Settle expects no failures, so the refused update must have been handed to the acceptance
    // that threw and not be reported a second time to whoever waits for the client.
    Settle(*device);
    EXPECT_EQ(Read<DbSuggestedConnectionsMaster>(sent.row->RowID())->Suggestee1Status(), S::Sent);
    EXPECT_THAT(ConnectionsOf(*device->Client(), first), IsEmpty());
  }
  {
    SCOPED_TRACE("another row's update fails meanwhile");
    const auto first = NewMember();
    const auto second = NewMember();
    const auto sent = SendSuggestion(*Open(), suggester, first, second);
    const auto bystander = NewMember();
    const auto device = Open();
    const auto mine = Wait(Extensions::GetSugIn(*device->Role(first)))[0];
    const auto gone = device->Role(bystander);
    // Deletes the role behind the device's back while its object stays loaded. The name change
    // below then updates a row that no longer exists, which gives a failure unrelated to the
    // acceptance.
    Sql(Platform::Format(R"(DELETE FROM "mrm" WHERE "memberroleid" = {0})", bystander));
    gone->SetFirstName("Bea");
    EXPECT_FALSE(Wait(Extensions::Accept(mine, first)));
    // Settle would fail here, since one failure is expected. It must still be waiting for this
    // caller after Accept has finished, and must name the bystander's row object.
    const auto failures = Wait(device->Client()->WaitUntilFinished());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Row, gone);
    EXPECT_EQ(Read<DbSuggestedConnectionsMaster>(sent.row->RowID())->Suggestee1Status(), S::AcceptedWaiting);
  }
}

// A project invitation: the invitee's membership rows become Active with its joining date; the
// sender's and the owner's rows stay as they were.
TEST_F(Connecting, AcceptingAProjectInvitationCompletesOnlyTheInviteesMembership) {
  struct Case {
    const char* name;
    bool bySuggestion;
    bool hasFeatureID;
    bool inviteeHasRows;
    bool joins;
  };
  // Joining needs both the project's key in the feature columns and membership rows for the
  // invitee; the last two cases each lack one of them. The members still become connected in every
  // case.
  const std::vector<Case> cases = {
      {"owner's request", false, true, true, true},
      {"suggestion to the owner", true, true, true, true},
      {"no project key", false, false, true, false},
      {"invitee without rows", false, true, false, false},
  };
  const auto joinedBefore = Platform::DateTime(2026, 2, 3, 4, 5, 6, Platform::DateTimeKind::Local);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto owner = NewMember();
    const auto invitee = NewMember();
    const auto suggester = NewMember();
    auto project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(owner);
    project->SetName("Bridge");
    project->SetPermissionsID(5);
    Wait(writer.Insert(project));
    // Membership rows on both sides: the owner's Active, the invitee's Invited.
    const auto addMembership = [&](std::int64_t roleID, S status, std::optional<Platform::DateTime> joined) {
      auto member = DbRow::Create<DbProjectMembers>(status);
      member->SetMemberRoleID(roleID);
      member->SetDateJoined(joined);
      Wait(project->ProjectMembersList()->Add(member));
      auto memberProject = DbRow::Create<DbMemberProjects>(status);
      memberProject->SetProjectID(project->RowID());
      memberProject->SetProjectMembersRowID(member->RowID());
      Wait(Wait(writer.GetRow<DbMemberRoleMaster>(roleID))->MemberProjectsList()->Add(memberProject));
      return std::make_pair(member->RowID(), memberProject->RowID());
    };
    const auto ownerRows = addMembership(owner, S::Active, joinedBefore);
    std::optional<std::pair<std::int64_t, std::int64_t>> inviteeRows;
    if (c.inviteeHasRows) inviteeRows = addMembership(invitee, S::Invited, std::nullopt);
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    const Feature feature{158, c.hasFeatureID ? std::optional<std::int64_t>(project->RowID()) : std::nullopt};

    const auto senders = Open();
    // Warnings from the setup are dropped, as the last case compares the whole list of warnings.
    log.Clear();
    if (c.bySuggestion) {
      const auto sent = SendSuggestion(*senders, suggester, invitee, owner, feature);
      // The owner, suggestee 2, accepts first and the invitee last, so the invitee's acceptance
      // completes the suggestion. The owner being a party must not touch the owner's membership.
      for (const auto actor : {owner, invitee}) {
        const auto device = Open();
        (void)Wait(Extensions::Accept(Wait(Extensions::GetSugIn(*device->Role(actor)))[0], actor));
        Settle(*device);
      }
    } else {
      SendRequest(*senders, owner, invitee, {}, feature);
      const auto device = Open();
      (void)Wait(Extensions::Accept(Wait(Extensions::GetReqIn(*device->Role(invitee)))[0]));
      Settle(*device);
    }

    Enter(*senders);
    EXPECT_THAT(ConnectedTo(*senders->Client(), invitee), ElementsAre(owner));
    EXPECT_THAT(ConnectedTo(*senders->Client(), owner), ElementsAre(invitee));
    const auto ownerMember = Read<DbProjectMembers>(ownerRows.first);
    EXPECT_EQ(ownerMember->Status(), S::Active);
    // The owner's joining date was set to a known value, so a completion applied to the wrong side
    // would show here as a changed date even though the status is Active either way.
    EXPECT_EQ(ownerMember->DateJoined(), joinedBefore);
    EXPECT_EQ(Read<DbMemberProjects>(ownerRows.second)->Status(), S::Active);
    if (inviteeRows) {
      const auto member = Read<DbProjectMembers>(inviteeRows->first);
      EXPECT_EQ(member->Status(), c.joins ? S::Active : S::Invited);
      EXPECT_EQ(member->DateJoined().has_value(), c.joins);
      EXPECT_EQ(Read<DbMemberProjects>(inviteeRows->second)->Status(), c.joins ? S::Active : S::Invited);
    } else {
      // Queued log entries have to be delivered before the warnings are read. Both missing rows
      // are reported, the project's member row first, and neither stops the connection.
      Platform::Log::DeliverQueued();
      EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("without an active project-member row"),
                                              HasSubstr("without an active member-project row")));
    }
  }
}

// Accepting an accepted request again rewrites its columns, leaves its inactive index rows as
// they are and finds both rows Active again.
TEST_F(Connecting, ReacceptingAnAcceptedRequestRewritesItsColumnsAndFindsBothRows) {
  const auto requester = NewMember();
  const auto requestee = NewMember();
  const auto senders = Open();
  const auto sent = SendRequest(*senders, requester, requestee, {6});
  const auto device = Open();
  const auto firstSides = Wait(Extensions::Accept(Wait(Extensions::GetReqIn(*device->Role(requestee)))[0]));
  Settle(*device);

  // Meanwhile the service holds another requestee status, an old response time (it keeps whole
  // seconds) and another inactive In row status.
  const auto oldTime = Platform::DateTime(2026, 1, 2, 3, 4, 5, Platform::DateTimeKind::Local);
  const auto stored = Wait(writer.GetRow<DbRequestedConnectionsMaster>(sent.row->RowID(), false));
  stored->SetRequesteeStatus(S::Declined);
  stored->SetRequesteeResponseDate(oldTime);
  Wait(writer.GetRow<DbMemRequestedConnectionIn>(sent.inRow, false))->SetStatus(S::Declined);
  EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());

  const auto again = Open();
  // The request is fetched by its key because its In row is no longer pending, so GetReqIn would
  // not list it. Its requestee status now reads Declined, which accepting must overwrite.
  const auto request = Wait(again->Client()->GetRow<DbRequestedConnectionsMaster>(sent.row->RowID(), false));
  const auto sides = Wait(Extensions::Accept(request));
  Settle(*again);

  const auto read = Read<DbRequestedConnectionsMaster>(sent.row->RowID());
  EXPECT_EQ(read->RequesteeStatus(), S::Accepted);
  EXPECT_EQ(read->RequesterStatus(), S::Accepted);
  ASSERT_TRUE(read->RequesteeResponseDate().has_value());
  EXPECT_GT(*read->RequesteeResponseDate(), oldTime);
  // Accept changes pending index rows only. The In row was set to Declined in the meantime and
  // stays so, although the request's own requestee status goes back to Accepted.
  EXPECT_EQ(IndexStatus<DbMemRequestedConnectionIn>(sent.inRow), S::Declined);
  EXPECT_EQ(IndexStatus<DbMemRequestedConnectionOut>(sent.outRow), S::Accepted);
  ASSERT_EQ(sides.size(), 2u);
  // Equal keys show that the second acceptance found the rows of the first instead of inserting
  // new ones.
  EXPECT_EQ(sides[0]->RowID(), firstSides[0]->RowID());
  EXPECT_EQ(sides[1]->RowID(), firstSides[1]->RowID());
  Enter(*senders);
  EXPECT_THAT(ConnectedTo(*senders->Client(), requester), ElementsAre(requestee));
  EXPECT_THAT(ConnectedTo(*senders->Client(), requestee), ElementsAre(requester));
  // Sphere 6 was joined by both acceptances, yet it must list the requestee once, so joining has
  // to skip a role that is already recorded.
  const std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> joined = {{6, {requestee}}};
  EXPECT_EQ(SpheresOf(requester), joined);
}

}  // namespace
}  // namespace Kelvora::App::Testing
