// The pending-connection lists on the test service: requests and suggestions sent with the member
// manager (real rows and index rows, one client per member), the titles and card texts from the
// catalogue's starting data, the cards acting on those rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LC/LCViewPendConnScreenScript.h"
#include "Kelvora.App.Screens/LW/LWProjectScreenScript.h"
#include "Platform/Engine/SceneManager.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/LC/PendConnViewScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/Text.h"
#include "Kelvora.Client/WhereQuery.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberConnections;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using S = Client::DbStatusMasterKeys;

// Initialised at namespace scope, so Register() runs during static initialisation, ahead of the
// tests. Nothing here reads the pointer, hence maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kPending = ScreenName::LCViewPendConn;
constexpr std::int32_t kFree = 1;       // the catalogue's person type
constexpr std::int32_t kBusiness = 21;  // the catalogue's organisation type
// Written to FeatureMasterID while FeatureID takes the project's row id; Request sets the two
// together or not at all.
constexpr std::int64_t kProjectInvitation = 158;

// googletest builds a new fixture object for each test, so the constructor makes the five members
// afresh every time. Their names are part of the expected card texts: changing one here means
// changing the strings in the tests too.
class PendingConnections : public ScreenTest {
 protected:
  PendingConnections() {
    me = Person("mia@example.org", "Mia", "Moss");
    ann = Person("ann@example.org", "Ann", "Lee");
    bob = Person("bob@example.org", "Bob", "Ray");
    cara = Person("cara@example.org", "Cara", "Fox");
    org = Person("org@example.org", "Acme", "Works", kBusiness);
  }

  // Creates the member from the email first, then fills in type and names on the account and role
  // rows, and returns once those writes are finished, so a test can use the member at once.
  Member Person(const std::string& email, const std::string& first, const std::string& last,
                std::int32_t type = kFree) {
    auto member = NewMember(email);
    member.account->SetMembershipType(type);
    member.role->SetFirstName(first);
    member.role->SetLastName(last);
    // An empty result is what counts as success here. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value.
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    return member;
  }
  // Sent as the request screen sends it; each send's rows land before the next one starts, so
  // later sends carry later dates.
  std::shared_ptr<DbRequestedConnectionsMaster> Request(const Member& from, const Member& to,
                                                        std::optional<std::int64_t> project = std::nullopt) {
    auto row = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    row->SetRequesterMRID(from.role->MemberRoleID());
    row->SetRequesteeMRID(to.role->MemberRoleID());
    row->SetWhyConnect("we met");
    // Without a project both feature fields stay untouched and the row is a plain request.
    if (project) {
      row->SetFeatureMasterID(kProjectInvitation);
      row->SetFeatureID(*project);
    }
    (void)Run(members->Send(row));
    Run(database->Client()->WaitUntilFinished());
    return row;
  }
  // The tests pass the member whose list they open as the first suggestee and the person being
  // suggested as the second. Like Request, it waits for its rows, so requests and suggestions can
  // be ordered against each other by date.
  std::shared_ptr<DbSuggestedConnectionsMaster> Suggest(const Member& by, const Member& one, const Member& two) {
    auto row = Client::DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    row->SetSuggesterMRID(by.role->MemberRoleID());
    row->SetSuggestee1MRID(one.role->MemberRoleID());
    row->SetSuggestee2MRID(two.role->MemberRoleID());
    row->SetWhyConnect("you should meet");
    (void)Run(members->Send(row));
    Run(database->Client()->WaitUntilFinished());
    return row;
  }

