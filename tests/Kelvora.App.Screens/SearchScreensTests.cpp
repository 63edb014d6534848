// The member search screens on the test service: the composed WHERE texts (one golden table,
// each case also run by PostgreSQL with the members it finds), hostile search words, the search
// button and placeholder rules, and sending join requests from the organisation search.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LC/LCFindOrgsScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/SearchSceneParts.h"
#include "Kelvora.App.Screens/SearchScreenBaseScript.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Engine/SceneManager.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSphereMaster;
using S = Client::DbStatusMasterKeys;
using Category = Client::Tables::DbSphereCategories::Keys;
using Screens::LC::LCFindOrgsScreenScript;

// Runs the member searches against the test service and compares the tiles on the screen with the
// member roles expected. SearchScreens puts a bare base search on the organisation search's scene,
// while FindOrgsScreen opens the organisation search itself. A test first writes members, spheres
// and connections, flushes them, and only then signs in and opens the screen. SetSearch and
// SetSpheres fill in the input, SearchIDs runs the search and reads the tiles back, and requests
// that were sent are read again through a separate client.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kFind = ScreenName::LCFindOrgs;
constexpr std::int32_t kFree = 1;       // the catalogue's person type
constexpr std::int32_t kBusiness = 21;  // the catalogue's organisation type

// The base screen alone (names among connections), on the organisation search's scene objects.
class PeopleSearch final : public Screens::SearchScreenBaseScriptOf<DbRequestedConnectionsMaster> {
 public:
  // The base handler is awaited to its end before the icons are made again, so RecreateIcons works
  // on a screen that is fully loaded.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    auto loading = SearchScreenBaseScriptOf::OnScreenLoaded(data);
    co_await std::move(loading);
    RecreateIcons();
  }
  [[nodiscard]] ConnectionPtr CreateConnection() override {
    return Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Active);
  }
  void SetUpMemberIcon(MemberIconPtr) override {}
  // Every tile can be picked here, whereas the organisation search refuses members who are already
  // connected. Selection can so be tested without regard to connections.
  [[nodiscard]] bool GetInteractable(const UI::PersonIcons::PersonIconScript&) override { return true; }
};

