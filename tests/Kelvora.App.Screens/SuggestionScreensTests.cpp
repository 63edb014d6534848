// The suggestion screens on the test service: the status line and the send button through the
// entry rules (one table), the slots filled from the profile step, by invited contacts and
// cleared by a tap, the temporary ids and the unsent suggestion across moves, and what sending
// writes and mails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LC/LCTwoInviteScript.h"
#include "Kelvora.App.Screens/LC/LCTwoProfileScreenScript.h"
#include "Kelvora.App.Screens/LC/LCTwoScreenScript.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App.Screens/ConnectionScreensTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Screens::LC::LCTwoInviteScript;
using Screens::LC::LCTwoProfileScreenScript;
using Screens::LC::LCTwoScreenScript;
using ::testing::UnorderedElementsAre;

// Drives LCTwo and its profile step against the test service and compares what they show with what
// is stored. A test creates people, signs one in and opens LCTwo; searches, taps and sphere
// choices then change one unsent suggestion, which both screens work on and which travels with the
// moves between them. Slots, status line and send button are all read back from that state. Clicks
// and searches start asynchronous work, so the helpers run the app until idle before anything is
// read. The registration here happens during static initialisation, before the tests run.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kTwo = ScreenName::LCTwo;
constexpr auto kTwoProfile = ScreenName::LCTwoProfile;
// The value of a suggestee id while its slot is empty.
constexpr std::int64_t kNone = DbMemberRoleMaster::None;

// A cleanup handler outside the scenes that vetoes every move while armed.
class Veto final : public IScreenCleanupHandler {
 public:
  // Off at first, so the handler can be added before the first screen is opened and switched on
  // for a single move.
  bool armed = false;
  // The veto test needs a layer that is asked after LCTwo has handed over its suggestion.
  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::BotUpdate; }
  // True lets the move go on; the screen and the flag passed in play no part.
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName, bool) override { co_return !armed; }
};

// The screen getters search the scenes on each call and give null while their screen is not there.
// A move can replace the screen, so tests call them again after one instead of keeping the
// pointer.
class SuggestionScreens : public ConnectionScreensTest {
 protected:
  std::shared_ptr<LCTwoScreenScript> Two() { return Platform::SceneManager::FindComponent<LCTwoScreenScript>(); }
  std::shared_ptr<LCTwoInviteScript> Invite() { return Platform::SceneManager::FindComponent<LCTwoInviteScript>(); }
  std::shared_ptr<LCTwoProfileScreenScript> Profile() {
    return Platform::SceneManager::FindComponent<LCTwoProfileScreenScript>();
  }
  // An unsent suggestion of the signed-in role with those suggestees and spheres.
  std::shared_ptr<DbSuggestedConnectionsMaster> Unsent(std::int64_t first, std::int64_t second,
                                                       std::vector<std::int64_t> spheres) {
    // Inactive marks a suggestion that is not sent yet. The row is created in memory and nothing
    // here inserts it.
    auto suggestion = Client::DbRow::Create<DbSuggestedConnectionsMaster>(S::Inactive);
    // Reads the signed-in role, so SignIn has to come first.
    suggestion->SetSuggesterMRID(members->Current()->MemberRoleID());
    suggestion->SetSuggestee1MRID(first);
    suggestion->SetSuggestee2MRID(second);
    suggestion->SphereList()->SetItems(spheres);
    return suggestion;
  }
  void Search(const std::string& text) {
    Two()->searchBox->SetText(text);
    // Lets whatever the text change sets off finish before the search is run by hand.
    Idle();
    (void)Run(Two()->SearchKelvora());
    Idle();
  }
  std::string Status() { return Two()->infoText->GetParsedText(); }
  bool Sendable() { return Two()->connectButton->Interactable(); }
  // Keeps the order of the tiles and repeats, so a comparison with a list checks the whole result.
  std::vector<std::int64_t> IconIDs() {
    std::vector<std::int64_t> ids;
    for (const auto& icon : Two()->Icons()) ids.push_back(icon->ID());
    return ids;
  }
  // Taps the result tile of the member: its profile step opens.
  void OpenTile(const Member& member) {
    for (const auto& icon : Two()->Icons()) {
      if (icon->ID() != ID(member)) continue;
      driver.Click(icon->Owner()->Path());
      Idle();
      // Leaves at once, because the tap moves to another screen and the icons being walked belong
      // to the old one.
      return;
    }
    // Records the failure without stopping; the check of the shown screen in the callers is what
    // ends their run.
    ADD_FAILURE() << "no tile of " << ID(member);
  }
  // Searches the member, opens its profile step and puts the member into a slot.
  void Choose(const Member& member, const std::string& email) {
    Search(email);
    OpenTile(member);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(Shown(), kTwoProfile);
    driver.Click(Path(kTwoProfile, "connectButton"));
    Idle();
    ASSERT_EQ(Shown(), kTwo);
  }
  // Needs a text with a name and an address that belongs to no member. The invite box then takes
  // the place of the results, and they come back once both buttons are pressed and the contact is
  // in a slot.
  void InviteThrough(const std::string& text) {
    Search(text);
    ASSERT_TRUE(Visible(kTwo, "inviteBox"));
    EXPECT_FALSE(Visible(kTwo, "topResultsWindow"));
    driver.Click(Path(kTwo, "inviteBox/yesButton"));
    Idle();
    driver.Click(Path(kTwo, "inviteeInfoBox/inviteeInfoBoxNextButton"));
    Idle();
    EXPECT_TRUE(Visible(kTwo, "topResultsWindow"));
  }
  // Slot one, then slot two, with kNone for an empty one, so a single comparison also catches
  // swapped people.
  std::vector<std::int64_t> Slots() {
    const auto& s = Two()->Connection();
    return {s->Suggestee1MRID(), s->Suggestee2MRID()};
  }
};

