// Pending-connection cards against the test service: requests and suggestions sent with the
// member manager's Send (real rows and index rows), the card texts from a seeded field row's
// JSON, the confirmation answered by the fake native dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/PendConnDisplayInfo.h"
#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/UI/LC/PendConnViewScript.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Text.h"
#include "tests/Integration/AppManagers/SignInTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using UI::LC::PendConnViewScript;
using UI::LC::PendConnViewVariant;
using S = Client::DbStatusMasterKeys;
using ::testing::HasSubstr;
using ::testing::Not;

// Puts pending-connection cards through their life against a running service: a row is sent, a
// member signs in, a card is built on the shown screen and filled from that row, then its text,
// its buttons and the effects of clicks are checked. The constructor must seed the text rows
// before it refreshes the caches, because the texts that cards use are parsed from them. Request
// and Suggestion make the rows, Card and Click drive the view, and the table tests sign out after
// each case so that the next viewer can sign in. The four members and the parsed texts are shared
// by the tests, while a recorder list catches openings of the project screen.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

// These two numbers are used both to insert the membership types and to set them on members, so
// the two places must agree.
constexpr std::int32_t kPerson = 71;
constexpr std::int32_t kOrganisation = 72;
// The id under which the Music row is put in the fake sphere manager; Fill puts the same id in a
// row's sphere list, which is how cards come to show "Music".
constexpr std::int64_t kMusic = 7;

// Stored as the field row's JSON and parsed back, so the keys must match what PendConnDisplayInfo
// reads. The waiting label and the feature additions start with a space because they follow the
// opening sentence directly. FeatureAdditions is keyed by feature master id and holds 158 and 5; a
// test uses 6 as the id without an entry.
constexpr const char* kTexts = R"({
  "StartReqIn": "Request from {0}.", "StartReqOut": "You asked {0}.", "StartReqContact": "You invited {0}.",
  "DeclineTitleIn": "Decline", "DeclineTitleOut": "Withdraw",
  "DeclineTextIn": "Decline {0}?", "DeclineTextReqOrgIn": "Decline {0} for us?", "DeclineTextOut": "Withdraw from {0}?",
  "DeclineTextSugOrgIn": "Decline {0} about {1}?",
  "DetailsTitleIn": "From {0}", "DetailsTitleOut": "Yours",
  "ReasonLabel": "Reason", "SphereLabel": "Sphere", "SubSpheresLabel": "Sub", "DateLabel": "Sent",
  "WaitingLabel": " Waiting for {0}.",
  "StartSugIn": "{0} suggests {1}.", "StartSugOrgIn": "{0} introduces {1} to {2}.",
  "StartSugOtherOrgIn": "{0} suggests the organisation {1}.",
  "StartSugOut": "You suggested {0} and {1}.", "StartSugOtherOrgOut": "You suggested {0} to the organisation {1}.",
  "FeatureAdditions": {"158": " [project]", "5": " [five]"}
})";

// The default value has neither id, which gives a card without a feature. Keeping the ids
// separately optional lets a test set one and not the other.
struct Feature {
  std::optional<std::int64_t> master;
  std::optional<std::int64_t> id;
};

