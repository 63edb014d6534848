// Managing connections on the test service: one connection's screen by kind of connection, its
// favourite, notes and photo, disconnecting and a child organisation's deactivation and sign-in;
// the affiliates overview with its bars and the child-organisation limit; creating a child
// organisation. Members and membership types are written by another client, connections made by
// accepting a request through the app's client; confirmations come from the fake native
// dialogs, photos go through the real photo manager over the fake store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LC/LCCreateOrgScreenScript.h"
#include "Kelvora.App.Screens/LC/LCManageAffiliatesScreenScript.h"
#include "Kelvora.App.Screens/Catalogue/SystemImagesSeed.h"
#include "Kelvora.App.Screens/LC/LCManageConnectionScreenScript.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberConnections;
using Client::Tables::DbMembershipTypes;
using Client::Tables::DbRequestedConnectionsMaster;
using Data::ConnectionType;
using Data::ResultWithConnection;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// Drives the connection screens through their controls and then reads the stored rows with a fresh
// client, so that both what is shown and what was written are checked. Members, types and
// permission sets go in through the fixture's writer, while connections are made through the app's
// own client. A test creates its members, connects them, signs one in, opens a screen and then
// acts. Idle lets the app's work settle, and Flush or FlushApp has to push out the queued writes
// of its client before another client reads them.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kManage = ScreenName::LCManageConnection;
constexpr auto kAffiliates = ScreenName::LCManageAffiliates;
constexpr auto kCreate = ScreenName::LCCreateGroup;
constexpr std::int32_t kPerson = 1;     // the catalogue's person type (three child organisations)
constexpr std::int32_t kGroup = 10;     // the catalogue's group type
constexpr std::int32_t kBusiness = 21;  // the catalogue's organisation type
// The fixture inserts rows under these two keys itself, so no test has to create the type before
// giving it to a member.
constexpr std::int32_t kNoChildren = 76;   // a person type allowing no child organisation
constexpr std::int32_t kTwoChildren = 77;  // a person type allowing two

// Prepares what the tests share: the default photo, two membership types that differ in their
// child limit, and a sphere with a sub-sphere. Its helpers create members, connect them and read
// the results back.
class ConnectionManagement : public ScreenTest {
 protected:
  ConnectionManagement() {
    // Searches join the default photo row (key 1) for every role without a photo.
    (void)Run(Screens::SeedSystemImages(seeder, photoStore, "kelvora-photos", 999999));
    InsertType(kNoChildren, "No Children", 0);
    InsertType(kTwoChildren, "Two Children", 2);
    arts = InsertSphere("Arts", Client::Tables::DbSphereCategories::Keys::Primary);
    painting = InsertSphere("Painting", Client::Tables::DbSphereCategories::Keys::Standard, arts);
    // The new types and spheres have to be on the service before the caches below are filled from
    // it, otherwise the screens could not find them.
    Flush();
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    // UpdateCaches is called on the concrete manager, so the cast has to succeed; Spheres() must
    // be holding a SphereManager here.
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
  }

