// The connection-request screens on the test service: when the request search offers an
// invitation (one table), the invited contact's tile and what sending it writes and mails, the
// tiles' pickability by the request's spheres and what tapping them opens, the temporary ids
// across moves, and the request to one member from its profile step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LC/LCSomeoneInviteScript.h"
#include "Kelvora.App.Screens/LC/LCSomeoneProfileScreenScript.h"
#include "Kelvora.App.Screens/LC/LCSomeoneScreenScript.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App.Screens/ConnectionScreensTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSphereMaster;
using Data::ResultWithConnection;
using S = Client::DbStatusMasterKeys;
using Category = Client::Tables::DbSphereCategories::Keys;
using Screens::LC::LCSomeoneInviteScript;
using Screens::LC::LCSomeoneProfileScreenScript;
using Screens::LC::LCSomeoneScreenScript;
using ::testing::UnorderedElementsAre;

// Drives the connection-request screens as a member would and then checks what reached the
// service. People and connections are written first, then a role signs in, a screen is opened, and
// text and taps go to the scripts found in the current scene. Spheres are set on the request row
// itself and the picker is refreshed from it, so test and screen share that row. Stored requests
// and index lists are read through a separate client, which is why the app's client has to finish
// its writes before such a read.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kSomeone = ScreenName::LCSomeone;
constexpr auto kProfile = ScreenName::LCSomeoneProfile;

// The finders look the script up in the scene at each call, because a move, Back or a reload can
// put a new screen there. Call them again after such a step instead of keeping the pointer from
// before it.
class RequestScreens : public ConnectionScreensTest {
 protected:
  std::shared_ptr<LCSomeoneScreenScript> Someone() {
    return Platform::SceneManager::FindComponent<LCSomeoneScreenScript>();
  }
  std::shared_ptr<LCSomeoneInviteScript> Invite() {
    return Platform::SceneManager::FindComponent<LCSomeoneInviteScript>();
  }
  std::shared_ptr<LCSomeoneProfileScreenScript> Profile() {
    return Platform::SceneManager::FindComponent<LCSomeoneProfileScreenScript>();
  }
  // Types the text into the search box and searches as the button does.
  void Search(const std::string& text) {
    // The text is set on the box directly and the search is awaited, so the tiles can be checked
    // as soon as this returns.
    Someone()->searchBox->SetText(text);
    Idle();
    (void)Run(Someone()->SearchKelvora());
    Idle();
  }
  // Gives the ids in the order of Icons(), which is not the order on the screen: an invited
  // contact comes last here while its tile sits on top. Tests with several tiles therefore compare
  // without order.
  std::vector<std::int64_t> IconIDs() {
    std::vector<std::int64_t> ids;
    for (const auto& icon : Someone()->Icons()) ids.push_back(icon->ID());
    return ids;
  }
  // Offers the address, says yes and confirms the names as given.
  void InviteThrough(const std::string& text) {
    // The text must hold an address that gets an offer and two name words, since the next button
    // takes no tap while a name is missing. The assertion below leaves only this helper and not
    // the test, so callers check the tile count themselves before they touch the tiles.
    Search(text);
    ASSERT_TRUE(Visible(kSomeone, "inviteBox"));
    driver.Click(Path(kSomeone, "inviteBox/yesButton"));
    Idle();
    driver.Click(Path(kSomeone, "inviteeInfoBox/inviteeInfoBoxNextButton"));
    Idle();
  }
  // Asks the service through a new client, so the rows are the stored ones and not those the app
  // holds. It filters by requester alone, whatever the status, and sets no order, so callers must
  // not rely on positions.
  std::vector<std::shared_ptr<DbRequestedConnectionsMaster>> RequestsFrom(const Member& from) {
    Client::KelvoraClient reader(BaseUrl());
    return Run(reader.SearchRows<DbRequestedConnectionsMaster>(Client::WhereQuery::From(Client::Condition::Make(
        DbRequestedConnectionsMaster::RequesterMRIDColumn(), Client::Utilities::ToSqlString(ID(from)),
        Client::ConditionOp::Equal))));
  }
  // Reads one of the two request lists of a role, chosen by TIndex, and returns the PendID of its
  // active rows. Tests compare these with the RowID of the request, which shows that both sides of
  // a request point to the same row.
  template <typename TIndex>
  std::vector<std::int64_t> Index(std::int64_t memberRoleID, bool in) {
    Client::KelvoraClient reader(BaseUrl());
    const auto role = Run(reader.GetRow<DbMemberRoleMaster>(memberRoleID, false));
    std::vector<std::int64_t> keys;
    // The choice is made at compile time: the incoming table reads the incoming list, and another
    // type falls to the outgoing one.
    if constexpr (std::is_same_v<TIndex, Client::Tables::DbMemRequestedConnectionIn>) {
      for (const auto& row : Run(role->MemRequestedConnectionInList()->TypedGetActive())) keys.push_back(row->PendID());
    } else {
      for (const auto& row : Run(role->MemRequestedConnectionOutList()->TypedGetActive())) keys.push_back(row->PendID());
    }
    (void)in;
    return keys;
  }
};