class PendConnService : public SignInTest {
 protected:
  PendConnService() {
    InsertMembershipType(kPerson, "Person", false);
    InsertMembershipType(kOrganisation, "Organisation", true);
    // Feature row 920 names field 921 in its list and the field row names 920 in its own, so the
    // link is present in both directions. Changing one id means changing the other row too.
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (920, 'LCViewPendConn', 5, '', 0, '{921}', now() AT TIME ZONE 'UTC', 1)");
    // The dollar quotes let the JSON go into the statement as it is, without escaping; the text
    // itself must therefore not contain the closing mark.
    Sql(std::string("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", "
                    "\"lastupdated\", \"status\", \"jsonvalue\") VALUES (921, 'Pending Texts', '{920}', 0, "
                    "now() AT TIME ZONE 'UTC', 1, $j$") +
        kTexts + "$j$)");
    // The rows above were written by plain SQL, so the caches are refreshed before GetField looks
    // for the field and before members of the new types are created.
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    texts = Run(database->GetField(ScreenName::LCViewPendConn, "Pending Texts"))
                ->GetJsonValue<Data::PendConnDisplayInfo>();
    // Spheres come from the fake manager, not from the service, so the row is placed straight in
    // its map. The cast relies on the sign-in fixture having installed that fake.
    auto music = Client::DbRow::Create<Client::Tables::DbSphereMaster>(S::Active);
    music->SetName("Music");
    std::dynamic_pointer_cast<FakeSphereManager>(AppManager::Spheres())->rows[kMusic] = music;

    ann = Person("ann@example.org", "Ann", "Lee");
    bob = Person("bob@example.org", "Bob", "Ray");
    org = Person("org@example.org", "Acme", "Works", kOrganisation);
    carl = Person("carl@example.org", "Carl", "Fox");
    // A stand-alone project scene: its header lets the screen be found, and its recorder notes
    // each opening in projectOpened, where the project test reads the arguments.
    Platform::SceneManager::Register(Platform::ToString(ScreenName::LWProject), [this](Platform::Scene&) {
      auto canvas = Platform::GameObject::Create("Canvas");
      (void)UI::BuildScreenHeader(canvas, "LWProject");
      canvas->AddComponent<OpenedRecorder>(projectOpened, ScreenName::LWProject);
    });
  }

  // Creates the member through the writer client and then waits for the queued column changes,
  // expecting no failures. Without the wait, a card could be built while the service still holds
  // the row without its name or type. A status of Pending gives a member who is still only a
  // contact.
  Member Person(const std::string& email, const std::string& first, const std::string& last,
                std::int32_t type = kPerson, S status = S::Active) {
    auto member = NewMember(email, "secret", status);
    member.account->SetMembershipType(type);
    member.role->SetFirstName(first);
    member.role->SetLastName(last);
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    return member;
  }

  // A template because requests and suggestions are separate row types that offer the same
  // setters. It must run before Send, so that the values are part of what is sent.
  template <typename T>
  static void Fill(T& row, const std::optional<std::string>& details, const Feature& feature) {
    // The italic tags are deliberate: a card must show them as typed characters, so they have to
    // survive when the tags of the card's own markup are stripped.
    row.SetWhyConnect("we <i>both</i> play");
    row.SetReason(4);  // ArtsAndCulture
    row.SphereList()->SetItems({kMusic});
    row.SetAdditionalDetails(details);
    row.SetFeatureMasterID(feature.master);
    row.SetFeatureID(feature.id);
  }
  // Sends through the app's member manager and returns the very object that was sent, so its row
  // id and sending date can be used afterwards. Passing no details leaves them null, which hides
  // the details button. It is called both with nobody signed in and with the requestee signed in.
  std::shared_ptr<DbRequestedConnectionsMaster> Request(const Member& from, const Member& to,
                                                        std::optional<std::string> details = "More",
                                                        Feature feature = {}) {
    auto row = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    row->SetRequesterMRID(from.role->MemberRoleID());
    row->SetRequesteeMRID(to.role->MemberRoleID());
    row->SetRequesterStatus(S::Sent);
    Fill(*row, details, feature);
    (void)Run(members->Send(row));
    // The client's queue is emptied before returning, so a test that signs in next finds the
    // writes of the request done.
    Run(database->Client()->WaitUntilFinished());
    return row;
  }
  // The order of the two suggestees is the order in the row, which matters: one case puts the
  // organisation first to see it shown second. The details are always filled here, unlike in
  // Request.
  std::shared_ptr<DbSuggestedConnectionsMaster> Suggestion(const Member& by, const Member& one, const Member& two,
                                                           Feature feature = {}) {
    auto row = Client::DbRow::Create<DbSuggestedConnectionsMaster>(S::Sent);
    row->SetSuggesterMRID(by.role->MemberRoleID());
    row->SetSuggestee1MRID(one.role->MemberRoleID());
    row->SetSuggestee2MRID(two.role->MemberRoleID());
    row->SetSuggesterStatus(S::Sent);
    Fill(*row, std::string("More"), feature);
    (void)Run(members->Send(row));
    Run(database->Client()->WaitUntilFinished());
    return row;
  }

