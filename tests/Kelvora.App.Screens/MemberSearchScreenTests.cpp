// The project member search and the invitation step on the test service: the unsent connection
// each searcher gets, project members' dimmed tiles, the way through an unknown address to the
// invitation, the return data both ways, the template tags (one table), the region, when the
// send button shows, what sending writes and mails (read back by another client) and the texts
// kept or refilled on the way back from the project.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LW/LWMemberSearchInviteScript.h"
#include "Kelvora.App.Screens/LW/LWMemberSearchProfileScreenScript.h"
#include "Kelvora.App.Screens/LW/LWMemberSearchScreenScript.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionIn.h"
#include "Kelvora.Client/Tables/DbMemSuggestedConnectionOut.h"
#include "Kelvora.Client/Tables/DbMemberAddresses.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbRoleMaster;
using Client::Tables::DbSphereMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Screens::LW::LWMemberSearchInviteScript;
using Screens::LW::LWMemberSearchProfileScreenScript;
using Screens::LW::LWMemberSearchScreenScript;
using F = Client::PermissionsFlags;
using S = Client::DbStatusMasterKeys;
using Category = Client::Tables::DbSphereCategories::Keys;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Sets up a project with four members and one person outside it, then walks the member search and
// the invitation as different members. Rows are written by writer, the screens use what the app's
// client loads, and reader checks what arrived, so the write queues have to be flushed before one
// side reads another's work. The search makes an unsent connection and hands that same object to
// the invitation, which fills it in and sends it. The helpers follow this path and depend on its
// order: open the search, reach the invitation, choose roles and reason, send.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kSearch = ScreenName::LWMemberSearch;
constexpr auto kInvite = ScreenName::LWMemberSearchProfile;
constexpr std::int32_t kFree = 1;       // the catalogue's person type
constexpr std::int32_t kBusiness = 9;   // a reason the connection form offers
constexpr std::int64_t kProjects = 62;  // the Projects relation category
constexpr std::int64_t kOregon = 41;
constexpr std::int64_t kUsa = 840;

// The row members belong to writer. To give a screen the project, tests use AppProject(), which is
// the app's own instance of the same row.
class MemberSearchScreens : public ScreenTest {
 protected:
  // Builds the rows in the order in which they refer to each other: permission sets, spheres and
  // roles, then people, then the project, then its members and deliverables. The caches come last.
  MemberSearchScreens() {
    // Searches join the default photo row (key 1) for every role without a photo.
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    // Lets everyone view. Person() puts it on each role it makes, so it has to exist before the
    // first of them.
    viewableSet = InsertSet(F::View, {})->RowID();
    arts = InsertSphere("Arts", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    lead = InsertRole("Lead");
    helper = InsertRole("Helper");
    // Row 62 is the category that InsertRole() puts on both roles.
    Sql("INSERT INTO \"rrc\" (\"rowid\", \"name\", \"lastupdated\", \"status\") VALUES (62, 'Projects', now(), 1)");
    // The region text ends in the three-letter code "USA" from this row, not in the full name.
    Sql("INSERT INTO \"cm4\" (\"rowid\", \"iso2abbrev\", \"iso3abbrev\", \"name\", \"currency\", \"phoneprefixcode\", "
        "\"languagelist\", \"lastupdated\", \"status\") VALUES (" +
        std::to_string(kUsa) + ", 'US', 'USA', 'United States', 0, '1', '{}', now() AT TIME ZONE 'UTC', 1)");
    Sql("INSERT INTO \"sm3\" (\"rowid\", \"statecode\", \"name\", \"country\", \"lastupdated\", \"status\") VALUES (" +
        std::to_string(kOregon) + ", 'OR', 'Oregon', " + std::to_string(kUsa) + ", now() AT TIME ZONE 'UTC', 1)");

    owner = Person("Olga", "Owner", "olga@example.org");
    adder = Person("Hugo", "Helper", "hugo@example.org");
    viewer = Person("Vic", "Viewer", "vic@example.org");
    mel = Person("Mel", "Member", "mel@example.org");
    ivy = Person("Ivy", "Invitee", "ivy@example.org");
    // Differs from the first name, so a text that says "Ives" shows that the nickname was used.
    ivy.role->SetNickname("Ives");
    Address(ivy, "Springfield", kOregon);
    Address(mel, "Nowhere", 99);  // a state the service lacks

    // Owner and adder may add members, everyone else may just view them. This is what later keeps
    // the send button from viewer, who is a member of the project but has no entry here.
    const auto membersSet = InsertSet(F::View, {{ID(owner), F::View | F::Add}, {ID(adder), F::View | F::Add}});
    project = DbProjectMaster::Create(writer, S::Active);
    project->SetMemberRoleID(ID(owner));
    // The markup in the name must come out as typed characters wherever the name is shown or put
    // into a template.
    project->SetName("Harbour <b>yard</b>");
    project->SetReason(kBusiness);
    project->SetESRBRating(2);
    project->SetShortDesc("Boats for all");
    project->SetMission("Build boats");
    project->SetProjectValues("Care");
    project->SphereList()->SetItems({arts->RowID(), painting->RowID()});
    project->RoleIDList()->SetItems({lead->RowID(), helper->RowID()});
    // The project row and its member list have separate permission sets: this one opens the
    // project to everyone, the next line puts the narrower one on the members.
    Client::PermissionUtils::SetPermissions(*project, *InsertSet(F::View, {}));
    project->SetProjectMembersPID(membersSet->RowID());
    // The project goes in first, because the members and deliverables added below hang on its row.
    Client::ServiceTesting::Wait(writer.Insert(project));
    // Just these two people hold roles, one each. An invitation from adder therefore names
    // "Helper" as the inviter's role.
    Join(owner, {lead->RowID()});
    Join(adder, {helper->RowID()});
    Join(viewer, {});
    Join(mel, {});
    using Platform::DateTime;
    using Platform::DateTimeKind;
    // The three deliverables cover the forms of the template line: both dates with a description,
    // a due date alone, and no dates at all.
    Deliverable("Hull", DateTime(2027, 1, 4, DateTimeKind::Utc), DateTime(2027, 2, 1, DateTimeKind::Utc), "The hull");
    Deliverable("Mast", std::nullopt, DateTime(2027, 3, 1, DateTimeKind::Utc), "");
    Deliverable("Sails", std::nullopt, std::nullopt, "");
    // The caches below read from the service, so the rows have to be there first; otherwise the
    // app would start without them.
    Flush();
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    // The casts are needed because UpdateCaches() is called on the concrete managers.
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::ProjectManager>(AppManager::Projects())->UpdateCaches());
  }