TEST_F(RequestScreens, TheInvitationIsOfferedOnlyForOneAddressNoMemberHas) {
  // Two addresses give Mia two roles. She signs in with the first, so the second tests that an
  // address of her own is recognised even when it belongs to the role not in use.
  const auto me = Person("Mia", "Moss", {"mia@example.org", "mia.work@example.org"});
  (void)Person("Ann", "Lee", {"ann@example.org"});
  (void)Person("Bob", "Stone", {"bob@example.org"});
  (void)Person("Hal", "Hidden", {"hal@example.org"}, false);
  SignIn(me.role);

  // The names matter only where offered is true; the loop skips them for the other cases.
  struct Case {
    std::string name;
    std::string text;
    bool offered;
    std::string first, last;  // the names prefilled after yes
  };
  // Names come from the words before the address, in lower case: "Zoe Ann Quinn" gives first "zoe"
  // and last "quinn", with the middle word dropped, while a single word fills just the first name.
  // Two addresses in one text give no offer even if both are new.
  const std::vector<Case> cases{
      {"a new address in mixed case", "Zoe@Example.ORG", true, "", ""},
      {"one name word", "Zoe zoe@example.org", true, "zoe", ""},
      {"three name words", "Zoe Ann Quinn zoe@example.org", true, "zoe", "quinn"},
      {"one's own address", "mia@example.org", false, "", ""},
      {"one's other role's address, any case", "MIA.Work@example.org", false, "", ""},
      {"a search that added a tile", "ann@example.org", false, "", ""},
      {"a raw row's role address (a member one may not see)", "hal@example.org", false, "", ""},
      {"an existing member this search missed", "Wrong Name bob@example.org", false, "", ""},
      {"two addresses", "zoe@example.org, amy@example.org", false, "", ""},
      {"a separator inside the address", "zoe@example.org;amy@example.org", false, "", ""},
      {"no address", "Zoe Quinn", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen is opened again for each case because tiles left by an earlier search would count
    // in the decision of the next one.
    Open(kSomeone);
    ASSERT_TRUE(Someone());
    Search(c.text);
    EXPECT_EQ(Visible(kSomeone, "inviteBox"), c.offered);
    EXPECT_FALSE(Visible(kSomeone, "inviteeInfoBox"));
    if (!c.offered) continue;
    EXPECT_EQ(Text(kSomeone, "inviteBox/inviteBoxText"),
              "zoe@example.org is not a Kelvora member. Would you like to send an invitation to join and connect?");
    // Yes swaps the offer for the name form; the two boxes are not shown together.
    driver.Click(Path(kSomeone, "inviteBox/yesButton"));
    Idle();
    EXPECT_FALSE(Visible(kSomeone, "inviteBox"));
    EXPECT_TRUE(Visible(kSomeone, "inviteeInfoBox"));
    EXPECT_EQ(Text(kSomeone, "inviteeInfoBox/inviteeInfoBoxText"), "Inviting: zoe@example.org");
    EXPECT_EQ(Invite()->inviteeFirstField->Text(), c.first);
    EXPECT_EQ(Invite()->inviteeLastField->Text(), c.last);
    // Both names must pass their rows before the next button takes a tap.
    EXPECT_EQ(Invite()->inviteeInfoBoxNextButton->Interactable(), !c.first.empty() && !c.last.empty());
  }
}

// The offer depends on how the number of tiles changed, not on how many the search found. The
// three searches below move the count from 0 to 2, to 3 and back to 2, and the same text gives a
// different answer the first and the last time.
TEST_F(RequestScreens, ASearchThatReplacedOldTilesByFewerNewOnesStillChecksTheAddress) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  (void)Person("One", "Old", {"one@example.org"});
  (void)Person("Two", "Old", {"two@example.org"});
  (void)Person("Three", "Old", {"three@example.org"});
  // Both contain the searched address: found, while the address itself is nobody's.
  (void)Person("Xen", "New", {"xzoe@example.org"});
  (void)Person("Yul", "New", {"yzoe@example.org"});
  SignIn(me.role);
  Open(kSomeone);

  Search("zoe@example.org");
  EXPECT_EQ(IconIDs().size(), 2U);
  EXPECT_FALSE(Visible(kSomeone, "inviteBox"));  // two tiles added

  // Raises the count to 3, so that the next search, which finds two people, ends below where it
  // started.
  Search("one@example.org, two@example.org, three@example.org");
  ASSERT_EQ(IconIDs().size(), 3U);
  Search("zoe@example.org");  // three unselected tiles gone, two new ones: none added
  EXPECT_EQ(IconIDs().size(), 2U);
  // From 3 to 2 no tile was added in total, so the address itself is looked up; nobody has it, and
  // the invitation is offered despite the two tiles.
  EXPECT_TRUE(Visible(kSomeone, "inviteBox"));
}