  // A new card on the shown screen.
  std::shared_ptr<PendConnViewScript> Card(PendConnViewVariant variant) {
    // The canvas is reached as the parent of the shown screen's header, so a screen with a header
    // must be open before a card is built.
    const auto canvas = Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
    return UI::LC::BuildPendConnView(canvas, variant);
  }
  // The card text as drawn: literal spans give their bytes as typed.
  static std::string Shown(const PendConnViewScript& card) {
    // This name hides the fixture base's Shown, which tells the current screen; calls to that one
    // must be qualified with SignInTest.
    return Platform::Text::StripTags(card.infoText->GetText());
  }
  static bool Visible(const std::shared_ptr<Platform::Button>& button) { return button->Owner()->ActiveSelf(); }
  // Formats the row's own sending date with the catalogue formatter, so the expected line does not
  // depend on the day the test runs.
  std::string Date(const Client::IDbPendConnection& row) {
    return Client::Tables::CatalogueFormat("{0:d}", row.DateSent());
  }
  // Clicks a button and runs the frames until the condition holds.
  template <typename F>
  void Click(const std::shared_ptr<Platform::Button>& button, F until) {
    // The condition is polled frame by frame up to the limit; the two frames after it give work
    // that follows the change a chance to run before the checks.
    button->Click();
    driver.RunUntil(until, kManyFrames);
    driver.Step(2);
  }

  // Parsed once in the constructor and handed to every card the tests initialise.
  Data::PendConnDisplayInfo texts;
  Member ann, bob, org, carl;
  // Held by shared pointer because the scene's recorder writes to the same list that the test
  // reads.
  std::shared_ptr<std::vector<OpenedScreen>> projectOpened = std::make_shared<std::vector<OpenedScreen>>();
};