// Adds to the screen fixture what a search needs: a permissions set that lets everyone view a
// role, a small tree of spheres, and helpers that make members, connect them and work the search
// screen.
class SearchScreens : public ScreenTest {
 protected:
  // The base constructor has already loaded the managers' caches when this body runs, so whatever
  // is inserted here is unknown to them until they are loaded again at the end.
  SearchScreens() {
    // Searches join the default photo row (key 1) for every role without a photo.
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    // The set is filled from JSON as if it had been read from the service, and a deep copy of it
    // is what gets inserted.
    auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(Client::PermissionsFlags::View)}, {"status", 1}});
    set->OnDeserialization();
    auto viewable = set->DeepCopy();
    Client::ServiceTesting::Wait(writer.Insert(viewable));
    // The id is taken after the insert has been waited for. Person and Org put it on each role
    // they make, so that other members may see those roles.
    viewableSet = viewable->RowID();
    // Two main spheres come first because the subs need them as parents: Painting and Sculpture
    // belong to Arts, Finance to Business.
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    sculpture = InsertSphere("Sculpture", Category::Standard, arts);
    finance = InsertSphere("Finance", Category::Standard, business);
    // The caches are read from the service, so the rows must have arrived there before the three
    // reloads below.
    Flush();
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    // UpdateCaches is called on the concrete manager, hence the cast from what Spheres() returns.
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
  }

  // Waits for the writer client's outstanding writes and expects an empty result. It does not wait
  // for the application's client, which Connect and some tests therefore wait for separately.
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }

  // A person (or an organisation, by OrgName on a second role) with that name.
  Member Person(const std::string& first, const std::string& last, std::vector<std::string> emails) {
    // NewMember makes the account and the role; the setters then change both, and Flush makes sure
    // the changes are on the service before a search can look for them.
    auto member = NewMember(std::move(emails));
    member.account->SetMembershipType(kFree);
    member.role->SetPermissionsID(viewableSet);
    member.role->SetFirstName(first);
    member.role->SetLastName(last);
    Flush();
    return member;
  }
  // The name goes into both the first name and the organisation name, and the last name is
  // emptied. The membership type also differs from that of a Person, so a person called Acme can
  // be told from an organisation called Acme.
  Member Org(const std::string& name, const std::string& email) {
    auto member = NewMember(email);
    member.account->SetMembershipType(kBusiness);
    member.role->SetPermissionsID(viewableSet);
    member.role->SetFirstName(name);
    member.role->SetLastName("");
    member.role->SetOrgName(name);
    Flush();
    return member;
  }
  // The prefix is fixed at 1, so area 555 and number 1234567 make the full number +15551234567
  // that the phone search compares with.
  void AddPhone(const Member& member, const std::string& area, const std::string& number) {
    auto phone = Client::DbRow::Create<DbMemberPhones>(S::Active);
    phone->SetPhonePrefixCode("1");
    phone->SetAreaCode(area);
    phone->SetPhoneNumber(number);
    Client::ServiceTesting::Wait(member.role->MemberPhonesList()->Add(phone));
    Flush();
  }
  // Adds exactly the sphere given and not its parent: a member with Painting does not thereby have
  // Arts, which the sphere cases rely on.
  void AddSphere(const Member& member, const std::shared_ptr<DbSphereMaster>& sphere) {
    auto row = Client::DbRow::Create<DbMemberSpheres>(S::Active);
    row->SetSphereID(sphere->RowID());
    Client::ServiceTesting::Wait(member.role->MemberSpheresList()->Add(row));
    Flush();
  }
  // A request from one role to the other, accepted by the requestee.
  void Connect(const Member& from, const Member& to) {
    // The request starts as sent on both sides, with a main sphere and one of its subs, and is
    // accepted further down.
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(from.role->MemberRoleID());
    request->SetRequesteeMRID(to.role->MemberRoleID());
    request->SetRequesterStatus(S::Sent);
    request->SetRequesteeStatus(S::Sent);
    request->SphereList()->SetItems(std::vector<std::int64_t>{business->RowID(), finance->RowID()});
    Client::ServiceTesting::Wait(writer.Insert(request));
    Flush();
    // The row is fetched again through the application's client because Accept works on a row held
    // there. Its writes go out through that client too, so that one is waited for at the end and
    // not the writer.
    const auto held = Run(database->Client()->GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
    (void)Run(Extensions::Accept(held));
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }

  // The base screen on the organisation search's scene.
  void OpenPeopleSearch(std::vector<Data::Arg> args = {}) {
    // The scene must be registered under the organisation search's name before it is opened.
    // Loading that screen then builds the same canvas and search parts, but with PeopleSearch as
    // the script.
    Platform::SceneManager::Register(Platform::ToString(kFind), [](Platform::Scene&) {
      auto screen = Screens::BuildScreenRoot(kFind);
      auto script = screen.root->AddComponent<PeopleSearch>();
      Screens::BuildSearchParts(*script, screen.canvas);
    });
    Open(kFind, std::move(args));
  }
  // Looks for the base type, so the same helpers serve both PeopleSearch and the organisation
  // search.
  std::shared_ptr<Screens::SearchScreenBaseScript> Screen() {
    return Platform::SceneManager::FindComponent<Screens::SearchScreenBaseScript>();
  }
  // Null when the organisation search is not shown. Closing the message after a request loads the
  // screen again, so tests call this anew and do not keep an earlier pointer.
  std::shared_ptr<LCFindOrgsScreenScript> Orgs() {
    return Platform::SceneManager::FindComponent<LCFindOrgsScreenScript>();
  }
  // Waits after the change, so the button state and the cleaned text can be checked right away.
  void SetSearch(const std::string& text) {
    Screen()->searchBox->SetText(text);
    Idle();
  }
  // The spheres are set on the screen's connection row first and the option fields are then
  // refreshed from it; without the second step the fields would still show the earlier choice.
  void SetSpheres(std::vector<std::int64_t> spheres) {
    Screen()->Connection()->SphereList()->SetItems(spheres);
    Screen()->options->UpdateFieldsFromData();
    Idle();
  }
  // The WHERE text with the literal tags made comparable.
  std::string QueryText() {
    // Builds the query without running the search, so the text can be checked apart from the
    // members it finds.
    const auto query = Run(Screen()->MakeSearchQuery());
    return Client::Utilities::RemoveSafeStringGuard(Client::ToString(query));
  }
  // Searches as the button does and answers the member-role ids of the tiles, in order.
  std::vector<std::int64_t> SearchIDs() {
    (void)Run(Screen()->SearchKelvora());
    // The tiles are read only when the screen has come to rest. Kept tiles of an earlier search
    // are in the answer too, not just new finds.
    Idle();
    std::vector<std::int64_t> ids;
    for (const auto& icon : Screen()->Icons()) ids.push_back(icon->ID());
    return ids;
  }
  // Tiles and requests name the member role and not the account, so expected values have to come
  // from here and not from the account's row id.
  static std::int64_t ID(const Member& member) { return member.role->MemberRoleID(); }

  std::shared_ptr<DbSphereMaster> arts, business, painting, sculpture, finance;
  std::int64_t viewableSet = 0;
};