  // Waits for the writer's queued changes, such as a property set on a role, and fails the test if
  // the wait returns any entry.
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }
  // Signs in and waits until the profile it opened has finished loading, so the next screen's
  // load does not overlap it.
  void SignIn(const std::shared_ptr<DbMemberRoleMaster>& role) {
    ScreenTest::SignIn(role);
    Idle();
  }
  // Does the same for the app's client. Changes to rows held by the app are queued, so a test that
  // reads them through another client calls this first.
  void FlushApp() { EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty()); }
  // A person membership type with that child-organisation limit.
  void InsertType(std::int32_t key, const std::string& name, std::int32_t groups) {
    // The row is filled from JSON as if it had been read from the service, which lets the test
    // choose its key and set each column directly.
    auto row = Client::DbRow::CreateForReading<DbMembershipTypes>();
    nlohmann::json columns = {{"rowID", key},   {"name", name},      {"description", nullptr}, {"requirements", nullptr},
                              {"isOrg", false}, {"monthlyFee", 0.0}, {"yearlyFee", 0.0},       {"status", 1}};
    // These limits get the same value of 5 because the tests do not depend on them. The
    // child-organisation limit is left out of the list and set separately below.
    for (const char* quota : {"rolesActiveMax", "requestedSentMax", "suggestedSentMax", "offersActiveMax",
                              "needsActiveMax", "regionsActiveMax", "projectsActiveMax", "eventsActiveMax",
                              "campaignsActiveMax", "storiesPostedMax", "ratingsPostedMax", "contestsActiveMax",
                              "photoGBMax"}) {
      columns[quota] = 5;
    }
    columns["groupsActiveMax"] = groups;
    columns["lastUpdated"] = "2026-01-01T00:00:00";
    row->ReadJson(columns);
    row->OnDeserialization();
    Client::ServiceTesting::Wait(writer.Insert(row));
  }
  // Builds on NewMember and then sets the type, names and permission set. It flushes at the end,
  // so the member is complete on the service when it is returned.
  Member NewOf(std::int32_t type, const std::string& email, const std::string& first) {
    auto member = NewMember(email);
    member.account->SetMembershipType(type);
    member.role->SetFirstName(first);
    // Types other than the three person types also get an organisation name: "Shop" with kBusiness
    // becomes "Shop Org", while "Bo" with kPerson gets none.
    if (type != kPerson && type != kNoChildren && type != kTwoChildren) member.role->SetOrgName(first + " Org");
    member.role->SetRoleName(first + " role");
    // A permission set of its own, viewable by everyone, as every role has.
    auto set = Client::DbRow::CreateForReading<Client::Tables::DbPermissionsMaster>();
    set->ReadJson(nlohmann::json{{"everyoneFlags", static_cast<int>(Client::PermissionsFlags::View)}, {"status", 1}});
    set->OnDeserialization();
    // The copy is what gets inserted, and its key is read afterwards because the JSON above names
    // none. The role can refer to the set only once that key exists.
    auto own = set->DeepCopy();
    Client::ServiceTesting::Wait(writer.Insert(own));
    member.role->SetPermissionsID(own->RowID());
    Flush();
    return member;
  }
  // The request from one role to the other (with a sphere) accepted through the app's client:
  // both rows, the requester's first.
  Extensions::ConnectionPair Connect(const Member& from, const Member& to) {
    // Both sides start as Sent, the state of a request still waiting for an answer, so that
    // accepting it below takes the app's normal path.
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(from.role->MemberRoleID());
    request->SetRequesteeMRID(to.role->MemberRoleID());
    request->SetRequesterStatus(S::Sent);
    request->SetRequesteeStatus(S::Sent);
    request->SphereList()->SetItems({arts->RowID()});
    Client::ServiceTesting::Wait(writer.Insert(request));
    Flush();
    // The request was written by another client, so it is read again through the app's client.
    // Accept then creates the pair among the app's own rows, where later changes such as
    // SetFavorite are picked up by FlushApp.
    const auto held = Run(database->Client()->GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
    auto pair = Run(Extensions::Accept(held));
    FlushApp();
    return pair;
  }
  // A connection made by the parent, marked as it is after creating the child.
  void ConnectChild(const Member& parent, const Member& child, std::optional<bool> childMirror = false) {
    // The parent is the requester, so pair[0] is its row and says that the other side is its
    // child. The child's row normally says false; passing true makes the two rows contradict each
    // other.
    const auto pair = Connect(parent, child);
    pair[0]->SetIsToChild(true);
    pair[1]->SetIsToChild(childMirror);
    FlushApp();
  }
  // The signed-in role's search record of the member with its connection state.
  std::shared_ptr<ResultWithConnection> ResultFor(const Member& shown) {
    // The record is built from the point of view of the current role, so this has to be called
    // after SignIn. Called earlier, it would describe the connection for somebody else or for
    // nobody.
    const auto role = Run(members->GetRole(shown.role->MemberRoleID()));
    return Run(ResultWithConnection::Create(members->Current(), role));
  }
  std::shared_ptr<Screens::LC::LCManageConnectionScreenScript> Manage() {
    return Platform::SceneManager::FindComponent<Screens::LC::LCManageConnectionScreenScript>();
  }
  std::shared_ptr<Screens::LC::LCCreateOrgScreenScript> Create() {
    return Platform::SceneManager::FindComponent<Screens::LC::LCCreateOrgScreenScript>();
  }
  template <typename T>
  std::shared_ptr<T> Stored(std::int64_t key) {
    // A new client has nothing in memory, so the row comes from the service and not from what the
    // app holds. The false lets rows that are no longer active be read too, which the deactivation
    // tests need.
    Client::KelvoraClient reader(BaseUrl());
    return Run(reader.GetRow<T>(key, false));
  }
  // The stored row of the owner towards the other role.
  std::shared_ptr<DbMemberConnections> StoredRow(const Member& owner, const Member& to) {
    Client::KelvoraClient reader(BaseUrl());
    const auto role = Run(reader.GetRow<DbMemberRoleMaster>(owner.role->MemberRoleID(), false));
    // All rows are searched, ended ones included, so a test can still read a connection after it
    // was disconnected. The result is null when the owner has no row towards the other role.
    for (const auto& row : Run(role->MemberConnectionsList()->GetAll())) {
      if (row->ToMemberRoleID() == to.role->MemberRoleID()) return row;
    }
    return nullptr;
  }
  std::string Title() { return app()->ScreenHeader()->titleText->GetText(); }
  std::string Text(ScreenName screen, const std::string& name) { return driver.ReadText(Path(screen, name)); }
  // The tiles a bar shows once opened.
  std::vector<std::shared_ptr<UI::PersonIcons::MemberIconScript>> OpenBar(
      const std::shared_ptr<UI::OpenableBarScript>& bar) {
    // Opening the bar is what starts its search, so the tiles can be collected only after the app
    // has settled.
    bar->SetOpen(true);
    Idle();
    return bar->ViewWindow()->Owner()->GetComponentsInChildren<UI::PersonIcons::MemberIconScript>();
  }

  // Painting is stored with Arts as its parent, so the creation form offers it in the second
  // dropdown once Arts is chosen in the first.
  std::shared_ptr<Client::Tables::DbSphereMaster> arts, painting;
};