TEST_F(RequestScreens, AnInvitedContactIsPickedOnTopOfferedOnceAndSendingMakesItAPendingMemberAndMailsIt) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  SignIn(me.role);
  Open(kSomeone);
  Search("ann@example.org");
  ASSERT_EQ(IconIDs(), std::vector<std::int64_t>{ID(ann)});
  // A new search drops unselected tiles, so Ann has to be selected to stay while Zoe is invited.
  Someone()->Icons().front()->SetSelected(true);

  InviteThrough("Zoe Quinn zoe@example.org");
  EXPECT_FALSE(Visible(kSomeone, "inviteBox"));
  EXPECT_FALSE(Visible(kSomeone, "inviteeInfoBox"));
  // Stops here if the invitation did not go through, as the lines below take the last tile for the
  // contact's.
  ASSERT_EQ(Someone()->Icons().size(), 2U) << ::testing::PrintToString(IconIDs());
  const auto contactTile = std::dynamic_pointer_cast<UI::PersonIcons::ContactIconScript>(Someone()->Icons().back());
  // The cast succeeds only for a contact tile, which tells the invited person apart from a member
  // found by search.
  ASSERT_TRUE(contactTile);
  EXPECT_TRUE(contactTile->Selected());
  EXPECT_EQ(contactTile->Owner()->SiblingIndex(), 0U);  // on top
  EXPECT_EQ(contactTile->contact->Name(), "zoe quinn");
  const auto tempID = contactTile->ID();
  // Zoe has no role yet, so her tile carries a temporary id, -200 here, and the member manager
  // finds the contact by it. The id has to survive until the request is sent.
  EXPECT_EQ(tempID, -200);
  EXPECT_EQ(members->GetContactFromTempID(tempID), contactTile->contact);

  // The same address again: its tile is there, so no second offer.
  Search("zoe@example.org");
  EXPECT_FALSE(Visible(kSomeone, "inviteBox"));
  EXPECT_THAT(IconIDs(), UnorderedElementsAre(ID(ann), tempID));

  // A result's profile keeps the temporary ids; Back rebuilds the contact tile.
  Open(ScreenName::MemberProfile, {ResultFor(ann)});
  EXPECT_EQ(Shown(), ScreenName::MemberProfile);
  // The profile is the one move in these tests after which the contact must still be found,
  // because Back needs it to show the tile again.
  EXPECT_TRUE(members->GetContactFromTempID(tempID));
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kSomeone);
  EXPECT_THAT(IconIDs(), UnorderedElementsAre(ID(ann), tempID));

  // Incomplete spheres: both pickable, send off; complete: send on.
  EXPECT_FALSE(Someone()->connectButton->Interactable());
  // Arts is the primary sphere and Painting a standard one under it; the two together make the
  // choice complete, which is what turns the send button on.
  SetSpheres(Someone()->Connection(), Someone()->options, {arts->RowID(), painting->RowID()});
  ASSERT_TRUE(Someone()->options->GetIsComplete());
  EXPECT_TRUE(Someone()->connectButton->Interactable());

  // Taken just before sending, so the later comparison counts the mails of this step alone.
  const auto mails = LoggedEmails().size();
  driver.Click(Path(kSomeone, "connectButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Message(), "Your connection requests were sent.");
  // Waits for the app's writes; without it the reads below could run before the rows are stored.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());

  // The contact is a Pending member now, and the request to it carries its real id.
  const auto zoe = Run(members->TryGetRole(std::string("zoe@example.org")));
  // Looking the address up as a member succeeds now, which it could not do while Zoe was just a
  // contact.
  ASSERT_TRUE(zoe.success);
  EXPECT_EQ(zoe.value->FirstName(), std::optional<std::string>("zoe"));
  EXPECT_EQ(zoe.value->LastName(), std::optional<std::string>("quinn"));
  Client::KelvoraClient reader(BaseUrl());
  // Pending is a status of the member data row and not of the role, so GetMember first derives
  // that row's key from the role id.
  EXPECT_EQ(Run(reader.GetRow<DbMemberData>(DbMemberRoleMaster::GetMember(zoe.value->MemberRoleID()), false))->Status(),
            S::Pending);
  const auto sent = RequestsFrom(me);
  ASSERT_EQ(sent.size(), 2U);
  std::vector<std::int64_t> requestees;
  for (const auto& request : sent) requestees.push_back(request->RequesteeMRID());
  EXPECT_THAT(requestees, UnorderedElementsAre(ID(ann), zoe.value->MemberRoleID()));
  // The two requests come in no set order, so the one that does not go to Ann is taken as Zoe's.
  // This holds because the size was asserted to be 2 and the requestees were compared above.
  const auto toZoe = sent[0]->RequesteeMRID() == ID(ann) ? sent[1] : sent[0];
  EXPECT_EQ(toZoe->SphereList()->Snapshot(), (std::vector<std::int64_t>{arts->RowID(), painting->RowID()}));
  // Zoe's list must hold exactly this one request, while Mia's outgoing list below holds both.
  EXPECT_EQ(Index<Client::Tables::DbMemRequestedConnectionIn>(zoe.value->MemberRoleID(), true),
            std::vector<std::int64_t>{toZoe->RowID()});
  EXPECT_THAT(Index<Client::Tables::DbMemRequestedConnectionOut>(ID(me), false),
              UnorderedElementsAre(sent[0]->RowID(), sent[1]->RowID()));
  const auto logged = LoggedEmails();
  ASSERT_EQ(logged.size(), mails + 1);  // the invitation; the member gets none
  // Searches the dumped entry as text, so the check does not depend on which field holds the
  // address.
  EXPECT_THAT(logged.back().dump(), ::testing::HasSubstr("zoe@example.org"));

  Message()->Close();
  Idle();
  // Closing the message reloads the screen, so the script is looked up again before its tiles are
  // read.
  ASSERT_TRUE(Someone());
  EXPECT_TRUE(Someone()->Icons().empty());  // loaded again, empty
}

TEST_F(RequestScreens, TemporaryIdsAreForgottenOnAMoveToAnyScreenButTheProfile) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  SignIn(me.role);
  // The second target is the same screen: opening it again also counts as a move and must drop the
  // ids, not only leaving for another screen.
  for (const auto next : {ScreenName::LCHome, kSomeone}) {
    SCOPED_TRACE(Platform::ToString(next));
    Open(kSomeone);
    InviteThrough("Zoe Quinn zoe@example.org");
    ASSERT_EQ(Someone()->Icons().size(), 1U) << ::testing::PrintToString(IconIDs());
    // The id is read before the move, since the tile that carries it belongs to the screen being
    // left.
    const auto tempID = Someone()->Icons().front()->ID();
    ASSERT_TRUE(members->GetContactFromTempID(tempID));
    Open(next);
    EXPECT_FALSE(members->GetContactFromTempID(tempID));
  }
}