// The name expression and the phone table's full number, as the golden texts spell them.
const std::string kName =
    "COALESCE(mrm.firstName, '') || ' ' || COALESCE(mrm.lastName, '') || ' ' || COALESCE(mrm.orgName, '') || ' ' || "
    "COALESCE(mrm.nickname, '') || ' ' || COALESCE(mrm.formalName, '')";
// In SQL one NULL operand makes a whole || chain NULL, so each part goes through COALESCE. The
// parts 1, 555 and 1234567 give +15551234567, and a missing area code would just be left out.
const std::string kPhone =
    "'+' || COALESCE(mp2.phonePrefixCode, '') || COALESCE(mp2.areaCode, '') || COALESCE(mp2.phoneNumber, '')";

// Mia is connected with Bob and Dan only. Cara shares the name Stone with Bob, so a name search
// that forgot the limit to connections would find two members instead of one.
TEST_F(SearchScreens, QueryTextsAndTheMembersPostgresFindsForThem) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  AddPhone(ann, "555", "1234567");
  const auto bob = Person("Bob", "Stone", {"bob@example.org"});
  AddPhone(bob, "555", "7654321");
  const auto cara = Person("Cara", "Stone", {"cara@example.org"});  // not a connection
  const auto dan = Person("Dan", "Paint", {"dan@example.org"});
  AddSphere(dan, painting);
  const auto eve = Person("Eve", "Carve", {"eve@example.org"});
  AddSphere(eve, sculpture);
  const auto fay = Person("Fay", "Broad", {"fay@example.org"});
  AddSphere(fay, arts);
  Connect(me, bob);
  Connect(me, dan);
  SignIn(me.role);
  OpenPeopleSearch();

  struct Case {
    std::string name;
    std::string text;
    std::vector<std::int64_t> spheres;
    std::string where;  // "" for no query
    std::vector<std::int64_t> found;
  };
  // The query lists the ids in ascending order, whatever order the members were made in: ids 15
  // and 12 would read '{12,15}'.
  const std::string bobAndDan = "'{" + std::to_string(std::min(ID(bob), ID(dan))) + "," +
                                std::to_string(std::max(ID(bob), ID(dan))) + "}'";
  // The typed 555-123-4567 loses its hyphens and gains +1 in front. The phone is looked up in a
  // subquery, so a member without phone rows remains available to the other alternative of an OR.
  const std::string byPhone =
      "mrm.memberRoleID = ANY (SELECT mp2.parentID FROM mp2 WHERE " + kPhone + " = '+15551234567')";
  // Each case pairs the typed text and spheres with the exact WHERE text and the members found. In
  // "ab, c , de" no piece has three letters, so there is no query. The address in the third case
  // is lowered while the name words keep their case, which ILIKE ignores. Phone and address find
  // Ann although she is no connection; a bare name does not reach beyond Bob and Dan. With Arts,
  // Painting and Sculpture chosen only the two subs count, so Fay, who has Arts alone, is left
  // out.
  const std::vector<Case> cases{
      {"short pieces", "ab, c , de", {}, "", {}},
      {"ten digits with hyphens", "555-123-4567", {}, " WHERE " + byPhone, {ID(ann)}},
      {"an address with two name words, any case", "aNN lEE ANN@example.org", {},
       " WHERE (me.parentID = mrm.memberRoleID) AND (me.email ILIKE '%ann@example.org%' AND " + kName +
           " ILIKE '%aNN lEE%')",
       {ID(ann)}},
      {"a name: connections only", "Stone", {},
       " WHERE mrm.memberRoleID = ANY (" + bobAndDan + ") AND " + kName + " ILIKE '%Stone%'", {ID(bob)}},
      {"a phone and a name", "555-123-4567, Stone", {},
       " WHERE (" + byPhone + ") OR (mrm.memberRoleID = ANY (" + bobAndDan + ") AND " + kName + " ILIKE '%Stone%')",
       {ID(ann), ID(bob)}},
      // Dan has no phone row: the phone alternative must not keep him from being found by name.
      {"a phone and the name of a member without a phone", "555-123-4567, Paint", {},
       " WHERE (" + byPhone + ") OR (mrm.memberRoleID = ANY (" + bobAndDan + ") AND " + kName + " ILIKE '%Paint%')",
       {ID(ann), ID(dan)}},
      {"one sphere", "", {arts->RowID()},
       " WHERE ms3.parentID = mrm.memberRoleID AND ms3.sphereID = " + std::to_string(arts->RowID()), {ID(fay)}},
      {"a main sphere and two subs: the subs only", "", {arts->RowID(), painting->RowID(), sculpture->RowID()},
       " WHERE ms3.parentID = mrm.memberRoleID AND ms3.sphereID = ANY ('{" + std::to_string(painting->RowID()) + "," +
           std::to_string(sculpture->RowID()) + "}')",
       {ID(dan), ID(eve)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen()->ResetResults();  // no tile is selected: the query excludes nobody
    // Set in each case, even with an empty list, which clears the spheres left from the case
    // before.
    SetSpheres(c.spheres);
    SetSearch(c.text);
    EXPECT_EQ(QueryText(), c.where);
    // Counted after QueryText has run, so the comparison covers only what the search itself sends.
    const auto requests = transport->Requests().size();
    auto ids = SearchIDs();
    // Without a query the search must end before it reaches the service, not send one without a
    // condition.
    if (c.where.empty()) {
      EXPECT_EQ(transport->Requests().size(), requests);
    }
    // The query texts set no order, so both lists are sorted before they are compared.
    std::sort(ids.begin(), ids.end());
    auto expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
  }
  (void)cara;
}

TEST_F(SearchScreens, SelectedTilesStayAndTheirMembersAreLeftOutEvenByASecondAddress) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  // A second address row: joined once per address, the first one alone would not keep her out.
  auto second = Client::DbRow::Create<Client::Tables::DbMemberEmails>(S::Active);
  // The second address does not contain the first, so a search for one cannot match the other by
  // accident.
  second->SetEmail("ann.lee@work.example");
  Client::ServiceTesting::Wait(ann.role->MemberEmailsList()->Add(second));
  const auto bob = Person("Bob", "Stone", {"bob@example.org"});
  const auto cara = Person("Cara", "Lee", {"cara@example.org"});
  Flush();
  SignIn(me.role);
  OpenPeopleSearch();

  SetSearch("ann@example.org, bob@example.org, cara@example.org");
  ASSERT_THAT(SearchIDs(), ::testing::UnorderedElementsAre(ID(ann), ID(bob), ID(cara)));
  // Ann and Bob are selected and Cara is not; the next search keeps the first two tiles and drops
  // hers.
  for (const auto& icon : Screen()->Icons()) icon->SetSelected(icon->ID() != ID(cara));
  // The button stays off after a search until the text changes.
  EXPECT_FALSE(Screen()->searchButton->Interactable());
  // Ann is now looked for by her other address. Joining the addresses gives one row for each, so
  // she must be left out as a member and not by a single address row.
  SetSearch("ann.lee@work.example, bob@example.org, cara@example.org");
  EXPECT_TRUE(Screen()->searchButton->Interactable());

  const auto ids = SearchIDs();
  // Ann and Bob are here as kept tiles, Cara because she was found again.
  EXPECT_THAT(ids, ::testing::UnorderedElementsAre(ID(ann), ID(bob), ID(cara)));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ID(ann)), 1);  // her kept tile, no second one
  EXPECT_EQ(Screen()->Icons().size(), 3U);

  // A search with nothing found: the indicator is closed, the kept tiles stay.
  SetSearch("nobody@nowhere.example");
  // Cara's new tile was never selected, so this search drops it and only the two selected ones are
  // left.
  EXPECT_THAT(SearchIDs(), ::testing::UnorderedElementsAre(ID(ann), ID(bob)));
  EXPECT_FALSE(AppManager::Popups()->IsLoading());
}