// Per kind of connection: the action button and its caption, the details box, the roles display
// (a signed-in organisation sees none for an organisation or group), the sign-in button and the
// members bar (groups only).
TEST_F(ConnectionManagement, TheKindOfConnectionChoosesTheActionBoxAndRoles) {
  struct Case {
    const char* name;
    std::int32_t viewer;
    std::int32_t shown;
    int child;  // 0: ordinary; 1: the viewer made the shown organisation; -1: the shown one made the viewer
    ConnectionType kind;
    const char* disconnect;  // null: hidden
    bool details, roles, signIn, members;
  };
  // Each row is read from the viewer's side: type 21 viewing type 1 is OrgToMember with "Remove
  // Member", while 1 viewing 21 is AnyToOrg with "Leave". "Person to organisation" and "to a
  // child" use the same two types, so there the child mark alone changes the kind, the caption and
  // the visible parts.
  const Case cases[] = {
      {"person to person", kPerson, kPerson, 0, ConnectionType::MemberToMember, "Disconnect", true, false, false, false},
      {"organisation to person", kBusiness, kPerson, 0, ConnectionType::OrgToMember, "Remove Member", true, true, false, false},
      {"person to organisation", kPerson, kBusiness, 0, ConnectionType::AnyToOrg, "Leave", true, true, false, false},
      {"organisation to organisation", kBusiness, kBusiness, 0, ConnectionType::AnyToOrg, "Leave", true, false, false, false},
      {"person to group", kPerson, kGroup, 0, ConnectionType::AnyToGroup, "Leave Group", true, true, false, true},
      {"organisation to group", kBusiness, kGroup, 0, ConnectionType::AnyToGroup, "Leave Group", true, false, false, true},
      {"to a child", kPerson, kBusiness, 1, ConnectionType::AnyToChild, "Deactivate", false, false, true, false},
      {"to the parent", kBusiness, kPerson, -1, ConnectionType::AnyToParent, nullptr, false, false, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one service, so the number gives each of them its own addresses, such as v1
    // and s1 and then v2 and s2.
    ++n;
    const auto viewer = NewOf(c.viewer, "v" + std::to_string(n) + "@example.org", "Vera");
    const auto shown = NewOf(c.shown, "s" + std::to_string(n) + "@example.org", "Sam");
    if (c.child == 1) {
      ConnectChild(viewer, shown);
    } else if (c.child == -1) {
      // ConnectChild takes the parent first, so the arguments are swapped here: the shown member
      // is the parent of the viewer.
      ConnectChild(shown, viewer);
    } else {
      Connect(viewer, shown);
    }
    SignIn(viewer.role);
    Open(kManage, {ResultFor(shown)});
    ASSERT_EQ(Shown(), kManage);
    const auto screen = Manage();
    EXPECT_EQ(screen->Kind(), c.kind);
    EXPECT_EQ(Visible(kManage, "disconnectButton"), c.disconnect != nullptr);
    // The caption is compared only where the button is expected to be visible; towards a parent
    // there is none to read.
    if (c.disconnect) {
      EXPECT_EQ(Text(kManage, "disconnectButton"), c.disconnect);
    }
    EXPECT_EQ(Visible(kManage, "detailsBox"), c.details);
    EXPECT_EQ(Visible(kManage, "rolesDisplay"), c.roles);
    EXPECT_EQ(Visible(kManage, "signInButton"), c.signIn);
    EXPECT_EQ(Visible(kManage, "bars/membersBar"), c.members);
    // What every kind shows: the name with the role, the date line, the tagline.
    EXPECT_THAT(Text(kManage, "nameText"), HasSubstr("Sam role"));
    EXPECT_THAT(Text(kManage, "dateConnectedText"), ::testing::Not(::testing::IsEmpty()));
    EXPECT_FALSE(app()->ShownError());
  }
}

TEST_F(ConnectionManagement, AGroupsMembersBarCountsItsPeopleAndTheOwnTileOpensTheOwnProfile) {
  const auto me = NewOf(kPerson, "me@example.org", "Mia");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  const auto shop = NewOf(kBusiness, "shop@example.org", "Shop");
  const auto club = NewOf(kGroup, "club@example.org", "Club");
  const auto empty = NewOf(kGroup, "empty@example.org", "Empty");
  Connect(me, club);
  Connect(bo, club);
  Connect(shop, club);  // an organisation is no member of the group
  Connect(me, empty);
  Connect(shop, empty);
  SignIn(me.role);

  // Two roles are connected to this group, Mia and the shop, but the shop is an organisation, so
  // the count is 1.
  Open(kManage, {ResultFor(empty)});
  EXPECT_EQ(Text(kManage, "bars/membersBar/membersCountText"), "1");  // me
  // The same screen is opened again with another group, so the count has to change from 1 to 2 and
  // not stay at what was shown first.
  Open(kManage, {ResultFor(club)});
  EXPECT_EQ(Text(kManage, "bars/membersBar/membersCountText"), "2");
  auto tiles = OpenBar(Manage()->membersBar);
  ASSERT_EQ(tiles.size(), 2U);
  std::vector<std::int64_t> ids;
  for (const auto& tile : tiles) ids.push_back(tile->ID());
  EXPECT_THAT(ids, UnorderedElementsAre(me.role->MemberRoleID(), bo.role->MemberRoleID()));
  for (const auto& tile : tiles) {
    if (tile->ID() == me.role->MemberRoleID()) {
      ASSERT_TRUE(tile->Owner()->GetComponentInChildren<Platform::Button>()->Click());
      // The click leads away from this screen, so the remaining tiles are not touched.
      break;
    }
  }
  Idle();
  // Mia's own tile leads to her own profile screen, not to the one used for other members.
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
}

TEST_F(ConnectionManagement, AGroupWithoutPeopleShowsZeroAndItsBarCannotBeOpened) {
  const auto shop = NewOf(kBusiness, "shop@example.org", "Shop");
  const auto club = NewOf(kGroup, "club@example.org", "Club");
  Connect(shop, club);
  SignIn(shop.role);
  transport->Clear();
  Open(kManage, {ResultFor(club)});
  // The group does have a connection, the shop that is viewing it, but an organisation is not
  // counted, so the bar shows 0 and stays locked.
  EXPECT_EQ(Text(kManage, "bars/membersBar/membersCountText"), "0");
  EXPECT_FALSE(Manage()->membersBar->Interactable());
}

TEST_F(ConnectionManagement, FavouriteAndNotesAreWrittenOnlyByTheMemberAndAPhotoIsTheViewersOwn) {
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  const auto pair = Connect(ana, bo);
  // The flag is set and written before the screen opens, so the toggle has to take its first state
  // from the row.
  pair[0]->SetFavorite(true);
  FlushApp();
  SignIn(ana.role);
  // Clearing after sign-in leaves only the requests that the screen itself causes, which is what
  // the counts below depend on.
  transport->Clear();
  Open(kManage, {ResultFor(bo)});
  const auto screen = Manage();
  EXPECT_TRUE(screen->favoriteToggle->IsOn());
  // Counts the requests that change the favourite flag. Searches are left out because they are not
  // GET requests either and may name the column in their body.
  const auto writes = [&] {
    std::size_t count = 0;
    for (const auto& request : transport->Requests()) {
      if (request.Method != "GET" && request.Body.find("favorite") != std::string::npos &&
          request.Path.find("search") == std::string::npos)
        ++count;
    }
    return count;
  };
  EXPECT_EQ(writes(), 0U);  // showing the flag writes nothing

  // Each change by the member adds exactly one write, so the count goes from 0 to 1 here and to 2
  // when the flag is set again.
  screen->favoriteToggle->SetIsOn(false);
  Idle();
  EXPECT_EQ(writes(), 1U);
  EXPECT_FALSE(StoredRow(ana, bo)->Favorite());
  screen->favoriteToggle->SetIsOn(true);
  Idle();
  EXPECT_EQ(writes(), 2U);
  EXPECT_TRUE(StoredRow(ana, bo)->Favorite());

  Type(kManage, "notesField", "met at the fair");
  Idle();
  EXPECT_EQ(StoredRow(ana, bo)->MyNotes(), "met at the fair");
  EXPECT_EQ(StoredRow(bo, ana)->MyNotes(), std::nullopt);  // the other side's notes are its own

  // The photo takes several steps, each waiting for the one before: the click asks for a picture,
  // the test supplies one of 30 by 30, the crop popup opens, and confirming it stores the photo.
  screen->OnSetPhotoClicked();
  driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; }, kManyFrames);
  services.nativeDialogs->CompletePick(std::make_shared<Platform::Texture>(30, 30));
  std::shared_ptr<UI::Popups::ImageCropPopupScript> crop;
  // The popup appears some frames after the pick, so the open popups are searched again on each
  // frame until the crop popup is among them.
  driver.RunUntil(
      [&] {
        for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
          if (auto found = std::dynamic_pointer_cast<UI::Popups::ImageCropPopupScript>(popup)) crop = found;
        return crop != nullptr;
      },
      kManyFrames);
  crop->OnCropClicked();
  // pair[0] is Ana's row in the app's client. Its photo key is set only after the photo has been
  // stored, so the test waits for it before flushing and reading the row back.
  driver.RunUntil([&] { return pair[0]->MemberPhotoID().has_value(); }, kManyFrames);
  Idle();
  FlushApp();
  const auto stored = StoredRow(ana, bo);
  ASSERT_TRUE(stored->MemberPhotoID().has_value());
  Client::KelvoraClient reader(BaseUrl());
  // The photo is looked up in Ana's own photo list, which shows that it belongs to her and not to
  // Bo, although it pictures him.
  const auto owner = Run(reader.GetRow<DbMemberRoleMaster>(ana.role->MemberRoleID(), false));
  const auto photo = Run(owner->MemberPhotosList()->Get(*stored->MemberPhotoID(), false));
  EXPECT_TRUE(photo->IsActive());
  EXPECT_FALSE(owner->MemberPhotoID().has_value());  // not the viewer's profile photo
  EXPECT_NE(Manage()->profileImage->GetSprite(), nullptr);
}