TEST_F(SuggestionScreens, TheStatusLineAndSendButtonFollowTheFirstRuleThatApplies) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  const auto bob = Person("Bob", "Stone", {"bob@example.org"});
  const auto cat = Person("Cat", "Vale", {"cat@example.org"});
  // These two spheres are the ones the cases build on: choosing exactly them leaves nothing new to
  // suggest for this pair.
  Connect(ann, bob, {arts->RowID(), painting->RowID()});
  SignIn(me.role);
  (void)Run(members->Send(Unsent(ID(cat), ID(ann), {arts->RowID()})));  // suggested before
  // The earlier suggestion is written in the background; it has to be stored before the cases look
  // for it.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  const std::vector<std::int64_t> shared{arts->RowID(), painting->RowID()};
  // Without the two connected spheres music is left, and that one new sphere is enough to allow
  // sending.
  const std::vector<std::int64_t> wider{arts->RowID(), painting->RowID(), music->RowID()};
  struct Case {
    std::string name;
    std::optional<std::vector<std::int64_t>> slotsAndSpheres;  // none: entered fresh
    std::int64_t first, second;
    std::string status;
  };
  // Some rows fit more than one rule and so pin the order. Ann and Bob are connected, yet with no
  // sphere chosen the line about required fields wins, and an empty slot wins although the spheres
  // are complete. The last two rows show that a suggestion stored as Cat and Ann counts in either
  // order, while the sentence names the people in slot order.
  const std::vector<Case> cases{
      {"fresh", std::nullopt, kNone, kNone, "Select two people to connect"},
      {"one slot empty", shared, ID(ann), kNone, "Select two people to connect"},
      {"spheres incomplete", std::vector<std::int64_t>{}, ID(ann), ID(bob), "Complete all required fields"},
      {"connected in every chosen sphere", shared, ID(ann), ID(bob),
       "Ann and Bob are already connected in all selected spheres"},
      {"one more sphere", wider, ID(ann), ID(bob), ""},
      {"suggested before", shared, ID(cat), ID(ann), "You have already suggested that Cat connect with Ann."},
      {"suggested before, slots swapped", shared, ID(ann), ID(cat),
       "You have already suggested that Ann connect with Cat."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Tests whether a list is given, not whether it has entries: the row with an empty list still
    // opens with a suggestion, one without spheres.
    if (c.slotsAndSpheres) {
      Open(kTwo, {Unsent(c.first, c.second, *c.slotsAndSpheres)});
    } else {
      Open(kTwo);
    }
    ASSERT_TRUE(Two());
    EXPECT_EQ(Slots(), (std::vector<std::int64_t>{c.first, c.second}));
    EXPECT_EQ(Status(), c.status);
    // The button is enabled exactly when there is nothing to tell, so one column of the table
    // covers both.
    EXPECT_EQ(Sendable(), c.status.empty());
  }

  // A contact in a slot: no sphere lookup, sending allowed. (Entered from elsewhere: leaving
  // LCTwo for another screen forgets the temporary ids.)
  Open(ScreenName::LCHome);
  const auto contact = std::make_shared<Data::DeviceContact>("Zoe", "Quinn", "zoe@example.org");
  // The temporary id takes the place of a role id in the suggestion until the contact has a role.
  const auto zoe = contact->TempMemberRoleID();
  Open(kTwo, {Unsent(zoe, ID(bob), shared)});
  EXPECT_TRUE(Two()->SelectedIcons()[0]->HasContactEmail("zoe@example.org"));
  EXPECT_FALSE(Two()->existingConnectionSpheres);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Sendable());

  // On the screen: one more sphere for the connected pair enables sending.
  Open(kTwo, {Unsent(ID(ann), ID(bob), shared)});
  EXPECT_EQ(Two()->existingConnectionSpheres, shared);
  EXPECT_FALSE(Sendable());
  // Changes the suggestion while the screen stays open, so line and button have to follow the
  // change without a reload.
  SetSpheres(Two()->Connection(), Two()->options, wider);
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Sendable());
}