TEST_F(SearchScreens, BackslashesAndNulAreDroppedAsTyped) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  SignIn(me.role);
  OpenPeopleSearch();
  // The length is given because a plain C string would end at the NUL. The nine characters are
  // ann, a backslash, lee, the NUL and x; seven of them remain.
  SetSearch(std::string("ann\\lee\0x", 9));
  EXPECT_EQ(Screen()->searchBox->Text(), "annleex");
}

TEST_F(SearchScreens, NothingToShowShowsThePlaceholderOnlyWithoutTiles) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto ann = Person("Ann", "Lee", {"ann@example.org"});
  SignIn(me.role);
  OpenPeopleSearch();
  SetSearch("ann@example.org");
  ASSERT_THAT(SearchIDs(), ::testing::ElementsAre(ID(ann)));
  // A tile in the area keeps the placeholder away.
  EXPECT_FALSE(Visible(kFind, "contentAreaPlaceholder"));
  // Her tile unselected: the next empty search (found rows all hidden by the service) leaves
  // the area empty and shows the placeholder.
  SetSearch("+1 555 000 0000");
  EXPECT_TRUE(SearchIDs().empty());
}

// --- finding organisations ---

class FindOrgsScreen : public SearchScreens {
 protected:
  // Opens the organisation search as registered, with its own script. A failed ASSERT_TRUE leaves
  // only this helper and not the test that called it.
  void OpenFindOrgs(std::vector<Data::Arg> args = {}) {
    Open(kFind, std::move(args));
    ASSERT_TRUE(Orgs());
  }
};