TEST_F(ConnectionManagement, DisconnectEndsBothSidesAfterYesAndOpensTheProfileWithBackToTheScreenBefore) {
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  Connect(ana, bo);
  SignIn(ana.role);
  // The home screen is opened first so that there is a screen to go back to. At the end Back has
  // to lead there and skip the screen of the ended connection.
  Open(ScreenName::LCHome);
  Open(kManage, {ResultFor(bo)});

  // The answer is scripted before the click because the fake dialog takes it at the moment it is
  // asked.
  services.nativeDialogs->ScriptDialogAnswer("No");
  driver.Click(Path(kManage, "disconnectButton"));
  Idle();
  ASSERT_FALSE(services.nativeDialogs->Dialogs().empty());
  // The name is the first name given by NewOf followed by the last name 0 that test members carry.
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().message, "Are you sure you want to disconnect from Bo 0?");
  EXPECT_TRUE(StoredRow(ana, bo)->IsActive());
  EXPECT_TRUE(StoredRow(bo, ana)->IsActive());
  // After a No neither row has changed, and no message claims that anything happened.
  EXPECT_EQ(Message(), nullptr);

  services.nativeDialogs->ScriptDialogAnswer("Yes");
  driver.Click(Path(kManage, "disconnectButton"));
  Idle();
  FlushApp();
  EXPECT_FALSE(StoredRow(ana, bo)->IsActive());
  EXPECT_FALSE(StoredRow(bo, ana)->IsActive());
  // Each side left the other out of its sphere's members.
  for (const auto* side : {&ana, &bo}) {
    Client::KelvoraClient reader(BaseUrl());
    const auto role = Run(reader.GetRow<DbMemberRoleMaster>(side->role->MemberRoleID(), false));
    // The first pass looks for Bo's key in Ana's spheres, the second for Ana's key in Bo's. Both
    // are needed because each side keeps its own member lists.
    const auto other = side == &ana ? bo.role->MemberRoleID() : ana.role->MemberRoleID();
    for (const auto& sphere : Run(role->MemberSpheresList()->GetAll())) {
      EXPECT_THAT(sphere->ConnectionMRIDList()->Snapshot(), ::testing::Not(::testing::Contains(other)));
    }
  }
  ASSERT_NE(Message(), nullptr);
  EXPECT_EQ(Message()->Title(), "Disconnected");
  EXPECT_EQ(Message()->Message(), "You are no longer connected to Bo 0.");
  // The message has to be closed before the next screen is checked; the profile is expected behind
  // it.
  Message()->Close();
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MemberProfile);
  EXPECT_EQ(BackTo(), ScreenName::LCHome);
}

