// The connection home on the test service: its counters come from the signed-in role's counter
// columns without a request, and its buttons open their screens with their arguments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LC/LCHomeScreenScript.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemRequestedConnectionIn;
using Client::Tables::DbMemRequestedConnectionOut;
using Client::Tables::DbMemSuggestedConnectionIn;
using Client::Tables::DbMemSuggestedConnectionOut;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kHome = ScreenName::LCHome;
constexpr std::int32_t kPerson = 1;  // the catalogue's free member type

// The helpers write rows as another client would, through the writer and the roles' lists, and do
// not flush. A test therefore sets up its members and links, calls Flush once, and only then signs
// in, so that the role it signs in with carries the finished counts.
class ConnectionHome : public ScreenTest {
 protected:
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }
  // The master row goes in first because both link rows carry its row ID: an outgoing one for the
  // requester and an incoming one for the requestee. One call thus raises a counter on each side.
  void Request(const Member& from, const Member& to) {
    auto request = DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(from.role->MemberRoleID());
    request->SetRequesteeMRID(to.role->MemberRoleID());
    Client::ServiceTesting::Wait(writer.Insert(request));
    Client::ServiceTesting::Wait(
        from.role->MemRequestedConnectionOutList()->Add(DbMemRequestedConnectionOut::Create(request->RowID(), S::Sent)));
    Client::ServiceTesting::Wait(
        to.role->MemRequestedConnectionInList()->Add(DbMemRequestedConnectionIn::Create(request->RowID(), S::Sent)));
  }
  // One suggestion makes three link rows: outgoing for the suggester and incoming for each of the
  // two suggestees.
  void Suggest(const Member& by, const Member& first, const Member& second) {
    auto suggestion = DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    suggestion->SetSuggesterMRID(by.role->MemberRoleID());
    suggestion->SetSuggestee1MRID(first.role->MemberRoleID());
    suggestion->SetSuggestee2MRID(second.role->MemberRoleID());
    Client::ServiceTesting::Wait(writer.Insert(suggestion));
    Client::ServiceTesting::Wait(by.role->MemSuggestedConnectionOutList()->Add(
        DbMemSuggestedConnectionOut::Create(suggestion->RowID(), S::Sent)));
    // Iterating over pointers avoids copying the two Member values into the list.
    for (const auto* suggestee : {&first, &second}) {
      Client::ServiceTesting::Wait(suggestee->role->MemSuggestedConnectionInList()->Add(
          DbMemSuggestedConnectionIn::Create(suggestion->RowID(), S::Sent)));
    }
  }
  // One-sided: only the owner's list gets a row, so the other member's connections stay as they
  // were.
  void Connect(const Member& owner, const Member& to) {
    auto row = DbRow::Create<DbMemberConnections>(S::Active);
    row->SetToMemberRoleID(to.role->MemberRoleID());
    Client::ServiceTesting::Wait(owner.role->MemberConnectionsList()->Add(row));
  }
  std::string Counter(const std::string& name) { return driver.ReadText(Path(kHome, name)); }
  std::string PendingTitle() { return driver.ReadText(Path(ScreenName::LCViewPendConn, "Header/Title")); }
  // The order of the names fixes the order of the expected vectors in the tests; change them
  // together.
  std::vector<std::string> Counters() {
    std::vector<std::string> texts;
    for (const auto* name : {"requestedInNumberText", "requestedOutNumberText", "suggestedInNumberText",
                             "suggestedOutNumberText", "joinRequestNumberText", "sphereNumberText",
                             "affiliateNumberText"}) {
      texts.push_back(Counter(name));
    }
    return texts;
  }
};