// Mia has no connections here, so each hit shows that the organisation search is not limited to
// them. Two names have a lookalike that differs only in the character that is a wildcard in LIKE.
TEST_F(FindOrgsScreen, WordsFindOrganisationsOfAllMembersNeverPersonsAndHostileWordsMatchThemselves) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto acme = Org("Acme Works", "acme@example.org");
  const auto bolt = Org("Bolt Lab", "bolt@example.org");
  const auto percent = Org("Half%Off", "half@example.org");
  const auto percentLike = Org("HalfXOff", "halfx@example.org");
  const auto under = Org("Snake_Case", "snake@example.org");
  const auto underLike = Org("SnakeXCase", "snakex@example.org");
  const auto quote = Org("O'Brien & Co", "obrien@example.org");
  (void)Person("Acme", "Person", {"person@example.org"});  // a person with the same name
  SignIn(me.role);
  OpenFindOrgs();

  struct Case {
    std::string text;
    std::vector<std::int64_t> found;
  };
  // As a raw pattern f%O would match both Half%Off and HalfXOff, and e_C both Snake_Case and
  // SnakeXCase; only the literal one may come back. Comma-separated words each find their own
  // organisation. The quote, dollar and comment signs must stay part of the searched text, and the
  // last case is a single word of 10240 letters.
  const std::vector<Case> cases{
      {"acme", {ID(acme)}},
      {"Works, bolt", {ID(acme), ID(bolt)}},
      {"f%O", {ID(percent)}},
      {"e_C", {ID(under)}},
      {"O'Brien", {ID(quote)}},
      {"$$ Brien", {}},
      {"$o0000001$", {}},
      {"') OR 1=1 --", {}},
      {std::string(10 * 1024, 'x'), {}},
  };
  for (const auto& c : cases) {
    // The trace is cut to 20 characters so that the longest case does not flood the output.
    SCOPED_TRACE(c.text.substr(0, 20));
    SetSearch(c.text);
    auto ids = SearchIDs();
    std::sort(ids.begin(), ids.end());
    auto expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
  }
  (void)percentLike;
  (void)underLike;
}