TEST_F(ConnectionManagement, WithoutTheOtherSidesRowDisconnectEndsTheViewersSideWithAWarning) {
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  // The row is added to Ana's list alone. Connect would have created one for Bo as well, and the
  // missing row is what this test is about.
  auto row = Client::DbRow::Create<DbMemberConnections>(S::Active);
  row->SetToMemberRoleID(bo.role->MemberRoleID());
  row->SetToMembershipType(kPerson);
  Client::ServiceTesting::Wait(ana.role->MemberConnectionsList()->Add(row));
  Flush();
  SignIn(ana.role);
  Open(kManage, {ResultFor(bo)});
  services.nativeDialogs->ScriptDialogAnswer("Yes");
  driver.Click(Path(kManage, "disconnectButton"));
  Idle();
  FlushApp();
  EXPECT_FALSE(StoredRow(ana, bo)->IsActive());
  // The missing row is reported in the log only: the member sees the usual message and no error.
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "only this side is disconnected"));
  EXPECT_FALSE(app()->ShownError());
  EXPECT_NE(Message(), nullptr);
}

TEST_F(ConnectionManagement, AChildOrganisationIsDeactivatedOrSignedInAsOnlyAfterYes) {
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto shop = NewOf(kBusiness, "shop@example.org", "Shop");
  ConnectChild(ana, shop);
  SignIn(ana.role);
  Open(ScreenName::LCHome);
  Open(kManage, {ResultFor(shop)});

  // Both buttons are first answered with No, one after the other, to show that each asks for
  // itself and that neither changes the signed-in role or the account.
  services.nativeDialogs->ScriptDialogAnswer("No");
  driver.Click(Path(kManage, "signInButton"));
  Idle();
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().title, "Sign In");
  EXPECT_EQ(services.nativeDialogs->Dialogs().back().message,
            "Are you sure you want to switch to be signed in as Shop 0?");
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.role->MemberRoleID());
  services.nativeDialogs->ScriptDialogAnswer("No");
  driver.Click(Path(kManage, "disconnectButton"));
  Idle();
  EXPECT_EQ(Stored<DbMemberData>(shop.account->RowID())->Status(), S::Active);

  services.nativeDialogs->ScriptDialogAnswer("Yes");
  driver.Click(Path(kManage, "disconnectButton"));
  Idle();
  FlushApp();
  // Deactivating ends the account and its role, not just the connection, so both stored rows are
  // checked.
  EXPECT_EQ(Stored<DbMemberData>(shop.account->RowID())->Status(), S::Inactive);
  EXPECT_EQ(Stored<DbMemberRoleMaster>(shop.role->MemberRoleID())->Status(), S::Inactive);
  ASSERT_NE(Message(), nullptr);
  // The text uses the first and last name of the child's role, "Shop 0", and not its organisation
  // name "Shop Org".
  EXPECT_EQ(Message()->Message(), "Shop 0 was deactivated.");
  Message()->Close();
  Idle();
  EXPECT_EQ(Shown(), kAffiliates);
  // Back leads to the last home screen, not to the screen of the child that was just deactivated.
  EXPECT_EQ(BackTo(), app()->LastHomeScreen());
}

TEST_F(ConnectionManagement, SigningInAsTheChildOpensItsOwnProfile) {
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto shop = NewOf(kBusiness, "shop@example.org", "Shop");
  ConnectChild(ana, shop);
  SignIn(ana.role);
  Open(kManage, {ResultFor(shop)});
  services.nativeDialogs->ScriptDialogAnswer("Yes");
  driver.Click(Path(kManage, "signInButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
  // The current role has to be the child's as well, since the profile screen alone would look the
  // same for Ana.
  EXPECT_EQ(members->Current()->MemberRoleID(), shop.role->MemberRoleID());
}

TEST_F(ConnectionManagement, AChildWhoseOwnRowDisagreesIsOfferedNeitherAction) {
  // The two ways in which the child's row can fail to confirm the parent's: a contradicting mark
  // on an active row, or a correct mark on a row that has ended.
  struct Case {
    const char* name;
    std::optional<bool> mirrorIsToChild;
    bool mirrorActive;
  };
  int n = 0;
  for (const Case c : {Case{"the child claims the parent as its child", true, true},
                       Case{"the child's row ended", false, false}}) {
    SCOPED_TRACE(c.name);
    ++n;
    const auto ana = NewOf(kPerson, "ana" + std::to_string(n) + "@example.org", "Ana");
    const auto shop = NewOf(kBusiness, "shop" + std::to_string(n) + "@example.org", "Shop");
    ConnectChild(ana, shop, c.mirrorIsToChild);
    if (!c.mirrorActive) {
      // The child's row is taken from its active connections by the parent's key and ended there.
      // The parent's row stays active, so the two sides disagree about whether the connection
      // exists.
      const auto mirror = Run(Run(members->GetRole(shop.role->MemberRoleID()))->MemberConnectionsByMember()->GetActive());
      std::shared_ptr<DbMemberConnections> row;
      ASSERT_TRUE(mirror->TryGetValue(ana.role->MemberRoleID(), row));
      row->SetStatus(S::Inactive);
      FlushApp();
    }
    SignIn(ana.role);
    Open(kManage, {ResultFor(shop)});
    // The kind follows from the viewer's own row, so it is still a child. What the disagreement
    // takes away is the two actions.
    EXPECT_EQ(Manage()->Kind(), ConnectionType::AnyToChild);
    EXPECT_FALSE(Visible(kManage, "disconnectButton"));
    EXPECT_FALSE(Visible(kManage, "signInButton"));
    EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "does not confirm the connection"));
  }
}