TEST_F(SuggestionScreens, SlotsFillFromTheProfileStepAThirdPersonReplacesTheSecondAndATapClears) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  const auto bob = Person("Bob", "Stone", {"bob@example.org"});
  const auto cat = Person("Cat", "Vale", {"cat@example.org"});
  SignIn(me.role);
  Open(kTwo);
  // Kept to compare by identity later: equal shared pointers mean the same object, not a copy with
  // the same values.
  const auto suggestion = Two()->Connection();

  // The profile step gets the result and the very suggestion; its spheres change that object.
  Search("ann@example.org");
  OpenTile(ann);
  ASSERT_EQ(Shown(), kTwoProfile);
  ASSERT_TRUE(Profile());
  EXPECT_EQ(Profile()->Connection(), suggestion);
  EXPECT_EQ(Profile()->MemberResult()->ID(), ID(ann));
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetText(), "Suggest Ann");
  SetSpheres(suggestion, Profile()->options, {arts->RowID(), painting->RowID()});
  driver.Click(Path(kTwoProfile, "connectButton"));
  Idle();
  ASSERT_EQ(Shown(), kTwo);
  EXPECT_EQ(Two()->Connection(), suggestion);
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{ID(ann), kNone}));
  EXPECT_TRUE(Two()->SelectedIcons()[0]->HasMember());
  // The spheres chosen on the profile step count here too, yet the line still asks for two people
  // because slot two is empty.
  EXPECT_TRUE(Two()->options->GetIsComplete());
  EXPECT_EQ(Status(), "Select two people to connect");

  // People in a slot are not offered again.
  Search("ann@example.org, bob@example.org");
  // Both addresses were searched; Ann is in slot one, so Bob alone is left.
  EXPECT_EQ(IconIDs(), std::vector<std::int64_t>{ID(bob)});

  Choose(bob, "bob@example.org");
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{ID(ann), ID(bob)}));
  // With both slots full the new person takes slot two, and Ann stays in slot one.
  Choose(cat, "cat@example.org");
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{ID(ann), ID(cat)}));

  // A tap on a filled slot empties it, and the status line returns to the first rule.
  driver.Click(Two()->SelectedIcons()[0]->Owner()->Path());
  Idle();
  // Cat stays in slot two; the emptied slot is not filled by moving the other person up.
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{kNone, ID(cat)}));
  EXPECT_FALSE(Two()->SelectedIcons()[0]->Filled());
  EXPECT_EQ(Status(), "Select two people to connect");
  EXPECT_FALSE(Sendable());
}