TEST_F(PendConnService, RequestCardsShowTheirCaseTextsAndButtons) {
  // The pending status is what makes the last case a contact: the opening becomes "You invited"
  // and there is no profile button.
  auto contact = Person("new@example.org", "Cy", "Dee", kPerson, S::Pending);
  struct Case {
    const char* name;
    const Member* from;
    const Member* to;
    bool sentIn, orgList;
    std::string opening, declineTitle, declineText;
    bool accept, profile;
  };
  // The direction picks both the viewer and the wording. For the second case the requestee Acme
  // signs in with the organisation list on, so the decline question ends in "for us?" while the
  // opening stays that of a personal request. Accept is offered for received requests only.
  const Case cases[] = {
      {"received", &ann, &bob, true, false, "Request from Ann Lee.", "Decline", "Decline Ann Lee?", true, true},
      {"received by an organisation", &ann, &org, true, true, "Request from Ann Lee.", "Decline",
       "Decline Ann Lee for us?", true, true},
      {"sent", &ann, &bob, false, false, "You asked Bob Ray.", "Withdraw", "Withdraw from Bob Ray?", false, true},
      {"sent to a contact", &ann, &contact, false, false, "You invited Cy Dee.", "Withdraw", "Withdraw from Cy Dee?",
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto request = Request(*c.from, *c.to);
    // A received request is viewed by its requestee and a sent one by its requester; the direction
    // flag given to Initialize must fit the role signed in here.
    SignIn(c.sentIn ? c.to->role : c.from->role);
    const auto card = Card(c.orgList ? PendConnViewVariant::RequestOrg : PendConnViewVariant::Request);
    Run(card->Initialize(texts, request, c.sentIn, c.orgList));
    const std::string dateLine = "Sent: " + Date(*request) + "\n";
    // In an organisation's list the card is short: opening and date, although the row has a
    // message, a reason and a sphere.
    if (c.orgList) {
      EXPECT_EQ(Shown(*card), c.opening + "\n" + dateLine);
    } else {
      // A received message is introduced by the requester's first name; the requester's own view
      // shows it without a name.
      const std::string prefix = c.sentIn ? "Ann: " : "";
      // The row's sphere list holds only 7, which fills the main sphere line with "Music" and
      // leaves the line for sub-spheres empty but present.
      EXPECT_EQ(Shown(*card), c.opening + "\n" + prefix +
                                  "\"we <i>both</i> play\"\nReason: ArtsAndCulture\nSphere: Music\nSub: \n" + dateLine);
    }
    EXPECT_EQ(Visible(card->acceptButton), c.accept);
    EXPECT_EQ(Visible(card->profileButton), c.profile);
    EXPECT_TRUE(Visible(card->declineButton));
    EXPECT_TRUE(Visible(card->detailsButton));

    // "No" keeps the card and asks with the case's texts.
    services.nativeDialogs->ScriptDialogAnswer("No");
    // Dialogs of earlier cases stay in the list, so the count before the click tells when this
    // case's dialog has arrived.
    const auto asked = services.nativeDialogs->Dialogs().size();
    Click(card->declineButton, [&] { return services.nativeDialogs->Dialogs().size() > asked; });
    EXPECT_EQ(services.nativeDialogs->Dialogs().back().title, c.declineTitle);
    EXPECT_EQ(Platform::Text::StripTags(services.nativeDialogs->Dialogs().back().message), c.declineText);
    EXPECT_TRUE(card->Owner()->ActiveInHierarchy());
    // The card would otherwise stay on the canvas after its case, and the next case signs in
    // another member.
    Platform::Destroy(card->Owner());
    members->SignOut();
  }
}

TEST_F(PendConnService, FeatureTextFollowsTheOpeningOnlyWithBothIdsAndAnEntry) {
  struct Case {
    Feature feature;
    std::string opening;
  };
  // With {5, 900} the entry for 5 is appended. With {5, none} an id is missing, and {6, 900} has
  // both ids but no entry, so the last two keep the plain opening.
  const Case cases[] = {{{5, 900}, "Request from Ann Lee. [five]"},
                        {{5, std::nullopt}, "Request from Ann Lee."},
                        {{6, 900}, "Request from Ann Lee."}};
  SignIn(bob.role);
  for (const auto& c : cases) {
    const auto request = Request(ann, bob, std::nullopt, c.feature);
    // The organisation variant shows just opening and date, so the whole text can be compared
    // without the message and sphere lines.
    const auto card = Card(PendConnViewVariant::RequestOrg);
    Run(card->Initialize(texts, request, true, true));
    EXPECT_EQ(Shown(*card), c.opening + "\nSent: " + Date(*request) + "\n");
    // Having a feature depends on the two ids alone: {6, 900} counts as one even though no text is
    // added for it.
    EXPECT_EQ(card->hasFeature, c.feature.master && c.feature.id);
    // Empty details: no details button.
    EXPECT_FALSE(Visible(card->detailsButton));
  }
}

TEST_F(PendConnService, AMainSphereTheGraphLacksLeavesTheSphereLineEmpty) {
  const auto request = Request(ann, bob);
  // Changed after sending, on the same object the card is given. The fake manager was seeded with
  // sphere 7 only, so 99 cannot be found.
  request->SphereList()->SetItems({99});
  SignIn(bob.role);
  // Cleared here so that a warning found later was logged while this card was built.
  log.Clear();
  const auto card = Card(PendConnViewVariant::Request);
  Run(card->Initialize(texts, request, true, false));
  EXPECT_THAT(Shown(*card), HasSubstr("\nSphere: \n"));
  EXPECT_THAT(log.Warnings(), ::testing::Contains(HasSubstr("sphere 99")));
}

TEST_F(PendConnService, AcceptingARequestConnectsBothAndRemovesTheCard) {
  const auto request = Request(ann, bob);
  SignIn(bob.role);
  const auto card = Card(PendConnViewVariant::Request);
  Run(card->Initialize(texts, request, true, false));
  // A weak pointer, so that watching for the removal does not itself keep the object alive.
  const std::weak_ptr<Platform::GameObject> object = card->Owner();
  // The object may be freed already or only marked for destruction while something still holds it;
  // either one counts as removed.
  Click(card->acceptButton, [&] { return object.expired() || object.lock()->IsDestroyRequested(); });
  Settle();
  const auto bobRole = Run(members->GetRole(bob.role->MemberRoleID()));
  const auto annRole = Run(members->GetRole(ann.role->MemberRoleID()));
  // The connection is checked from both roles, since a status stored for one side only would let a
  // single check pass.
  EXPECT_EQ(Run(Extensions::GetConnectionStatusData(bobRole, ann.role->MemberRoleID()))->Status,
            Data::ConnectionStatus::Connected);
  EXPECT_EQ(Run(Extensions::GetConnectionStatusData(annRole, bob.role->MemberRoleID()))->Status,
            Data::ConnectionStatus::Connected);
}

TEST_F(PendConnService, AcceptingAProjectInvitationOpensTheProjectScreen) {
  auto project = Client::Tables::DbProjectMaster::Create(writer, S::Active);
  project->SetMemberRoleID(ann.role->MemberRoleID());
  project->SetName("Harbour");
  project->SetPermissionsID(5);
  // The insert has to finish first, because the request below carries the project's row id as its
  // feature id.
  Client::ServiceTesting::Wait(writer.Insert(project));
  const auto request = Request(ann, bob, std::nullopt, {158, project->RowID()});
  SignIn(bob.role);
  const auto card = Card(PendConnViewVariant::Request);
  Run(card->Initialize(texts, request, true, false));
  EXPECT_THAT(Shown(*card), ::testing::StartsWith("Request from Ann Lee. [project]\n"));
  // Waits for the project screen instead of the card's removal, as the opening is what this test
  // is about.
  Click(card->acceptButton, [&] { return !projectOpened->empty(); });
  Settle();
  ASSERT_EQ(projectOpened->size(), 1u);
  // The recorder kept the arguments of the opening; the project is taken from them to show that
  // the invitation's own project was passed on.
  const auto shownProject =
      Extensions::Extract<std::shared_ptr<Client::Tables::DbProjectMaster>>(projectOpened->front().args);
  EXPECT_EQ(shownProject->RowID(), project->RowID());
  EXPECT_EQ(SignInTest::Shown(), ScreenName::LWProject);
}

TEST_F(PendConnService, DeclineYesStoresTheCancelRemovesTheCardAndTellsSo) {
  const auto request = Request(ann, bob);
  SignIn(bob.role);
  const auto card = Card(PendConnViewVariant::Request);
  Run(card->Initialize(texts, request, true, false));
  services.nativeDialogs->ScriptDialogAnswer("Yes");
  const std::weak_ptr<Platform::GameObject> object = card->Owner();
  Click(card->declineButton, [&] { return object.expired() || object.lock()->IsDestroyRequested(); });
  Settle();
  // Read through the writer client, not the app's, so the status comes from what the service
  // stored.
  const auto stored = Client::ServiceTesting::Wait(writer.GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
  EXPECT_EQ(stored->Status(), S::Declined);
  const auto note = Platform::SceneManager::FindComponent<UI::Popups::NotificationPopupScript>();
  ASSERT_TRUE(note);
}

TEST_F(PendConnService, SuggestionCardsShowTheirCaseSentences) {
  struct Case {
    const char* name;
    const Member* one;  // suggestee 1; ann suggests
    const Member* two;
    const Member* viewer;
    bool sentIn, orgList;
    Feature feature;
    std::string opening;
  };
  // Bob is suggestee 1 when he views, so the other party named is suggestee 2. A feature selects
  // the sentence with "the organisation" even when the other is a person: {5, 900} with Carl gives
  // "Ann Lee suggests the organisation Carl Fox. [five]". In the organisation list without a
  // feature, the viewer is named by first name only, "to Bob".
  const Case cases[] = {
      {"received", &bob, &carl, &bob, true, false, {}, "Ann Lee suggests Carl Fox."},
      {"received in an organisation's list", &bob, &carl, &bob, true, true, {}, "Ann Lee introduces Carl Fox to Bob."},
      {"received, the other an organisation", &bob, &org, &bob, true, false, {},
       "Ann Lee suggests the organisation Acme Works."},
      {"received with a feature", &bob, &carl, &bob, true, false, {5, 900},
       "Ann Lee suggests the organisation Carl Fox. [five]"},
      {"received with a feature in an organisation's list", &bob, &carl, &bob, true, true, {5, 900},
       "Ann Lee suggests the organisation Carl Fox. [five]"},
      {"sent", &bob, &carl, &ann, false, false, {}, "You suggested Bob Ray and Carl Fox."},
      {"sent, the organisation first in the row is shown second", &org, &bob, &ann, false, false, {},
       "You suggested Bob Ray to the organisation Acme Works."},
      {"sent with a feature", &bob, &carl, &ann, false, false, {5, 900},
       "You suggested Bob Ray to the organisation Carl Fox. [five]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto suggestion = Suggestion(ann, *c.one, *c.two, c.feature);
    SignIn(c.viewer->role);
    const auto card = Card(c.orgList ? PendConnViewVariant::SuggestionOrg : PendConnViewVariant::Suggestion);
    Run(card->Initialize(texts, suggestion, c.sentIn, c.orgList));
    const auto shown = Shown(*card);
    // Only the first line is compared here; the lines below it are covered for requests, apart
    // from the message line checked next.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.opening);
    // Received: the why-connect line reads as the suggester's words.
    if (!c.orgList) {
      // The suggester sees the message without a name, a suggestee sees it after "Ann: ".
      // Organisation lists are left out because their cards do not carry this line.
      EXPECT_THAT(shown, HasSubstr(c.sentIn ? "\nAnn: \"we" : "\n\"we"));
    }
    // The suggester can act on nothing here: decline, profile and accept all appear for a received
    // suggestion only.
    EXPECT_EQ(Visible(card->declineButton), c.sentIn);
    EXPECT_EQ(Visible(card->profileButton), c.sentIn);
    EXPECT_EQ(Visible(card->acceptButton), c.sentIn);
    Platform::Destroy(card->Owner());
    members->SignOut();
  }
}

TEST_F(PendConnService, FirstSuggesteeAcceptHidesTheButtonTheSecondRemovesTheCard) {
  const auto suggestion = Suggestion(ann, bob, carl);
  SignIn(bob.role);
  auto card = Card(PendConnViewVariant::Suggestion);
  Run(card->Initialize(texts, suggestion, true, false));
  // One acceptance does not connect anybody yet, so the card stays and only its button goes.
  Click(card->acceptButton, [&] { return !Visible(card->acceptButton); });
  Settle();
  EXPECT_TRUE(card->Owner()->ActiveInHierarchy());
  // Built again: the waiting label right after the sentence, no accept.
  card = Card(PendConnViewVariant::Suggestion);
  Run(card->Initialize(texts, suggestion, true, false));
  // The label names the other suggestee by first name, while the sentence before it uses the full
  // name.
  EXPECT_EQ(Shown(*card).substr(0, Shown(*card).find('\n')), "Ann Lee suggests Carl Fox. Waiting for Carl.");
  EXPECT_FALSE(Visible(card->acceptButton));
  // The second acceptance must come from the other suggestee, so Bob is signed out before Carl
  // signs in.
  members->SignOut();

  SignIn(carl.role);
  card = Card(PendConnViewVariant::Suggestion);
  Run(card->Initialize(texts, suggestion, true, false));
  const std::weak_ptr<Platform::GameObject> object = card->Owner();
  Click(card->acceptButton, [&] { return object.expired() || object.lock()->IsDestroyRequested(); });
  Settle();
  const auto carlRole = Run(members->GetRole(carl.role->MemberRoleID()));
  // The connection made is between the two suggestees; Ann, who suggested it, is not part of this
  // check.
  EXPECT_EQ(Run(Extensions::GetConnectionStatusData(carlRole, bob.role->MemberRoleID()))->Status,
            Data::ConnectionStatus::Connected);
}

TEST_F(PendConnService, ASignedInRoleNoPartyOfTheSuggestionFailsAtTheOtherLookup) {
  const auto suggestion = Suggestion(ann, bob, org);
  SignIn(carl.role);  // no party of it
  const auto card = Card(PendConnViewVariant::Suggestion);
  // The task is kept and run to its end by the driver, so that its failure can be taken out below
  // and its text examined.
  auto building = card->Initialize(texts, suggestion, true, false);
  driver.RunUntil([&] { return building.IsCompleted(); }, kManyFrames);
  try {
    // Reading the result of a failed task throws its exception here; reaching the next line means
    // that building the card wrongly succeeded.
    building.Result();
    ADD_FAILURE() << "no failure";
  } catch (const Platform::Exception& failure) {
    // Carl matches neither suggestee, so no other party is found and the role lookup is made with
    // -100, an id no role has.
    EXPECT_THAT(failure.what(), HasSubstr("No member role with ID -100 was found."));
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