TEST_F(ConnectionManagement, TextsLackingTheKindLeaveThemEmptyAndMissingArgumentsFailTheLoad) {
  const auto field = Run(database->GetField(kManage, "manage Connection Field"));
  // This replaces the texts in the field held by the app, leaving an entry for AnyToOrg alone. Two
  // persons need MemberToMember, so the lookup finds nothing and the caption stays empty while the
  // rest of the screen works.
  field->ReadJson(nlohmann::json{{"jsonValue", R"({"AnyToOrg": {"Title": "Membership"}})"}});
  const auto ana = NewOf(kPerson, "ana@example.org", "Ana");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  Connect(ana, bo);
  SignIn(ana.role);
  Open(kManage, {ResultFor(bo)});
  ASSERT_EQ(Shown(), kManage);
  EXPECT_FALSE(app()->ShownError());
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "have no entry for MemberToMember"));
  EXPECT_EQ(Text(kManage, "disconnectButton"), "");
  EXPECT_TRUE(Visible(kManage, "detailsBox"));

  // The screen is loaded directly with an empty argument list, and the test waits for the load to
  // complete, because here the load is expected to end in an error.
  auto load = app()->LoadScreen(kManage, {});
  driver.RunUntil([&] { return load.IsCompleted(); }, kManyFrames);
  Idle();
  EXPECT_TRUE(app()->ShownError());
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Exception, "There was no data at the given index in the collection."));
}

// The affiliates: people, organisations and groups each in their bar, searched only when opened.
TEST_F(ConnectionManagement, AffiliatesSortsTheConnectionsIntoBarsSearchedWhenFirstOpened) {
  const auto me = NewOf(kPerson, "me@example.org", "Mia");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  const auto cy = NewOf(kPerson, "cy@example.org", "Cy");
  const auto shop = NewOf(kBusiness, "shop@example.org", "Shop");
  const auto club = NewOf(kGroup, "club@example.org", "Club");
  Connect(me, bo);
  // Here the other person sent the request. The bar has to count both directions, which gives 2
  // together with Bo.
  Connect(cy, me);
  Connect(me, shop);
  ConnectChild(me, club);  // a child group is a group, not an affiliate
  SignIn(me.role);
  transport->Clear();
  Open(kAffiliates);
  EXPECT_EQ(Text(kAffiliates, "nameText"), "Mia 0");
  EXPECT_EQ(Text(kAffiliates, "bars/connectionsBar/connectionsNumberText"), "2");
  EXPECT_EQ(Text(kAffiliates, "bars/affiliatesBar/affiliatesNumberText"), "1");
  EXPECT_EQ(Text(kAffiliates, "bars/groupsBar/groupsNumberText"), "1");
  EXPECT_TRUE(transport->Searches().empty());  // no bar opened yet

  const auto screen = Platform::SceneManager::FindComponent<Screens::LC::LCManageAffiliatesScreenScript>();
  const auto people = OpenBar(screen->connectionsBar);
  std::vector<std::int64_t> ids;
  for (const auto& tile : people) ids.push_back(tile->ID());
  EXPECT_THAT(ids, UnorderedElementsAre(bo.role->MemberRoleID(), cy.role->MemberRoleID()));
  // The number of searches after the first opening is kept, so that closing and reopening the bar
  // can be shown to add none.
  const auto searches = transport->Searches().size();
  EXPECT_GT(searches, 0U);
  screen->connectionsBar->SetOpen(false);
  OpenBar(screen->connectionsBar);
  EXPECT_EQ(transport->Searches().size(), searches);  // filled once

  const auto groups = OpenBar(screen->groupsBar);
  ASSERT_EQ(groups.size(), 1U);
  ASSERT_TRUE(groups.front()->Owner()->GetComponentInChildren<Platform::Button>()->Click());
  Idle();
  ASSERT_EQ(Shown(), kManage);
  // The tile was in the groups bar, but on the connection's own screen the child mark goes before
  // the group type.
  EXPECT_EQ(Manage()->Kind(), ConnectionType::AnyToChild);
}

TEST_F(ConnectionManagement, TheCreateButtonShowsWhileTheChildOrganisationsAreBelowTheLimit) {
  struct Case {
    const char* name;
    std::int32_t type;
    int children;      // child organisations (the second one a group)
    bool otherOrg;     // an organisation joined, not a child
    bool shown;
  };
  int n = 0;
  // The button needs fewer children than the limit: 1 of 2 shows it, while 2 of 2 and 0 of 0 hide
  // it. In the second case an organisation was also joined; if it counted as a child, the total
  // would be 2 and the button would be hidden.
  for (const Case c : {Case{"limit 0", kNoChildren, 0, false, false}, Case{"limit 2, one child", kTwoChildren, 1, true, true},
                       Case{"limit 2, two children", kTwoChildren, 2, false, false},
                       Case{"limit 2, no child, a joined organisation", kTwoChildren, 0, true, true}}) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string tag = std::to_string(n);
    const auto me = NewOf(c.type, "me" + tag + "@example.org", "Mia");
    for (int i = 0; i < c.children; ++i) {
      // The first child is a business and the second a group, so the case with two children
      // reaches its limit only if groups count as well.
      const auto child = NewOf(i == 0 ? kBusiness : kGroup, "child" + tag + std::to_string(i) + "@example.org", "Kid");
      ConnectChild(me, child);
    }
    if (c.otherOrg) Connect(me, NewOf(kBusiness, "other" + tag + "@example.org", "Other"));
    SignIn(me.role);
    Open(kAffiliates);
    EXPECT_EQ(Visible(kAffiliates, "createGroupButton"), c.shown);
    if (c.shown) {
      driver.Click(Path(kAffiliates, "createGroupButton"));
      Idle();
      EXPECT_EQ(Shown(), kCreate);
    }
  }
}