  // Each card of the list as "<template name>: <its first line>".
  std::vector<std::string> Cards() {
    std::vector<std::string> cards;
    const auto list = driver.Find(Path(kPending, "Body/contentTransform"));
    // A list that is not found gives the same empty result as a list without cards.
    if (!list) return cards;
    for (const auto& child : list->Children()) {
      // A card marked for destruction can still be among the children, so it is skipped; otherwise
      // a request just accepted would still be counted.
      if (child->IsDestroyRequested()) continue;
      const auto card = child->GetComponent<UI::LC::PendConnViewScript>();
      const auto text = Platform::Text::StripTags(card->infoText->GetText());
      // Without a line break find returns npos, and substr then keeps the whole text.
      cards.push_back(child->Name() + ": " + text.substr(0, text.find('\n')));
    }
    return cards;
  }
  std::string Title() { return driver.ReadText(Path(kPending, "Header/Title")); }
  // Gives null when the list is missing or empty, so callers assert on the result before using it.
  // Unlike Cards, it does not skip a card marked for destruction.
  std::shared_ptr<UI::LC::PendConnViewScript> FirstCard() {
    const auto list = driver.Find(Path(kPending, "Body/contentTransform"));
    return list && list->ChildCount() > 0 ? list->GetChild(0)->GetComponent<UI::LC::PendConnViewScript>() : nullptr;
  }
  // Clicks and runs the frames until the condition holds, then until all is quiet.
  template <typename F>
  void Click(const std::shared_ptr<Platform::Button>& button, F until) {
    button->Click();
    // The frame limit ends the wait even if the condition never comes true; the checks after the
    // click then show what went wrong.
    driver.RunUntil(until, kManyFrames);
    Idle();
  }
  // Finds the rows under one member's role only. A connection between two people is therefore
  // checked by two calls, one from each side.
  std::vector<std::shared_ptr<DbMemberConnections>> ConnectionsOf(const Member& member) {
    return Client::ServiceTesting::Wait(
        seeder->SearchRows<DbMemberConnections>(Client::WhereQuery::From(DbMemberConnections::GetParentCondition(member.role->MemberRoleID()))));
  }

  Member me, ann, bob, cara, org;
};

// The rows sent here give the four lists 3, 1, 1 and 0 cards, so the empty list and its message
// are covered as well.
TEST_F(PendingConnections, AMembersFourListsShowTheirTitleTemplateAndIndexOrder) {
  Request(ann, me);
  Request(bob, me);
  Request(cara, me);
  Request(me, bob);
  Suggest(ann, me, cara);
  // The first request becomes the newest: the list keeps the index rows' order, not the dates'.
  const auto first = Run(members->GetRole(me.role->MemberRoleID()));
  auto requests = Run(Extensions::GetReqIn(*first));
  // Must stop the test on a wrong count, since front() and back() are undefined on an empty
  // vector.
  ASSERT_EQ(requests.size(), 3U);
  // Ann's request gets Cara's date plus 60 minutes. Sorted by date the list would read Ann, Cara,
  // Bob or, oldest first, Bob, Cara, Ann; the expected Ann, Bob, Cara matches neither.
  requests.front()->SetDateRequested(requests.back()->DateRequested().AddMinutes(60));
  Run(database->Client()->WaitUntilFinished());
  SignIn(me.role);

  // sentIn true picks what was sent to the member, false what the member sent; requested true
  // picks requests, false suggestions. The screen takes them in this order.
  struct Case {
    bool sentIn, requested;
    std::string title;
    std::vector<std::string> cards;
  };
  const std::vector<Case> cases{
      {true, true, "Requests Received",
       {"RequestCard: Ann Lee would like to connect.", "RequestCard: Bob Ray would like to connect.",
        "RequestCard: Cara Fox would like to connect."}},
      {false, true, "Requests Sent", {"RequestCard: You asked Bob Ray to connect."}},
      {true, false, "Suggestions Received", {"SuggestionCard: Ann Lee suggests you connect with Cara Fox."}},
      {false, false, "Suggestions Sent", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Open(kPending, {c.sentIn, c.requested});
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Cards(), c.cards);
    EXPECT_EQ(Visible(kPending, "noneMessage"), c.cards.empty());
  }

  // Back from another screen rebuilds the same list from the two booleans.
  Open(kPending, {true, true});
  // Puts another screen on top, so that GoBack has the list to return to.
  Open(ScreenName::LCHome);
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kPending);
  EXPECT_EQ(Title(), "Requests Received");
  EXPECT_EQ(Cards().size(), 3U);
}