  // The list of IDs and the list of flags belong together by position: entry i of one goes with
  // entry i of the other, so both are filled in the same loop. Without entries neither list is set
  // and the flags for everyone stand alone.
  std::shared_ptr<Client::Tables::DbPermissionsMaster> InsertSet(F everyone,
                                                                 std::vector<std::pair<std::int64_t, F>> entries) {
    auto set = Client::DbRow::Create<Client::Tables::DbPermissionsMaster>(S::Active);
    set->SetEveryoneFlags(everyone);
    if (!entries.empty()) {
      set->SetMemberRoleIDList(std::make_shared<Client::RegistrableList<std::int64_t>>());
      set->SetMemberRoleFlagsList(std::make_shared<Client::RegistrableList<F>>());
      for (const auto& [id, flags] : entries) {
        set->MemberRoleIDList()->Add(id);
        set->MemberRoleFlagsList()->Add(flags);
      }
    }
    Client::ServiceTesting::Wait(writer.Insert(set));
    return set;
  }
  // The category list is written as SQL after the insert, because the statement needs the row ID.
  // For category 62 it stores '{62}'.
  std::shared_ptr<DbRoleMaster> InsertRole(const std::string& name) {
    auto role = Client::DbRow::Create<DbRoleMaster>(S::Active);
    role->ReadJson(nlohmann::json{{"name", name}});
    Client::ServiceTesting::Wait(writer.Insert(role));
    Sql("UPDATE \"rm5\" SET \"categorylist\" = '{" + std::to_string(kProjects) + "}' WHERE \"rowid\" = " +
        std::to_string(role->RowID()));
    return role;
  }
  // Flushes before it returns, so the changes to account and role are on the service when the next
  // step builds on them.
  Member Person(const std::string& first, const std::string& last, const std::string& email) {
    auto member = NewMember(email);
    member.account->SetMembershipType(kFree);
    member.role->SetPermissionsID(viewableSet);
    member.role->SetFirstName(first);
    member.role->SetLastName(last);
    Flush();
    return member;
  }
  // The state is stored without a check that it exists, which the setup uses to give mel the
  // unknown state 99.
  void Address(const Member& who, const std::string& city, std::int64_t state) {
    auto address = Client::DbRow::Create<Client::Tables::DbMemberAddresses>(S::Active);
    address->SetCity(city);
    address->SetState(static_cast<std::int16_t>(state));
    address->SetCountry(kUsa);
    Client::ServiceTesting::Wait(who.role->MemberAddressesList()->Add(address));
  }
  // Membership is kept on both sides. The project's row is added first because the link on the
  // member's side stores that row's ID.
  void Join(const Member& who, std::vector<std::int64_t> roles) {
    auto joined = Client::DbRow::Create<DbProjectMembers>(S::Active);
    joined->SetMemberRoleID(ID(who));
    joined->RoleIDList()->SetItems(roles);
    Client::ServiceTesting::Wait(project->ProjectMembersList()->Add(joined));
    auto link = Client::DbRow::Create<Client::Tables::DbMemberProjects>(S::Active);
    link->SetProjectID(project->RowID());
    link->SetProjectMembersRowID(joined->RowID());
    Client::ServiceTesting::Wait(who.role->MemberProjectsList()->Add(link));
  }
  // Missing dates are passed on as missing, so the row has no date at all and not a default one.
  void Deliverable(const std::string& name, std::optional<Platform::DateTime> start,
                   std::optional<Platform::DateTime> due, const std::string& shortDesc) {
    auto deliverable = Client::DbRow::Create<DbProjectDeliverables>(S::Active);
    deliverable->SetName(name);
    deliverable->SetTargetStartDate(start);
    deliverable->SetTargetDueDate(due);
    deliverable->SetShortDesc(shortDesc);
    Client::ServiceTesting::Wait(project->ProjectDeliverablesList()->Add(deliverable));
  }
  // Two clients write in these tests, the fixture's and the app's, and both queues must be empty
  // before another client reads. A failed write is reported, but the test goes on.
  void Flush() {
    EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  static std::int64_t ID(const Member& member) { return member.role->MemberRoleID(); }

  // Loaded through the app's client. Changes made to the returned row are seen by the app's
  // screens and not by the fixture's project.
  std::shared_ptr<DbProjectMaster> AppProject() {
    return Run(database->Client()->GetRow<DbProjectMaster>(project->RowID(), false));
  }
  // Searches the scene on each call, so the result fits the screen open at that time and shouldn't
  // be kept over a change of screen.
  static std::shared_ptr<LWMemberSearchScreenScript> SearchScreen() {
    return Platform::SceneManager::FindComponent<LWMemberSearchScreenScript>();
  }
  static std::shared_ptr<LWMemberSearchInviteScript> Panel() {
    return Platform::SceneManager::FindComponent<LWMemberSearchInviteScript>();
  }
  static std::shared_ptr<LWMemberSearchProfileScreenScript> InviteScreen() {
    return Platform::SceneManager::FindComponent<LWMemberSearchProfileScreenScript>();
  }
  // Each opening gives the search a new unsent connection. A failed assertion ends just this
  // helper and not the calling test, which then goes on with the wrong screen.
  void OpenSearchAs(const Member& who) {
    SignIn(who.role);
    Open(kSearch, {Data::Arg(AppProject())});
    ASSERT_EQ(Shown(), kSearch);
  }
  // The text is set and left to settle first; then the service search is run directly and waited
  // for.
  void Search(const std::string& text) {
    SearchScreen()->searchBox->SetText(text);
    Idle();
    (void)Run(SearchScreen()->SearchKelvora());
    Idle();
  }
  // Returns null when the member is not among the tiles now shown, so callers check the result
  // before using it.
  std::shared_ptr<UI::PersonIcons::PersonIconScript> Tile(const Member& who) {
    for (const auto& icon : SearchScreen()->Icons()) {
      if (icon->ID() == ID(who)) return icon;
    }
    return nullptr;
  }
  // The search for the member, then a tap on its tile.
  void OpenInvitationFor(const Member& who) {
    Search(who.role->Email().value_or(""));
    ASSERT_TRUE(Tile(who));
    // Taps the first tile, whoever it belongs to. That is the right one because a search for a
    // full address finds one person.
    driver.Click(Path(kSearch, "contentArea/#0"));
    Idle();
    ASSERT_EQ(Shown(), kInvite);
  }
  // Offers the address, says yes and confirms the names as given.
  void InviteThrough(const std::string& text) {
    // Works for an address the service doesn't know, since that is what brings up the invite box.
    // The names proposed in the second box are accepted unchanged.
    Search(text);
    ASSERT_TRUE(Visible(kSearch, "inviteBox"));
    driver.Click(Path(kSearch, "inviteBox/yesButton"));
    Idle();
    driver.Click(Path(kSearch, "inviteeInfoBox/inviteeInfoBoxNextButton"));
    Idle();
    ASSERT_EQ(Shown(), kInvite);
  }
  // The roles chosen in the display as a member does: edit, one new row per name, save.
  void ChooseRoles(const std::vector<std::string>& names) {
    const auto display = InviteScreen()->rolesDisplay;
    display->editButton->Click();
    for (const auto& name : names) {
      // The new row is the last in the list, so it is fetched after the click, once per name.
      display->addButton->Click();
      const auto row = display->Roles().back();
      // The row's field gets its database field a few frames later, and typing has to wait for
      // that.
      driver.RunUntil([&] { return row->Field()->DbField() != nullptr; }, kManyFrames);
      // Adds one character at a time, so the field sees each partial text as it would from a
      // keyboard: "L", "Le", "Lea", "Lead".
      for (const char c : name) row->Field()->SetText(row->Field()->Text() + c);
      Idle();
    }
    // The save button can be used only once the typed names are accepted, so a name that isn't
    // found stops here.
    ASSERT_TRUE(display->saveButton->IsInteractable());
    display->saveButton->Click();
    Idle();
  }
  void ChooseReason() {
    InviteScreen()->options->reasonDropdown->SetValue(1);  // Business
    Idle();
  }
  bool SendShown() { return Visible(kInvite, "sendButton"); }
  // Hides the function of the same name in ScreenTest, which returns the popup. That is why the
  // tests below write ScreenTest::Message() for the popup and plain Message() for the text of the
  // invitation.
  std::string Message() { return InviteScreen()->messageField->Text(); }
  // A row as another device reads it, once the app's writes are on the service.
  template <typename T>
  std::vector<std::shared_ptr<T>> ReadRows(Client::ConditionPtr condition) {
    // Without it the reader could ask before the app's queued writes have arrived and find too few
    // rows.
    Flush();
    return Run(reader.SearchRows<T>(Client::WhereQuery::From(std::move(condition))));
  }
  // The value is turned into its SQL text first, because the condition is made from a string.
  static Client::ConditionPtr Equals(const Client::ColumnInfo& column, std::int64_t value) {
    return Client::Condition::Make(column, Client::Utilities::ToSqlString(value), Client::ConditionOp::Equal);
  }

  Client::KelvoraClient reader{BaseUrl()};  // the invitee's device: it has loaded nothing
  std::int64_t viewableSet = 0;
  std::shared_ptr<DbSphereMaster> arts, painting;
  std::shared_ptr<DbRoleMaster> lead, helper;
  std::shared_ptr<DbProjectMaster> project;
  Member owner, adder, viewer, mel, ivy;
};

// --- the search ---

TEST_F(MemberSearchScreens, TheOwnerPreparesARequestAndAnyoneElseASuggestionToTheOwner) {
  // Goes through pointers to the fixture's members, so the body can tell the owner's pass by
  // comparing addresses.
  for (const auto* who : {&owner, &adder}) {
    SCOPED_TRACE(who->role->Email().value_or(""));
    OpenSearchAs(*who);
    const auto connection = SearchScreen()->Connection();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->FeatureMasterID(), std::optional<std::int64_t>(158));
    EXPECT_EQ(connection->FeatureID(), std::optional<std::int64_t>(project->RowID()));
    EXPECT_EQ(connection->ESRBRating(), 2);
    EXPECT_EQ(connection->Reason(), kBusiness);
    EXPECT_THAT(connection->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
    // Inactive is how an unsent connection is told from a sent one.
    EXPECT_EQ(connection->AsRow().Status(), S::Inactive);
    EXPECT_EQ(connection->SenderID(), ID(*who));
    if (who == &owner) {
      const auto request = std::dynamic_pointer_cast<DbRequestedConnectionsMaster>(connection);
      ASSERT_TRUE(request);
      // The owner asks the invitee directly. The requestee is still open because nobody has been
      // picked.
      EXPECT_EQ(request->RequesteeMRID(), DbMemberRoleMaster::None);
    } else {
      const auto suggestion = std::dynamic_pointer_cast<DbSuggestedConnectionsMaster>(connection);
      ASSERT_TRUE(suggestion);
      // A suggestion brings two people together: the first place waits for the invitee and the
      // second already holds the owner, who decides about the project.
      EXPECT_EQ(suggestion->Suggestee1MRID(), DbMemberRoleMaster::None);
      EXPECT_EQ(suggestion->Suggestee2MRID(), ID(owner));
    }
    // The parsed text still contains the tags, so the name was shown as literal characters and not
    // as bold text.
    EXPECT_EQ(Find<UI::KVText>(kSearch, "projectName/projectNameText")->GetParsedText(), "Harbour <b>yard</b>");
  }
  // Asks for what each of the two could have left on the service: a request by the owner or a
  // suggestion by adder.
  EXPECT_TRUE(ReadRows<DbRequestedConnectionsMaster>(
                  Equals(DbRequestedConnectionsMaster::RequesterMRIDColumn(), ID(owner)))
                  .empty());
  EXPECT_TRUE(ReadRows<DbSuggestedConnectionsMaster>(
                  Equals(DbSuggestedConnectionsMaster::SuggesterMRIDColumn(), ID(adder)))
                  .empty())
      << "nothing sent";
}

// One session runs through three kinds of result: a member of the project, a person outside it and
// an address nobody has.
TEST_F(MemberSearchScreens, ProjectMembersAreDimmedAndCountAsAddedOthersLeadToTheInvitationAndBackRestoresAll) {
  OpenSearchAs(adder);
  Search("mel@example.org");
  const auto melTile = Tile(mel);
  ASSERT_TRUE(melTile);
  EXPECT_FALSE(melTile->Interactable());
  EXPECT_FLOAT_EQ(melTile->Owner()->GetComponent<Platform::CanvasGroup>()->Alpha(), 0.5F);
  EXPECT_FALSE(Visible(kSearch, "inviteBox")) << "a member's tile counts as added";
  // The dimmed tile is tapped all the same, to show that it ignores the tap and doesn't just look
  // disabled.
  driver.Click(Path(kSearch, "contentArea/#0"));
  Idle();
  EXPECT_EQ(Shown(), kSearch) << "a member's tile takes no tap";

  // A found person: the tile opens the invitation with the project, the unsent connection and it.
  const auto connection = SearchScreen()->Connection();
  OpenInvitationFor(ivy);
  ASSERT_TRUE(InviteScreen());
  EXPECT_EQ(InviteScreen()->project->RowID(), project->RowID());
  EXPECT_EQ(InviteScreen()->connection, connection);
  ASSERT_TRUE(InviteScreen()->memberResult);
  EXPECT_EQ(InviteScreen()->memberResult->ID(), ID(ivy));
  EXPECT_EQ(InviteScreen()->role->MemberRoleID(), ID(ivy));
  // The title uses the nickname; "Invite Ivy" would mean the first name was taken.
  EXPECT_EQ(app()->ScreenHeader()->titleText->GetParsedText(), "Invite Ives");

  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kSearch);
  EXPECT_EQ(SearchScreen()->Project()->RowID(), project->RowID());
  EXPECT_EQ(SearchScreen()->Connection(), connection);
  EXPECT_EQ(SearchScreen()->Search(), "ivy@example.org");
  // The way back restores the result tiles as well as the text. The size is asserted because the
  // next lines use the first tile.
  ASSERT_EQ(SearchScreen()->Icons().size(), 1U);
  EXPECT_EQ(SearchScreen()->Icons().front()->ID(), ID(ivy));
  EXPECT_TRUE(SearchScreen()->Icons().front()->Interactable());