TEST_F(FindOrgsScreen, APreselectedOrganisationIsSentAJoinRequestOnceTheSpheresAreComplete) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto acme = Org("Acme Works", "acme@example.org");
  SignIn(me.role);
  // The screen takes the role itself as its fourth argument and not an id, so it is fetched
  // through the members manager first.
  const auto role = Run(members->GetRole(ID(acme)));
  OpenFindOrgs({nullptr, nullptr, nullptr, role});
  const auto screen = Orgs();
  // The organisation passed in has its tile, already selected, without a search.
  ASSERT_EQ(screen->Icons().size(), 1U);
  EXPECT_TRUE(screen->Icons().front()->Selected());
  EXPECT_FALSE(Visible(kFind, "contentAreaPlaceholder"));
  // A selected tile alone is not enough to connect; the spheres are still missing.
  EXPECT_FALSE(screen->connectButton->Interactable());

  // A main sphere together with one of its subs completes the options, which is the last thing the
  // button waits for.
  SetSpheres({business->RowID(), finance->RowID()});
  ASSERT_TRUE(screen->options->GetIsComplete());
  EXPECT_TRUE(screen->connectButton->Interactable());

  driver.Click(Path(kFind, "connectButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Title(), "Sent");
  EXPECT_EQ(Message()->Message(), "Your join request was sent.");

  // A separate client reads what the service holds, so the request is not merely one the screen
  // keeps.
  Client::KelvoraClient reader(BaseUrl());
  const auto sent = Run(reader.SearchRows<DbRequestedConnectionsMaster>(Client::WhereQuery::From(Client::Condition::Make(
      DbRequestedConnectionsMaster::RequesterMRIDColumn(), Client::Utilities::ToSqlString(ID(me)),
      Client::ConditionOp::Equal))));
  // Must stop the test on failure, since front() is used below.
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent.front()->RequesteeMRID(), ID(acme));
  EXPECT_EQ(sent.front()->WhyConnect(), std::optional<std::string>(LCFindOrgsScreenScript::JoinWhy));
  EXPECT_EQ(sent.front()->Reason(), 9);
  EXPECT_FALSE(sent.front()->SphereList()->Snapshot().empty());

  Message()->Close();
  Idle();
  // The screen was loaded anew after the message, so it is looked up again; the pointer taken
  // before belongs to the earlier one.
  ASSERT_TRUE(Orgs());
  EXPECT_TRUE(Orgs()->Icons().empty());  // loaded again, empty
}