// The suggestion is sent between two requests, so a list grouped by kind would fail: newest first
// gives Cara's request, Bob's suggestion, Ann's request. The request from the organisation to Bob
// belongs to the sent list alone.
TEST_F(PendingConnections, AnOrganisationListsRequestsAndSuggestionsTogetherNewestFirst) {
  Request(ann, org);
  Suggest(bob, org, cara);
  Request(cara, org);
  Request(org, bob);
  SignIn(org.role);
  // Opened for suggestions: an organisation's list ignores that and holds both kinds.
  Open(kPending, {true, false});
  EXPECT_EQ(Title(), "Join Requests");
  // People appear with first and last name, but the suggestion names the organisation by its first
  // name only, "Acme" and not "Acme Works".
  EXPECT_EQ(Cards(), (std::vector<std::string>{"OrgRequestCard: Cara Fox would like to connect.",
                                               "OrgSuggestionCard: Bob Ray suggests Cara Fox joins Acme.",
                                               "OrgRequestCard: Ann Lee would like to connect."}));
  Open(kPending, {false, true});
  EXPECT_EQ(Title(), "Sent by Us");
  EXPECT_EQ(Cards(), (std::vector<std::string>{"OrgRequestCard: You asked Bob Ray to connect."}));
  EXPECT_FALSE(Visible(kPending, "noneMessage"));
}

TEST_F(PendingConnections, AcceptingARequestLeavesBothConnectionRowsActive) {
  Request(ann, me);
  SignIn(me.role);
  Open(kPending, {true, true});
  const auto card = FirstCard();
  ASSERT_TRUE(card);
  // Held weakly, so the test does not itself keep the card's object alive while waiting for it to
  // go.
  const std::weak_ptr<Platform::GameObject> object = card->Owner();
  // Either outcome counts, the object gone or only marked. expired() is asked first because lock()
  // on an expired pointer gives null.
  Click(card->acceptButton, [&] { return object.expired() || object.lock()->IsDestroyRequested(); });
  EXPECT_TRUE(Cards().empty());
  // The card can vanish before the writes are finished, so wait for them before searching the
  // connection rows.
  Run(database->Client()->WaitUntilFinished());

  // One row on each side, each pointing at the other member. The size check also catches a
  // duplicate row and guards the index below.
  const auto mine = ConnectionsOf(me);
  ASSERT_EQ(mine.size(), 1U);
  EXPECT_EQ(mine[0]->ToMemberRoleID(), ann.role->MemberRoleID());
  EXPECT_EQ(mine[0]->Status(), S::Active);
  const auto hers = ConnectionsOf(ann);
  ASSERT_EQ(hers.size(), 1U);
  EXPECT_EQ(hers[0]->ToMemberRoleID(), me.role->MemberRoleID());
  EXPECT_EQ(hers[0]->Status(), S::Active);
}

TEST_F(PendingConnections, AcceptingAProjectInvitationOpensItsProject) {
  auto project = Client::Tables::DbProjectMaster::Create(writer, S::Active);
  project->SetMemberRoleID(ann.role->MemberRoleID());
  project->SetName("Harbour");
  project->SetPermissionsID(5);
  // The project is inserted before the request that carries its row id.
  Client::ServiceTesting::Wait(writer.Insert(project));
  Request(ann, me, project->RowID());
  SignIn(me.role);
  Open(kPending, {true, true});
  // The second sentence comes from the feature fields; a plain request ends after "connect."
  EXPECT_THAT(Cards(), ::testing::ElementsAre(
                           "RequestCard: Ann Lee would like to connect. It is an invitation to a project."));
  const auto card = FirstCard();
  ASSERT_TRUE(card);
  Click(card->acceptButton, [&] { return Shown() == ScreenName::LWProject; });
  const auto shown = Platform::SceneManager::FindComponent<Screens::LW::LWProjectScreenScript>();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(shown->Project(), nullptr);
  // Compared by row id, as the screen may hold its own object for the same row.
  EXPECT_EQ(shown->Project()->RowID(), project->RowID());
}

TEST_F(PendingConnections, ArgumentsMissingOrOfAnotherTypeFailTheLoad) {
  SignIn(me.role);
  // The script is created directly instead of through Open, so the load's exception reaches the
  // test.
  const auto script = std::make_shared<Screens::LC::LCViewPendConnScreenScript>();
  struct Case {
    const char* name;
    std::vector<Data::Arg> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {"none", {}, "There was no data at the given index in the collection."},
      {"one", {true}, "There was no data at the given index in the collection."},
      {"a text", {std::string("yes"), true}, "Data type: String, expected Boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Called outside the try block, so the error has to come from running the returned task, not
    // from the call itself.
    auto loading = script->OnScreenLoaded(Data::Args(c.args));
    try {
      Run(std::move(loading));
      // Reached only if the load ends without throwing; it records a failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