TEST_F(ConnectionManagement, AMemberWithoutConnectionsOfAKindSeesNoBarForIt) {
  const auto me = NewOf(kPerson, "me@example.org", "Mia");
  const auto bo = NewOf(kPerson, "bo@example.org", "Bo");
  Connect(me, bo);
  SignIn(me.role);
  Open(kAffiliates);
  EXPECT_TRUE(Visible(kAffiliates, "bars/connectionsBar"));
  // A kind without connections has its bar hidden completely, unlike the members bar of a group,
  // which stays visible and shows 0.
  EXPECT_FALSE(Visible(kAffiliates, "bars/affiliatesBar"));
  EXPECT_FALSE(Visible(kAffiliates, "bars/groupsBar"));
}

// Creating an organisation: the form as the signed-in member's copy, the kinds offered.
class OrganisationCreation : public ConnectionManagement {
 protected:
  std::string Field(const std::string& name) { return Find<UI::KVInputField>(kCreate, name)->Text(); }
  std::vector<std::string> Options() {
    std::vector<std::string> texts;
    for (const auto& option : Create()->memberTypeDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  // The confirm button and the message about missing entries have to agree, so a form that shows
  // both, or neither, does not count as finished.
  bool Finished() { return Visible(kCreate, "confirmButton") && !Visible(kCreate, "notFinishedMessage"); }
  // The position includes the invalid first entry: 0 is no kind, 1 is Group, 2 is Business and 3
  // is Government Agency.
  void Choose(int option) {
    driver.SelectOption(Path(kCreate, "memberTypeDropdown"), option);
    Idle();
  }
  // Everything the organisation needs, of kind option 2 (Business).
  void Fill() {
    Choose(2);
    Type(kCreate, "orgNameField", "Mia's Shop");
    Type(kCreate, "orgEmailField", "shop@example.org");
    Type(kCreate, "adminEmailField", "mia.admin@example.org");
    // Entry 1 is Arts, since 0 is not a sphere. It has to be chosen before Painting, which belongs
    // under it, and the stored request later lists the two in that order.
    driver.SelectOption(Path(kCreate, "spheres/SphereDropdown"), 1);
    Create()->sphereData->subSphereDropdown->SelectPKey(painting->RowID());
    Idle();
  }
};

TEST_F(OrganisationCreation, TheFormStartsAsTheMembersCopyAndTheKindNamesTheOrganisationsRole) {
  const auto me = NewOf(kPerson, "mia@example.org", "Mia");
  SignIn(me.role);
  Open(kCreate);
  ASSERT_EQ(Shown(), kCreate);
  const auto screen = Create();
  // Copied except the organisation's fields and the administrator's address.
  EXPECT_EQ(Field("firstNameField"), "Mia");
  EXPECT_EQ(Field("lastNameField"), "0");
  EXPECT_EQ(Field("adminEmailField"), "");
  EXPECT_EQ(Field("orgNameField"), "");
  EXPECT_EQ(screen->newAdminRole->FirstName(), "Mia");
  EXPECT_EQ(screen->newAdminRole->RoleName(), "Admin");
  EXPECT_NE(screen->newOrgRole->FirstName(), "Mia");  // the administrator's fields stay its own
  EXPECT_EQ(screen->connection->WhyConnect(), "Auto-generated parent-child relationship connection.");
  EXPECT_EQ(screen->connection->RequesterMRID(), me.role->MemberRoleID());

  // The account's default kind is none of those offered: the invalid first entry is chosen.
  EXPECT_EQ(Options(), (std::vector<std::string>{"Choose a kind of organisation", "Group", "Business", "Government Agency"}));
  EXPECT_EQ(screen->memberTypeDropdown->Value(), 0);
  // While no kind is chosen the account carries -1, which is no membership type, so the form
  // cannot be finished by accident with the member's own type.
  EXPECT_EQ(screen->newData->MembershipType(), -1);
  EXPECT_FALSE(Finished());

  Choose(3);
  EXPECT_EQ(screen->newData->MembershipType(), static_cast<std::int32_t>(DbMembershipTypes::Keys::GovernmentAgency));
  EXPECT_EQ(screen->newOrgRole->RoleName(), "Government Agency");
  // Fill changes the kind from 3 to 2, so the role's name has to follow the new choice and not
  // keep "Government Agency".
  Fill();
  EXPECT_TRUE(Finished());
  EXPECT_EQ(screen->newOrgRole->RoleName(), "Business");
  // All other entries are still filled in, so taking back the kind is by itself enough to make the
  // form unfinished again.
  Choose(0);
  EXPECT_EQ(screen->newData->MembershipType(), -1);
  EXPECT_FALSE(Finished());
}

TEST_F(OrganisationCreation, OptionsThatNameNoMembershipTypeAreLeftOutWithAWarning) {
  const auto field = Run(database->GetField(kCreate, "member Type Dropdown"));
  // The list held by the app is replaced before the screen opens. Of the four values 21 and 10
  // name types, so Business and Group remain in the list's order, after the invalid first entry.
  field->ReadJson(nlohmann::json{{"otherValueList", {"x", "21", "999", "10"}}});
  const auto me = NewOf(kPerson, "mia@example.org", "Mia");
  SignIn(me.role);
  Open(kCreate);
  EXPECT_EQ(Options(), (std::vector<std::string>{"Choose a kind of organisation", "Business", "Group"}));
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "\"x\" is not a number"));
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "999 names no membership type"));
  EXPECT_FALSE(app()->ShownError());
}