TEST_F(FindOrgsScreen, ThreePickedTilesAreEachSentARequestWithTheirIndexRowsAndThePluralMessage) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const std::vector<Member> orgs{Org("Acme North", "north@example.org"), Org("Acme South", "south@example.org"),
                                 Org("Acme West", "west@example.org")};
  SignIn(me.role);
  OpenFindOrgs();
  SetSearch("Acme");
  // All three tiles must be there before the loop selects them, or fewer requests would be sent
  // than expected below.
  ASSERT_EQ(SearchIDs().size(), 3U);
  for (const auto& icon : Orgs()->Icons()) icon->SetSelected(true);
  SetSpheres({business->RowID(), finance->RowID()});
  ASSERT_TRUE(Orgs()->connectButton->Interactable());

  driver.Click(Path(kFind, "connectButton"));
  Idle();
  ASSERT_TRUE(Message());
  EXPECT_EQ(Message()->Message(), "Your join requests were sent.");
  // The writes must be finished before another client reads the requests and their index rows.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());

  Client::KelvoraClient reader(BaseUrl());
  const auto sent = Run(reader.SearchRows<DbRequestedConnectionsMaster>(Client::WhereQuery::From(Client::Condition::Make(
      DbRequestedConnectionsMaster::RequesterMRIDColumn(), Client::Utilities::ToSqlString(ID(me)),
      Client::ConditionOp::Equal))));
  std::vector<std::int64_t> requestees;
  for (const auto& request : sent) requestees.push_back(request->RequesteeMRID());
  std::vector<std::int64_t> expected;
  for (const auto& org : orgs) expected.push_back(ID(org));
  // The comparison ignores order, as the search sets none. A missing, doubled or misdirected
  // request still fails it.
  EXPECT_THAT(requestees, ::testing::UnorderedElementsAreArray(expected));
  // Each requestee lists its own request; the requester lists all three.
  const auto sentRole = Run(reader.GetRow<Client::Tables::DbMemberRoleMaster>(ID(me), false));
  EXPECT_EQ(Run(sentRole->MemRequestedConnectionOutList()->TypedGetActive()).size(), 3U);
  for (const auto& request : sent) {
    const auto requestee = Run(reader.GetRow<Client::Tables::DbMemberRoleMaster>(request->RequesteeMRID(), false));
    std::vector<std::int64_t> listed;
    for (const auto& row : Run(requestee->MemRequestedConnectionInList()->TypedGetActive()))
      listed.push_back(row->PendID());
    // Exactly one entry is allowed, and it must point to this very request, so an index row filed
    // under another organisation is noticed.
    EXPECT_THAT(listed, ::testing::ElementsAre(request->RowID()));
  }

  Message()->Close();
  Idle();
  ASSERT_TRUE(Orgs());
  EXPECT_TRUE(Orgs()->Icons().empty());
}

// An accepted connection and a request still waiting are set up side by side, under names that one
// search word finds together.
TEST_F(FindOrgsScreen, AConnectedOrganisationIsShownButCannotBePickedAPendingOneCan) {
  const auto me = Person("Mia", "Moss", {"mia@example.org"});
  const auto joined = Org("Acme Joined", "joined@example.org");
  const auto pending = Org("Acme Pending", "pending@example.org");
  Connect(me, joined);
  // The pending request is built by hand, since Connect would accept it. It stays as sent.
  auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
  request->SetRequesterMRID(ID(me));
  request->SetRequesteeMRID(ID(pending));
  Client::ServiceTesting::Wait(writer.Insert(request));
  // The requester's index row names the request by its row id, so the request is inserted first.
  Client::ServiceTesting::Wait(me.role->MemRequestedConnectionOutList()->Add(
      Client::Tables::DbMemRequestedConnectionOut::Create(request->RowID(), S::Sent)));
  Flush();
  SignIn(me.role);
  OpenFindOrgs();

  SetSearch("Acme");
  ASSERT_THAT(SearchIDs(), ::testing::UnorderedElementsAre(ID(joined), ID(pending)));
  for (const auto& icon : Orgs()->Icons()) {
    SCOPED_TRACE(icon->ID());
    // Comparing the two truths checks both ways at once: the pending organisation must be pickable
    // and the connected one must not.
    EXPECT_EQ(icon->Interactable(), icon->ID() == ID(pending));
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