TEST_F(ConnectionHome, CountersComeFromTheRolesCounterColumnsWithoutARequest) {
  const auto me = NewMember(std::vector<std::string>{"mia@example.org", "mia.work@example.org"});
  const auto ann = NewMember("ann@example.org");
  const auto bob = NewMember("bob@example.org");
  const auto cara = NewMember("cara@example.org");
  me.account->SetMembershipType(kPerson);  // the pending list reads it
  Request(ann, me);
  Request(bob, me);
  Request(me, cara);
  Suggest(ann, me, bob);
  Suggest(bob, me, cara);
  Suggest(cara, me, ann);
  Connect(me, ann);
  Flush();
  SignIn(me.role);

  // Sign-in makes its own requests, so the transport is cleared here and Reads counts only what
  // opening the home screen causes.
  transport->Clear();
  Open(kHome);
  // Two requests came in (Ann, Bob) and one went out (Cara). Mia is a suggestee in all three
  // suggestions and the suggester in none, giving 3 and 0. Join requests add both incoming kinds,
  // 2 + 3 = 5. No sphere row was written, and the one connection to Ann gives the last 1.
  EXPECT_EQ(Counters(), (std::vector<std::string>{"2", "1", "3", "0", "5", "0", "1"}));
  // Checked before the click below, because the pending list is free to read from the service.
  EXPECT_EQ(transport->Reads(), 0U);

  // The join-requests button lists the incoming requests: the two request cards.
  driver.Click(Path(kHome, "joinRequestsButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LCViewPendConn);
  EXPECT_EQ(PendingTitle(), "Requests Received");
  const auto cards = driver.Find(Path(ScreenName::LCViewPendConn, "Body/contentTransform"));
  ASSERT_TRUE(cards);
  // The button's counter says 5, but the list it opens holds only the two requests; the three
  // suggestions are not among its cards.
  ASSERT_EQ(cards->ChildCount(), 2U);
  EXPECT_EQ(cards->GetChild(0)->Name(), "RequestCard");

  // Another role of the same member: its own counts.
  SignIn(me.roles[1], true);
  Open(kHome);
  // All zeros show that the counts belong to the role and not to the account: the rows above were
  // all written for the first role.
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
}

TEST_F(ConnectionHome, EachButtonOpensItsScreenWithItsArguments) {
  const auto me = NewMember("mia@example.org");
  me.account->SetMembershipType(kPerson);
  Flush();
  SignIn(me.role);
  // A title is given only for the pending lists. Five buttons open that same screen, so the screen
  // name alone could not tell whether the right list was chosen.
  struct Case {
    const char* button;
    ScreenName screen;
    std::vector<bool> args;  // of a screen not built yet
    const char* title;       // of a pending list
  };
  // The requestedIn and joinRequests buttons are both expected to lead to the received requests,
  // hence the repeated title.
  const std::vector<Case> cases{
      {"someoneButton", ScreenName::LCSomeone, {}, nullptr},
      {"twoPeopleButton", ScreenName::LCTwo, {}, nullptr},
      {"findOrgsButton", ScreenName::LCFindOrgs, {}, nullptr},
      {"requestedInButton", ScreenName::LCViewPendConn, {}, "Requests Received"},
      {"requestedOutButton", ScreenName::LCViewPendConn, {}, "Requests Sent"},
      {"suggestedInButton", ScreenName::LCViewPendConn, {}, "Suggestions Received"},
      {"suggestedOutButton", ScreenName::LCViewPendConn, {}, "Suggestions Sent"},
      {"joinRequestsButton", ScreenName::LCViewPendConn, {}, "Requests Received"},
      {"expandSpheresButton", ScreenName::LCExpandSpheres, {}, nullptr},
      {"manageAffiliatesButton", ScreenName::LCManageAffiliates, {}, nullptr},
  };
  // Each click leaves the home screen, so every pass opens it again. The trace names the button in
  // a failure message, and a failed ASSERT ends the whole test, leaving later buttons untried.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Open(kHome);
    driver.Click(Path(kHome, c.button));
    Idle();
    ASSERT_EQ(Shown(), c.screen);
    // Compared as text: PendingTitle returns a std::string, so the C string in the table is
    // matched by content and not by address.
    if (c.title) {
      EXPECT_EQ(PendingTitle(), c.title);
      continue;
    }
    // Built: no recorder.
    if (c.screen == ScreenName::LCFindOrgs || c.screen == ScreenName::LCExpandSpheres ||
        c.screen == ScreenName::LCSomeone || c.screen == ScreenName::LCTwo ||
        c.screen == ScreenName::LCManageAffiliates) {
      continue;
    }
    const auto& args = Opened().back().args;
    ASSERT_EQ(args.Count(), static_cast<int>(c.args.size()));
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      bool value = !c.args[i];
      EXPECT_TRUE(args[static_cast<int>(i)].TryGet(value));
      EXPECT_EQ(value, c.args[i]);
    }
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