TEST_F(SuggestionScreens, InvitedContactsFillSlotOneThenTwoAndTheirIdsSurviveOnlyTheProfileStep) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  SignIn(me.role);
  Open(kTwo);
  InviteThrough("Zoe Quinn zoe@example.org");
  const auto zoe = Slots()[0];
  // The literals pin the numbering of the temporary ids: -200 for the first contact and -300 for
  // the second, below zero and apart from each other.
  EXPECT_EQ(zoe, -200);
  EXPECT_EQ(Slots()[1], kNone);
  EXPECT_TRUE(Two()->SelectedIcons()[0]->HasContactEmail("zoe@example.org"));
  EXPECT_EQ(Status(), "Select two people to connect");

  // The same address again: a slot holds it, so no second offer.
  Search("zoe@example.org");
  EXPECT_FALSE(Visible(kTwo, "inviteBox"));
  // Slot one is taken, so this contact goes to slot two.
  InviteThrough("Amy Park amy@example.org");
  const auto amy = Slots()[1];
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{zoe, -300}));
  SetSpheres(Two()->Connection(), Two()->options, {arts->RowID(), painting->RowID()});
  EXPECT_EQ(Status(), "");
  EXPECT_TRUE(Sendable());

  // To the profile step and back: the contacts are still known and in their slots.
  Search("ann@example.org");
  OpenTile(ann);
  ASSERT_EQ(Shown(), kTwoProfile);
  EXPECT_TRUE(members->GetContactFromTempID(zoe));
  // Goes back without choosing Ann, so the slots must come back exactly as they were left.
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kTwo);
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{zoe, amy}));
  EXPECT_TRUE(Two()->SelectedIcons()[1]->HasContactEmail("amy@example.org"));

  // The profile step left for another screen forgets them.
  OpenTile(ann);
  ASSERT_EQ(Shown(), kTwoProfile);
  Open(ScreenName::LCHome);
  // The step back to LCTwo kept the contact, this move does not: leaving the pair of screens is
  // what clears the ids.
  EXPECT_FALSE(members->GetContactFromTempID(zoe));
}

TEST_F(SuggestionScreens, TheSuggestionHandedToTheProfileStepIsDroppedWhenALaterHandlerVetoesTheMove) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  SignIn(me.role);
  const auto veto = std::make_shared<Veto>();
  app()->AddOtherCleanupHandler(veto);
  Open(kTwo);
  const auto suggestion = Two()->Connection();
  const auto result = ResultFor(ann);

  veto->armed = true;
  // The call passes the result alone. LCTwo adds its suggestion itself while it is being left,
  // before the veto stops the move.
  Run(app()->LoadScreen(kTwoProfile, {result}));
  Idle();
  EXPECT_EQ(Shown(), kTwo);
  // Anything left here would travel with the next move, whatever its target.
  EXPECT_TRUE(app()->PendingSendData().empty());

  // The next move carries only its own arguments: LCTwo entered fresh makes a new suggestion
  // (it would continue one it was handed).
  veto->armed = false;
  Open(kTwo);
  ASSERT_TRUE(Two());
  EXPECT_NE(Two()->Connection(), suggestion);
  const auto fresh = Two()->Connection();
  Run(app()->LoadScreen(kTwoProfile, {result}));
  Idle();
  ASSERT_EQ(Shown(), kTwoProfile);
  ASSERT_TRUE(Profile());
  // The same move without the veto carries the suggestion of the screen as it is now, not the one
  // from the stopped attempt.
  EXPECT_EQ(Profile()->Connection(), fresh);
}