  // An address nobody has: through the names to the invitation of the contact.
  InviteThrough("Zoe Quinn zoe@example.org");
  ASSERT_TRUE(InviteScreen());
  // A contact has no result object; this is how the screen tells it from a member.
  EXPECT_FALSE(InviteScreen()->memberResult);
  ASSERT_TRUE(InviteScreen()->contact);
  EXPECT_EQ(InviteScreen()->contact->Name(), "zoe quinn");
  EXPECT_EQ(InviteScreen()->connection, connection);
  EXPECT_TRUE(members->GetContactFromTempID(InviteScreen()->contact->TempMemberRoleID()))
      << "the temporary id survives the step to the invitation";
  EXPECT_FALSE(Visible(kInvite, "detailsBox"));
  EXPECT_FALSE(Visible(kInvite, "region")) << "a contact has no region";
}

// Calls the loaded screen's handler directly with faulty arguments, so the exception reaches the
// test and its text can be compared.
TEST_F(MemberSearchScreens, MissingArgumentsFailTheLoadsWithTheExtractionTexts) {
  OpenSearchAs(adder);
  const auto connection = SearchScreen()->Connection();
  struct Case {
    std::string name;
    ScreenName screen;
    std::vector<Data::Arg> args;
    std::string message;  // a prefix
  };
  // The arguments are read by position: project, connection, invitee. A list of two therefore
  // fails at the invitee. The cases for the search come first because the invitation is reached
  // from it.
  const std::vector<Case> cases{
      {"the search without its project", kSearch, {}, "There was no data at the given index in the collection."},
      {"the search with a text for a project", kSearch, {std::string("Harbour")},
       "Data type: String, expected DbProjectMaster"},
      {"the invitation without its connection", kInvite, {AppProject()},
       "There was no data at the given index in the collection."},
      {"the invitation without its invitee", kInvite, {AppProject(), connection},
       "There was no data at the given index in the collection."},
      {"the invitation with a text for the invitee", kInvite, {AppProject(), connection, std::string("ivy")},
       "Data type: String"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs for the first invitation case; the ones after it find the screen already open and use
    // it again.
    if (c.screen == kInvite && Shown() != kInvite) OpenInvitationFor(ivy);
    IScreenLoadedHandler* screen = nullptr;
    if (c.screen == kSearch) {
      screen = SearchScreen().get();
    } else {
      screen = InviteScreen().get();
    }
    ASSERT_NE(screen, nullptr);
    // Stays empty if nothing is thrown, and an empty text doesn't begin with the expected one, so
    // a load that wrongly succeeds fails the case.
    std::string message;
    try {
      Run(screen->OnScreenLoaded(Data::Args(c.args)));
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_THAT(message, ::testing::StartsWith(c.message));
  }
}

// --- the invitation ---

TEST_F(MemberSearchScreens, EveryTagHasItsTextAndUnknownOnesStayWithAWarning) {
  OpenSearchAs(adder);
  OpenInvitationFor(ivy);
  const auto screen = InviteScreen();
  ASSERT_TRUE(screen);
  // This is the screen's own project object, so the changes made to it further down show in the
  // next replacement.
  const auto& shown = screen->project;

  struct Case {
    std::string name;
    std::string tag;
    std::vector<std::string> values;
    std::optional<std::string> text;  // none: failure
  };
  // The values are the labels a template gives with a tag. "Roles" succeeds and returns its own
  // tag, so it stays in the text without a warning, whereas a missing label is a failure. A filled
  // short description ends in a line break, but an empty long one gives nothing, not even an empty
  // line.
  const std::vector<Case> cases{
      {"the invitee's nickname", "ToNickname", {}, "Ives"},
      {"the reason's declared name", "ProjectReason", {}, "Business"},
      {"the project's name as typed", "ProjectName", {}, "Harbour <b>yard</b>"},
      {"a short description with a line break", "ProjectShortDesc", {}, "Boats for all\n"},
      {"no long description", "ProjectLongDesc", {}, ""},
      {"the spheres one a line", "ProjectSpheres", {}, "Arts\nPainting"},
      {"no role chosen keeps the tag", "Roles", {}, "{Roles}"},
      {"deliverables: both dates, the due date only, none; a short description indented", "ProjectDeliverables",
       {"Start", "Due"},
       "1. Hull (Start: 1/4/2027, Due: 2/1/2027)\n    The hull\n2. Mast (Due: 3/1/2027)\n3. Sails\n"},
      {"deliverables without labels", "ProjectDeliverables", {}, std::nullopt},
      {"deliverables with due dates but no second label", "ProjectDeliverables", {"Start"}, std::nullopt},
      {"the mission", "ProjectMission", {"Mission"}, "Mission:\nBuild boats"},
      {"the mission without its label", "ProjectMission", {}, std::nullopt},
      {"the values", "ProjectValues", {"Values"}, "\nValues:\nCare\n"},
      {"the inviter's full name", "FromFullName", {}, "Hugo Helper"},
      {"the inviter's roles in the project", "FromRoles", {}, "Helper"},
      {"the inviter's address", "FromEmail", {}, "hugo@example.org"},
      {"an unknown tag", "Nope", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Run(screen->GetReplaceValue(TagMatch{"{" + c.tag + "}", c.tag, 0, 0}, c.values));
    // Success is compared in each case; the text only where one is expected.
    EXPECT_EQ(result.success, c.text.has_value());
    if (c.text) {
      EXPECT_EQ(result.value, *c.text);
    }
  }

  // An empty mission keeps its label, empty values give nothing, reason 4 its declared name.
  shown->SetMission(std::string());
  shown->SetProjectValues(std::string());
  shown->SetReason(4);
  EXPECT_EQ(Run(screen->GetReplaceValue(TagMatch{"", "ProjectMission", 0, 0}, {"Mission"})).value, "Mission:\n");
  EXPECT_EQ(Run(screen->GetReplaceValue(TagMatch{"", "ProjectValues", 0, 0}, {"Values"})).value, "");
  EXPECT_EQ(Run(screen->GetReplaceValue(TagMatch{"", "ProjectReason", 0, 0}, {})).value, "ArtsAndCulture");

  // Through the replacement: an unknown tag and one without its label stay, each warned.
  LogRecorder log;
  // The first tag becomes "Ives". The other two fail, one unknown and one without its label, so
  // both stay in the text and lead to the same kind of warning.
  const auto filled = Run(Utilities::ReplaceTags(
      "Hi {ToNickname}, {Nope} {ProjectMission}", [&screen](const TagMatch& match, const std::vector<std::string>& v) {
        return screen->GetReplaceValue(match, v);
      }));
  EXPECT_EQ(filled, "Hi Ives, {Nope} {ProjectMission}");
  Idle();  // log messages are delivered by the frame
  // Other warnings are allowed beside these two.
  EXPECT_THAT(log.Warnings(), ::testing::IsSupersetOf({"Unrecognized tag: Nope", "Unrecognized tag: ProjectMission"}));
}

TEST_F(MemberSearchScreens, TheTemplatesAreFilledAndTheRolesTagWaitsForTwoSavedRoles) {
  OpenSearchAs(adder);
  OpenInvitationFor(ivy);
  EXPECT_EQ(InviteScreen()->options->whyConnectField->Text(), "Ives, join me on the project Harbour <b>yard</b>.");
  // The connection must hold the same text as the field, because the connection is what gets sent.
  EXPECT_EQ(InviteScreen()->connection->WhyConnect(), std::optional<std::string>(InviteScreen()->options->whyConnectField->Text()));
  EXPECT_THAT(Message(), HasSubstr("Hello Ives,"));
  // No role is saved yet, so the tag is left standing in the message, where it can be filled
  // later.
  EXPECT_THAT(Message(), HasSubstr("as:\n{Roles}\n"));
  EXPECT_THAT(Message(), HasSubstr("Hugo Helper (Helper)\nhugo@example.org"));
  EXPECT_EQ(InviteScreen()->connection->AdditionalDetails(), std::optional<std::string>(Message()));

  ChooseRoles({"Lead", "Helper"});
  // The IDs keep the order in which the roles were chosen, and the lines in the message follow it.
  EXPECT_THAT(InviteScreen()->roles->Snapshot(), ElementsAre(lead->RowID(), helper->RowID()));
  EXPECT_THAT(Message(), HasSubstr("as:\nLead\nHelper\n"));
  // With the roles in place no brace is left, so no other tag stayed unfilled either.
  EXPECT_THAT(Message(), ::testing::Not(HasSubstr("{")));
  EXPECT_EQ(InviteScreen()->connection->AdditionalDetails(), std::optional<std::string>(Message()));
}

TEST_F(MemberSearchScreens, TheRegionShowsForAMemberWithAnActiveAddressOnly) {
  struct Case {
    std::string name;
    const Member* who;
    bool shown;
  };
  const std::vector<Case> cases{
      {"an address with its state and country", &ivy, true},
      {"no address", &viewer, false},
      {"an address whose state is missing: hidden, not failed", &mel, false},
  };
  SignIn(owner.role);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    // The search is opened for each case because it makes the connection that the invitation
    // needs.
    Open(kSearch, {Data::Arg(AppProject())});
    const auto role = Run(members->GetRole(ID(*c.who)));
    // The result is built by hand and not through a tile, because viewer and mel are members of
    // the project and their tiles take no tap.
    const auto result = Run(Data::ResultWithConnection::Create(members->Current(), role));
    Open(kInvite, {Data::Arg(AppProject()), Data::Arg(SearchScreen()->Connection()), Data::Arg(result)});
    ASSERT_EQ(Shown(), kInvite);
    EXPECT_EQ(Visible(kInvite, "region"), c.shown);
    if (c.shown) {
      // City, state name and country code, joined by commas on the second line.
      EXPECT_EQ(InviteScreen()->regionText->GetParsedText(), "Region:\r\nSpringfield, Oregon, USA");
    }
    EXPECT_TRUE(Visible(kInvite, "detailsBox"));
    if (c.who == &mel) {
      // The unknown state leaves a warning with its number, and the screen still loads.
      EXPECT_THAT(log.Warnings(), ::testing::Contains(HasSubstr("The state 99 is missing or inactive")));
    }
  }
}

// Breaks one condition at a time on an otherwise complete form, so a hidden button can be traced
// to that condition.
TEST_F(MemberSearchScreens, SendShowsOnlyWithRolesAValidMessageACompleteFormAndTheRightToAdd) {
  OpenSearchAs(adder);
  OpenInvitationFor(ivy);
  EXPECT_FALSE(SendShown()) << "no role yet";
  ChooseRoles({"Lead"});
  ChooseReason();
  EXPECT_TRUE(SendShown());

  // The spheres are emptied on the connection itself, so the form has to be told to read its data
  // again.
  InviteScreen()->connection->SphereList()->SetItems(std::vector<std::int64_t>{});
  InviteScreen()->options->UpdateFieldsFromData();
  // Checked before any Idle(), as the button must go at once. It may come back a little later, so
  // the check after the repair waits.
  EXPECT_FALSE(SendShown()) << "incomplete spheres hide it at once";
  InviteScreen()->connection->SphereList()->SetItems({arts->RowID(), painting->RowID()});
  InviteScreen()->options->UpdateFieldsFromData();
  Idle();
  EXPECT_TRUE(SendShown());

  InviteScreen()->messageField->SetText("");
  Idle();
  EXPECT_FALSE(SendShown()) << "an empty message";

  // A member without the right to add members (the add-member row opens the search for anyone).
  SignIn(viewer.role);
  // A new search and invitation, so the message emptied above doesn't carry over and the missing
  // right is the one thing that hides the button.
  Open(kSearch, {Data::Arg(AppProject())});
  OpenInvitationFor(ivy);
  ChooseRoles({"Lead"});
  ChooseReason();
  EXPECT_FALSE(InviteScreen()->CanAddMembers());
  EXPECT_FALSE(SendShown());
}

TEST_F(MemberSearchScreens, TheOwnersInvitationOfAMemberIsARequestWithInvitedRowsAndMail) {
  OpenSearchAs(owner);
  OpenInvitationFor(ivy);
  ChooseRoles({"Lead", "Helper"});
  ChooseReason();
  ASSERT_TRUE(SendShown());
  // Held until the end, to be compared with the connection the search makes afterwards.
  const auto sent = InviteScreen()->connection;
  // Counted before sending, so that mails from earlier steps don't matter.
  const auto mails = LoggedEmails().size();
  driver.Click(Path(kInvite, "sendButton"));
  Idle();
  ASSERT_TRUE(ScreenTest::Message());
  EXPECT_EQ(ScreenTest::Message()->Message(), "Your invitation was sent.");

  const auto requests = ReadRows<DbRequestedConnectionsMaster>(
      Equals(DbRequestedConnectionsMaster::RequesterMRIDColumn(), ID(owner)));
  ASSERT_EQ(requests.size(), 1U);
  const auto& request = requests.front();
  EXPECT_EQ(request->RequesteeMRID(), ID(ivy));
  EXPECT_EQ(request->FeatureMasterID(), std::optional<std::int64_t>(158));
  EXPECT_EQ(request->FeatureID(), std::optional<std::int64_t>(project->RowID()));
  EXPECT_THAT(request->AdditionalDetails().value_or(""), HasSubstr("Lead\nHelper"));
  const auto ivyRole = Run(reader.GetRow<DbMemberRoleMaster>(ID(ivy), false));
  std::vector<std::int64_t> in;
  // The invitee's incoming row points at the request by its ID; the two must match for the invitee
  // to find it.
  for (const auto& row : Run(ivyRole->MemRequestedConnectionInList()->TypedGetActive())) in.push_back(row->PendID());
  EXPECT_THAT(in, ElementsAre(request->RowID()));

  const auto readProject = Run(reader.GetRow<DbProjectMaster>(project->RowID(), false));
  std::shared_ptr<DbProjectMembers> invited;
  // Looks for the invitee among the project's members. TypedGetActive() also returns rows with the
  // status Invited, which is what is expected here.
  for (const auto& row : Run(readProject->ProjectMembersList()->TypedGetActive())) {
    if (row->MemberRoleID() == ID(ivy)) invited = row;
  }
  ASSERT_TRUE(invited);
  EXPECT_EQ(invited->Status(), S::Invited);
  EXPECT_THAT(invited->RoleIDList()->Snapshot(), ElementsAre(lead->RowID(), helper->RowID()));
  const auto memberProjects = Run(ivyRole->MemberProjectsList()->TypedGetActive());
  // The invitee was in no project before, so the invitation must have made exactly one link.
  ASSERT_EQ(memberProjects.size(), 1U);
  EXPECT_EQ(memberProjects.front()->ProjectID(), project->RowID());
  EXPECT_EQ(memberProjects.front()->Status(), S::Invited);
  const auto logged = LoggedEmails();
  ASSERT_EQ(logged.size(), mails + 1);
  EXPECT_THAT(logged.back().dump(), HasSubstr("ivy@example.org"));

  // Closing goes back to the search, which makes a fresh unsent connection.
  ScreenTest::Message()->Close();
  Idle();
  ASSERT_EQ(Shown(), kSearch);
  // The sent object must not be used again, or a second invitation would work on the request
  // already stored.
  EXPECT_NE(SearchScreen()->Connection(), sent);
  EXPECT_EQ(SearchScreen()->Connection()->AsRow().Status(), S::Inactive);
}

// The contact has no account when the invitation is prepared. Sending has to create one and then
// do for it what is done for a member.
TEST_F(MemberSearchScreens, AMembersInvitationOfAContactIsASuggestionAndAnInvitationToJoin) {
  OpenSearchAs(adder);
  InviteThrough("Zoe Quinn zoe@example.org");
  // A contact has no nickname, so the greeting uses the first name, in the lower case in which the
  // search handed it on.
  EXPECT_THAT(Message(), HasSubstr("Hello zoe,"));
  ChooseRoles({"Helper"});
  ChooseReason();
  ASSERT_TRUE(SendShown());
  const auto mails = LoggedEmails().size();
  driver.Click(Path(kInvite, "sendButton"));
  Idle();
  ASSERT_TRUE(ScreenTest::Message());
  EXPECT_EQ(ScreenTest::Message()->Message(), "Your invitation was sent.");

  // The address is found now, so sending made the contact a member; its real ID is needed for the
  // checks that follow.
  const auto zoe = Run(members->TryGetRole(std::string("zoe@example.org")));
  ASSERT_TRUE(zoe.success);
  const auto suggestions = ReadRows<DbSuggestedConnectionsMaster>(
      Equals(DbSuggestedConnectionsMaster::SuggesterMRIDColumn(), ID(adder)));
  ASSERT_EQ(suggestions.size(), 1U);
  // The first place holds the new member's ID and no longer the temporary one.
  EXPECT_EQ(suggestions.front()->Suggestee1MRID(), zoe.value->MemberRoleID());
  EXPECT_EQ(suggestions.front()->Suggestee2MRID(), ID(owner));
  const auto zoeRole = Run(reader.GetRow<DbMemberRoleMaster>(zoe.value->MemberRoleID(), false));
  std::vector<std::int64_t> in;
  for (const auto& row : Run(zoeRole->MemSuggestedConnectionInList()->TypedGetActive())) in.push_back(row->PendID());
  EXPECT_THAT(in, ElementsAre(suggestions.front()->RowID()));
  const auto readProject = Run(reader.GetRow<DbProjectMaster>(project->RowID(), false));
  std::shared_ptr<DbProjectMembers> invited;
  for (const auto& row : Run(readProject->ProjectMembersList()->TypedGetActive())) {
    if (row->MemberRoleID() == zoe.value->MemberRoleID()) invited = row;
  }
  ASSERT_TRUE(invited);
  EXPECT_EQ(invited->Status(), S::Invited);
  EXPECT_THAT(invited->RoleIDList()->Snapshot(), ElementsAre(helper->RowID()));
  const auto logged = LoggedEmails();
  // At least one more mail, not exactly one as for a member, because creating the account can send
  // a mail too. The last one must go to the contact.
  ASSERT_GE(logged.size(), mails + 1);
  EXPECT_THAT(logged.back().dump(), HasSubstr("zoe@example.org"));
}

TEST_F(MemberSearchScreens, BackFromTheProjectAMemberKeepsTheTypedTextsAndAContactsAreRefilled) {
  OpenSearchAs(adder);
  for (const bool contact : {false, true}) {
    SCOPED_TRACE(contact ? "a contact" : "a member");
    // Leaves the invitation of the first pass and gives the second a new search to start from.
    Open(kSearch, {Data::Arg(AppProject())});
    if (contact) {
      InviteThrough("Zoe Quinn zoe@example.org");
    } else {
      OpenInvitationFor(ivy);
    }
    // Taken before typing, as the text a contact's message is expected to return to.
    const auto templated = Message();
    Type(kInvite, "messageField", "My own words");
    ASSERT_EQ(Message(), "My own words");
    driver.Click(Path(kInvite, "projectName"));
    Idle();
    ASSERT_EQ(Shown(), ScreenName::LWProject);
    Run(app()->GoBack());
    Idle();
    ASSERT_EQ(Shown(), kInvite);
    // For a member the typed text comes back. For a contact the templates are filled again, so "My
    // own words" is gone.
    EXPECT_EQ(Message(), contact ? templated : "My own words");
    // In both passes the connection must match the field, so a discarded text can't be sent by
    // mistake.
    EXPECT_EQ(InviteScreen()->connection->AdditionalDetails(), std::optional<std::string>(Message()));
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