TEST_F(RequestScreens, ConnectedMembersArePickableOnlyForANewSphereAndTapsOpenPendingOrProfile) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto linked = Person("Lin", "Ked", {"lin@example.org"});
  const auto pending = Person("Pen", "Ding", {"pen@example.org"});
  const auto plain = Person("Pla", "In", {"pla@example.org"});
  // Lin shares Arts, Painting and Sculpture with Mia and not Music, which leaves Music as the one
  // new sphere for the cases below.
  Connect(me, linked, {arts->RowID(), painting->RowID(), sculpture->RowID()});
  SignIn(me.role);
  // This request is sent through the app's member manager, so it needs the sign-in above. It stays
  // unanswered, which makes Pen a pending result, unlike Lin, whose request was accepted.
  auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Active);
  request->SetRequesterMRID(ID(me));
  request->SetRequesteeMRID(ID(pending));
  (void)Run(members->Send(request));
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  Open(kSomeone);
  Search("lin@example.org, pen@example.org, pla@example.org");
  ASSERT_THAT(IconIDs(), UnorderedElementsAre(ID(linked), ID(pending), ID(plain)));
  // Finds the tile by id because the order of the three is not fixed. A missing tile is reported
  // as a failure of its own, so the false returned is not mistaken for a tile that cannot be
  // picked.
  const auto pickable = [&](const Member& member) {
    for (const auto& icon : Someone()->Icons()) {
      if (icon->ID() == ID(member)) return icon->Interactable();
    }
    ADD_FAILURE() << "no tile of " << ID(member);
    return false;
  };

  struct Case {
    std::string name;
    std::vector<std::int64_t> spheres;
    bool linkedPickable;
  };
  // Lin is blocked only when the choice is complete and holds nothing new. Arts, Painting and
  // Sculpture are all shared, so there is nothing to ask for; swapping Sculpture for Music adds an
  // unshared sphere and frees the tile again.
  const std::vector<Case> cases{
      {"spheres incomplete", {}, true},
      {"only shared spheres", {arts->RowID(), painting->RowID(), sculpture->RowID()}, false},
      {"a shared and a new sphere", {arts->RowID(), painting->RowID(), music->RowID()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSpheres(Someone()->Connection(), Someone()->options, c.spheres);
    EXPECT_EQ(pickable(linked), c.linkedPickable);
    // Pen and Pla share no sphere with Mia yet, so the choice never blocks them.
    EXPECT_TRUE(pickable(pending));
    EXPECT_TRUE(pickable(plain));
  }

  // A pending result opens the pending requests, any other its profile.
  for (const auto* member : {&pending, &plain}) {
    // A fresh screen and a search for one address leave a single tile, so "#0" in the path below
    // is sure to be that member's.
    Open(kSomeone);
    Search(member == &pending ? "pen@example.org" : "pla@example.org");
    ASSERT_EQ(Someone()->Icons().size(), 1U);
    const auto tile = std::dynamic_pointer_cast<UI::PersonIcons::MemberIconScript>(Someone()->Icons().front());
    ASSERT_TRUE(tile);
    driver.Click(Path(kSomeone, "contentArea/#0"));
    Idle();
    EXPECT_EQ(Shown(), member == &pending ? ScreenName::LCViewPendConn : ScreenName::MemberProfile);
  }
}

// --- the request to one member ---

TEST_F(RequestScreens, TheProfileStepHidesSendWhileEveryChosenSphereIsSharedAndSendsTheRequestRow) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto lin = Person("Lin", "Ked", {"lin@example.org"});
  Connect(me, lin, {arts->RowID(), painting->RowID()});
  SignIn(me.role);
  // The end of the test expects to land on LCHome, so it is set as the last home screen before the
  // request is made.
  app()->SetLastHomeScreen(ScreenName::LCHome);
  // Opened only to stand behind the profile step in the history; the last line expects Back to
  // lead here.
  Open(kSomeone);
  // The row exists only in memory at first and is Inactive. Sending stores this same object, so
  // its RowID and status can be checked afterwards.
  const auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Inactive);
  request->SetRequesteeMRID(ID(lin));
  request->SetRequesterMRID(ID(me));
  // The order of the arguments counts: first the result, from which the screen takes the role,
  // then the request it edits.
  Open(kProfile, {ResultFor(lin), request});
  const auto screen = Profile();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->role->MemberRoleID(), ID(lin));
  EXPECT_EQ(screen->existingConnectionSpheres, (std::vector<std::int64_t>{arts->RowID(), painting->RowID()}));
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "Connect with Lin");
  EXPECT_EQ(screen->nameText->GetText(), Extensions::GetNameAndRole(*screen->role));

  struct Case {
    std::string name;
    std::vector<std::int64_t> spheres;
    bool sendable;
  };
  // With Arts and Painting already shared, choosing just these two leaves nothing to request and
  // hides the button. Adding Music makes the same choice sendable. The hint for incomplete fields
  // is always the opposite of the button.
  const std::vector<Case> cases{
      {"nothing chosen", {}, false},
      {"every chosen sphere shared", {arts->RowID(), painting->RowID()}, false},
      {"a new sphere", {arts->RowID(), painting->RowID(), music->RowID()}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetSpheres(request, screen->options, c.spheres);
    EXPECT_EQ(Visible(kProfile, "connectButton"), c.sendable);
    EXPECT_EQ(Visible(kProfile, "fieldsIncomplete"), !c.sendable);
  }

  // Relies on the last case of the loop: the request still holds Arts, Painting and Music, and the
  // button is visible. A case added after it must be sendable too.
  driver.Click(Path(kProfile, "connectButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Title(), "Sent");
  EXPECT_EQ(Message()->Message(), "Your connection request was sent.");
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  // The id is set once the row is stored, and the read below needs it.
  ASSERT_GT(request->RowID(), 0);
  Client::KelvoraClient reader(BaseUrl());
  const auto mine = Run(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
  EXPECT_EQ(mine->Status(), S::Sent);
  EXPECT_EQ(mine->RequesteeMRID(), ID(lin));
  const auto spheres = mine->SphereList()->Snapshot();
  // Guards the front() below, which must not be called on an empty list.
  ASSERT_FALSE(spheres.empty());
  EXPECT_EQ(spheres.front(), arts->RowID());  // the main sphere first
  EXPECT_THAT(spheres, UnorderedElementsAre(arts->RowID(), painting->RowID(), music->RowID()));
  // Contains instead of equality, because the lists may also have entries from the connection made
  // at the start.
  EXPECT_THAT(Index<Client::Tables::DbMemRequestedConnectionIn>(ID(lin), true), ::testing::Contains(request->RowID()));
  EXPECT_THAT(Index<Client::Tables::DbMemRequestedConnectionOut>(ID(me), false), ::testing::Contains(request->RowID()));

  Message()->Close();
  Idle();
  EXPECT_EQ(Shown(), ScreenName::LCHome);
  EXPECT_EQ(BackTo(), kSomeone);
}

TEST_F(RequestScreens, BackRebuildsTheProfileStepWithTheSameRequestAndItsSpheres) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto lin = Person("Lin", "Ked", {"lin@example.org"});
  SignIn(me.role);
  const auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Inactive);
  request->SetRequesteeMRID(ID(lin));
  request->SetRequesterMRID(ID(me));
  const auto result = ResultFor(lin);
  Open(kProfile, {result, request});
  ASSERT_TRUE(Profile());
  // No connection at all is an empty optional and not an empty list, which sets Lin apart here
  // from the test above.
  EXPECT_FALSE(Profile()->existingConnectionSpheres);
  SetSpheres(request, Profile()->options, {arts->RowID(), sculpture->RowID()});
  EXPECT_TRUE(Visible(kProfile, "connectButton"));

  // Moves away and back, so the profile step has to be built again from the arguments it was
  // opened with.
  Open(ScreenName::LCHome);
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kProfile);
  const auto screen = Profile();
  ASSERT_TRUE(screen);
  // Compares pointers: the very objects passed to Open must come back, since a copy would lose
  // changes made to the original row.
  EXPECT_EQ(screen->Connection(), request);
  EXPECT_EQ(screen->MemberResult(), result);
  EXPECT_EQ(screen->role->MemberRoleID(), ID(lin));
  EXPECT_EQ(request->SphereList()->Snapshot(), (std::vector<std::int64_t>{arts->RowID(), sculpture->RowID()}));
  // The picker was not touched after Back; it is complete because the screen filled it from the
  // spheres kept in the request.
  EXPECT_TRUE(screen->options->GetIsComplete());
  EXPECT_TRUE(Visible(kProfile, "connectButton"));
}