TEST_F(SuggestionScreens, SendingInsertsTheSuggestionWithItsIndexRowsInvitesTheContactAndReloadsEmpty) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  SignIn(me.role);
  Open(kTwo);
  // A member in slot one and a contact in slot two cover both kinds of suggestee in a single send.
  Choose(ann, "ann@example.org");
  InviteThrough("Zoe Quinn zoe@example.org");
  SetSpheres(Two()->Connection(), Two()->options, {arts->RowID(), painting->RowID()});
  ASSERT_TRUE(Sendable());
  const auto suggestion = Two()->Connection();

  // Mails logged before the send must not count, so the number is taken first and compared by
  // difference.
  const auto mails = LoggedEmails().size();
  driver.Click(Path(kTwo, "connectButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Title(), "Sent");
  EXPECT_EQ(Message()->Message(), "Your suggestion was sent.");
  // The message can be up while writes are still queued; the second client would read too early
  // without this wait.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());

  // Sending gave the contact a role, which is found by the address.
  const auto zoe = Run(members->TryGetRole(std::string("zoe@example.org")));
  ASSERT_TRUE(zoe.success);
  // A client of its own shares no rows with the app, so what it reads comes from the service.
  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Run(reader.SearchRows<DbSuggestedConnectionsMaster>(Client::WhereQuery::From(
      Client::Condition::Make(DbSuggestedConnectionsMaster::SuggesterMRIDColumn(),
                              Client::Utilities::ToSqlString(ID(me)), Client::ConditionOp::Equal))));
  ASSERT_EQ(stored.size(), 1U);
  // The object on the screen became the stored row; no copy was inserted in its place.
  EXPECT_EQ(stored[0]->RowID(), suggestion->RowID());
  EXPECT_EQ(stored[0]->Suggestee1MRID(), ID(ann));
  // The temporary id must not reach the database: slot two holds the contact's new role id.
  EXPECT_EQ(stored[0]->Suggestee2MRID(), zoe.value->MemberRoleID());
  EXPECT_EQ(stored[0]->SphereList()->Snapshot(), (std::vector<std::int64_t>{arts->RowID(), painting->RowID()}));
  // Reads the index rows of a role from the list for suggestions received or the one for
  // suggestions made; each PendID is the row id of a suggestion.
  const auto pendIDs = [&](std::int64_t memberRoleID, bool in) {
    const auto role = Run(reader.GetRow<DbMemberRoleMaster>(memberRoleID, false));
    std::vector<std::int64_t> keys;
    if (in) {
      for (const auto& row : Run(role->MemSuggestedConnectionInList()->TypedGetActive())) keys.push_back(row->PendID());
    } else {
      for (const auto& row : Run(role->MemSuggestedConnectionOutList()->TypedGetActive())) keys.push_back(row->PendID());
    }
    return keys;
  };
  const std::vector<std::int64_t> one{suggestion->RowID()};
  // One suggestion makes three index rows: an incoming one for each suggestee and an outgoing one
  // for the suggester.
  EXPECT_EQ(pendIDs(ID(ann), true), one);
  EXPECT_EQ(pendIDs(zoe.value->MemberRoleID(), true), one);
  EXPECT_EQ(pendIDs(ID(me), false), one);
  const auto logged = LoggedEmails();
  ASSERT_EQ(logged.size(), mails + 1);  // the contact's invitation only
  EXPECT_EQ(logged.back()["toAddresses"], nlohmann::json::array({"zoe@example.org"}));
  // The invitation names the person in the other slot.
  EXPECT_EQ(logged.back()["data"]["OtherName"], "Ann Lee");

  Message()->Close();
  Idle();
  ASSERT_EQ(Shown(), kTwo);
  ASSERT_TRUE(Two());
  // A new object, not the sent one emptied, so later choices cannot change the stored suggestion.
  EXPECT_NE(Two()->Connection(), suggestion);
  EXPECT_EQ(Slots(), (std::vector<std::int64_t>{kNone, kNone}));
  EXPECT_EQ(Status(), "Select two people to connect");
}

}  // namespace
}  // namespace Kelvora::App::Testing