TEST_F(OrganisationCreation, ConfirmCreatesTheChildOrganisationAndSignsInAsIt) {
  const auto me = NewOf(kPerson, "mia@example.org", "Mia");
  SignIn(me.role);
  Open(kCreate);
  Fill();
  ASSERT_TRUE(Finished());
  const auto screen = Create();
  // The rows are taken from the screen before the click, because confirming leaves it. Their keys
  // are needed afterwards to find what was stored.
  const auto account = screen->newData;
  const auto admin = screen->newAdminRole;
  const auto org = screen->newOrgRole;
  const auto request = screen->connection;
  driver.Click(Path(kCreate, "confirmButton"));
  Idle();
  FlushApp();
  EXPECT_EQ(Shown(), ScreenName::MyProfile);
  EXPECT_EQ(members->Current()->MemberRoleID(), org->MemberRoleID());

  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Run(reader.GetRow<DbMemberData>(account->RowID(), false));
  EXPECT_EQ(stored->Status(), S::Active);
  EXPECT_EQ(stored->MembershipType(), kBusiness);
  const auto storedAdmin = Run(reader.GetRow<DbMemberRoleMaster>(admin->MemberRoleID(), false));
  EXPECT_EQ(storedAdmin->RoleName(), "Admin");
  EXPECT_EQ(storedAdmin->FirstName(), "Mia");
  EXPECT_EQ(storedAdmin->Email(), "mia.admin@example.org");
  const auto storedOrg = Run(reader.GetRow<DbMemberRoleMaster>(org->MemberRoleID(), false));
  EXPECT_EQ(storedOrg->RoleName(), "Business");
  EXPECT_EQ(storedOrg->OrgName(), "Mia's Shop");
  const auto storedRequest = Run(reader.GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
  // The request ends as accepted without anyone answering it, so creating the organisation both
  // sends and accepts it.
  EXPECT_EQ(storedRequest->Status(), S::Accepted);
  EXPECT_EQ(storedRequest->Reason(), 58);
  EXPECT_EQ(storedRequest->RequesteeMRID(), org->MemberRoleID());
  EXPECT_THAT(storedRequest->SphereList()->Snapshot(), ElementsAre(arts->RowID(), painting->RowID()));
  // StoredRow uses only the role of a member, so the other parts can stay empty.
  const Member child{nullptr, {}, storedOrg};
  const auto mine = StoredRow(me, child);
  ASSERT_NE(mine, nullptr);
  // The parent's row says that the organisation is its child and the organisation's row says the
  // opposite, the same marks that ConnectChild sets for the other tests.
  EXPECT_EQ(mine->IsToChild(), true);
  const auto theirs = StoredRow(child, me);
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(theirs->IsToChild(), false);
}

TEST_F(OrganisationCreation, BackShowsTheEnteredValuesNotTheMembersOwn) {
  const auto me = NewOf(kPerson, "mia@example.org", "Mia");
  SignIn(me.role);
  Open(ScreenName::LCHome);
  Open(kCreate);
  Fill();
  // The name is changed to one that differs from the member's own. If Back filled the form from
  // the member again, "Mia" would return in place of "Kim".
  Type(kCreate, "firstNameField", "Kim");
  Idle();
  Open(ScreenName::LCHome);
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kCreate);
  EXPECT_EQ(Field("firstNameField"), "Kim");
  EXPECT_EQ(Field("orgNameField"), "Mia's Shop");
  EXPECT_EQ(Field("adminEmailField"), "mia.admin@example.org");
  EXPECT_EQ(Create()->memberTypeDropdown->Value(), 2);
  EXPECT_TRUE(Finished());
}

TEST_F(OrganisationCreation, AFailureAfterTheInsertLeavesTheNewAccountInactive) {
  const auto me = NewOf(kPerson, "mia@example.org", "Mia");
  SignIn(me.role);
  Open(kCreate);
  Fill();
  const auto screen = Create();
  // The account is held before the click, since its key is set during the insert and is needed to
  // read the stored row.
  const auto account = screen->newData;
  // A sender nobody can find: sending the request fails once the account is stored.
  screen->connection->SetRequesterMRID(DbMemberRoleMaster::CreateID(me.account->RowID() + 5000, 0));
  driver.Click(Path(kCreate, "confirmButton"));
  Idle();
  FlushApp();
  EXPECT_TRUE(app()->ShownError());
  // The key shows that the account had been stored before the failure. Without this check the test
  // could not tell a clean-up from an insert that never happened.
  ASSERT_TRUE(account->PKeySet());
  EXPECT_EQ(Stored<DbMemberData>(account->RowID())->Status(), S::Inactive);
  // Switching to the new organisation comes after the request, so the member who started is still
  // signed in.
  EXPECT_EQ(members->Current()->MemberRoleID(), me.role->MemberRoleID());
}

}  // namespace
}  // namespace Kelvora::App::Testing