TEST_F(RequestScreens, AProfileStepWithoutItsArgumentsFailsWithTheExtractTexts) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto lin = Person("Lin", "Ked", {"lin@example.org"});
  SignIn(me.role);
  const auto result = ResultFor(lin);
  const auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Inactive);
  request->SetRequesteeMRID(ID(lin));
  request->SetRequesterMRID(ID(me));
  // Passed as a third argument in the last case, where the screen then looks for a role in fourth
  // place and finds none.
  const auto account = Run(members->GetData(DbMemberRoleMaster::GetMember(ID(lin))));

  struct Case {
    std::string name;
    std::vector<Data::Arg> args;
    std::string message;  // a prefix
  };
  // Missing arguments give the same text whether the first, the second or the fourth is absent; a
  // present argument of the wrong type gives another.
  const std::vector<Case> cases{
      {"no request", {result}, "There was no data at the given index in the collection."},
      {"a request of another type", {result, std::string("request")}, "Data type: "},
      {"no result", {}, "There was no data at the given index in the collection."},
      {"an account without its role", {result, request, account}, "There was no data at the given index in the collection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened with valid arguments first, so that the load step can then be called directly on a
    // live screen and its exception caught here.
    Open(kProfile, {result, request});
    ASSERT_TRUE(Profile());
    // Stays empty if nothing is thrown, and the prefix check then fails, so a load that wrongly
    // succeeds does not pass.
    std::string message;
    try {
      Run(Profile()->OnScreenLoaded(Data::Args(c.args)));
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_THAT(message, ::testing::StartsWith(c.message));
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
