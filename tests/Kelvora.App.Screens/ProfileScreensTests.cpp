// The own profile and another member's profile on the test service: members with roles,
// membership types, phones and photos written by another client; connections made by accepting
// a request; a small sphere graph (the primary spheres Arts and Business, Painting and Sculpture
// under Arts, Finance under Business) read through the real sphere manager; photos through the
// real photo manager over the fake store; links read from the fake app environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/LC/LCFindOrgsScreenScript.h"
#include "Kelvora.App.Screens/LC/LCSomeoneProfileScreenScript.h"
#include "Kelvora.App.Screens/LM/LMOneScreenScript.h"
#include "Kelvora.App.Screens/MemberProfileScreenScript.h"
#include "Kelvora.App.Screens/MyProfileScreenScript.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App.Screens/ScreenTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberPhones;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSphereMaster;
using Data::ResultWithConnection;
using Category = Client::Tables::DbSphereCategories::Keys;
using S = Client::DbStatusMasterKeys;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// These tests drive the signed-in member's own profile and the profile of another member through
// the real screens, and check what is shown, where the buttons lead and what reaches the service.
// The fixture's rows go through a separate client, writer, and must be flushed before the app's
// caches are updated or a role is signed in. A test then signs in, opens the screen, clicks
// through the driver and lets the app settle. Results are read from the screen components, from
// the fakes for photos, dialogs and links, or by a fresh client that reads the stored rows.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr auto kMy = ScreenName::MyProfile;
constexpr auto kMember = ScreenName::MemberProfile;
constexpr std::int32_t kFree = 1;       // the catalogue's person type, five roles
constexpr std::int32_t kBusiness = 21;  // the catalogue's organisation type
constexpr std::int32_t kSolo = 75;      // a person type of one role

class ProfileScreens : public ScreenTest {
 protected:
  // Parents are inserted before their children because InsertSphere takes the parent row. The
  // flush has to come before the three cache updates: a cache loaded earlier would lack the Solo
  // type or the spheres for the whole test. The cast reaches UpdateCaches on the concrete sphere
  // manager.
  ProfileScreens() {
    InsertMembershipType(kSolo, "Solo", false);
    arts = InsertSphere("Arts", Category::Primary);
    business = InsertSphere("Business", Category::Primary);
    painting = InsertSphere("Painting", Category::Standard, arts);
    sculpture = InsertSphere("Sculpture", Category::Standard, arts);
    finance = InsertSphere("Finance", Category::Standard, business);
    Flush();
    Run(database->UpdateCaches());
    Run(members->UpdateCaches());
    Run(std::dynamic_pointer_cast<AppManager::SphereManager>(AppManager::Spheres())->UpdateCaches());
  }

  // A non-empty result from the wait fails the test but doesn't stop it, so later failures in the
  // same test may only follow from a write that never arrived.
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }

  // A member of that type whose roles are nicknamed and named "<nickname> <role index>".
  Member NewOf(std::int32_t type, const std::string& nickname, std::vector<std::string> emails,
               std::optional<std::int32_t> roleQuantity = std::nullopt) {
    // The emails decide the roles: two addresses give the roles "Ana" and "Ana1", named "Ana role
    // 0" and "Ana role 1". A given roleQuantity changes the account's count and adds no role, so
    // the count can stand above the list. The flush at the end lets a test sign the member in at
    // once.
    auto member = NewMember(std::move(emails));
    member.account->SetMembershipType(type);
    if (roleQuantity) member.account->SetRoleQuantity(*roleQuantity);
    for (std::size_t i = 0; i < member.roles.size(); ++i) {
      member.roles[i]->SetNickname(i == 0 ? nickname : nickname + std::to_string(i));
      member.roles[i]->SetRoleName(nickname + " role " + std::to_string(i));
    }
    Flush();
    return member;
  }
  // Prefix and area code are fixed, so a number "123" is dialled as +1555123. The status is the
  // caller's choice, which lets a test put an inactive phone ahead of an active one.
  void AddPhone(const std::shared_ptr<DbMemberRoleMaster>& role, S status, const std::string& number) {
    auto phone = Client::DbRow::Create<DbMemberPhones>(status);
    phone->SetPhonePrefixCode("1");
    phone->SetAreaCode("555");
    phone->SetPhoneNumber(number);
    Client::ServiceTesting::Wait(role->MemberPhonesList()->Add(phone));
    Flush();
  }

  template <typename T>
  std::shared_ptr<T> Stored(std::int64_t key) {
    // A new client is made for each read, so the row comes from the service and not from one the
    // app or writer already holds. Pending writes of the app must be waited for first, or the old
    // value may be read.
    Client::KelvoraClient reader(BaseUrl());
    return Run(reader.GetRow<T>(key, false));
  }
  std::string Title() { return app()->ScreenHeader()->titleText->GetText(); }
  std::shared_ptr<Screens::MyProfileScreenScript> My() {
    return Platform::SceneManager::FindComponent<Screens::MyProfileScreenScript>();
  }
  std::shared_ptr<Screens::MemberProfileScreenScript> Profile() {
    return Platform::SceneManager::FindComponent<Screens::MemberProfileScreenScript>();
  }
  // The texts come back in dropdown order, so an index in this list is the index to pass to
  // SelectOption. The screen must be shown, since the component is looked up anew and used without
  // a check.
  std::vector<std::string> RoleOptions() {
    std::vector<std::string> texts;
    for (const auto& option : My()->roleDropdown->Options()) texts.push_back(option.Text);
    return texts;
  }
  std::shared_ptr<Platform::Button> PhotoButton(ScreenName screen) {
    return Find<Platform::Button>(screen, "profileImage");
  }
  // The record of the role with the signed-in role's state towards it, as a search gives it.
  std::shared_ptr<ResultWithConnection> ResultFor(const Member& shown) {
    // The role is fetched through the app's member manager, so the result holds the app's row and
    // not the writer's. A role must be signed in already, because the connection state is worked
    // out from members->Current().
    const auto role = Run(members->GetRole(shown.role->MemberRoleID()));
    return Run(ResultWithConnection::Create(members->Current(), role));
  }
  // The same record with a connection row of that status towards it (a removed connection when
  // not Active), as a result handed on from an earlier screen may carry.
  std::shared_ptr<ResultWithConnection> ResultWithRow(const Member& shown, S status) {
    // Nothing is inserted here: the connection row exists in memory alone. With a status other
    // than Active the state is None while DbConnection is still set, so a screen that took the
    // mere presence of a row for a connection would be caught.
    const auto role = Run(members->GetRole(shown.role->MemberRoleID()));
    auto state = std::make_shared<Data::ConnectionStatusData>();
    state->Status = status == S::Active ? Data::ConnectionStatus::Connected : Data::ConnectionStatus::None;
    state->DbConnection = Client::DbRow::Create<DbMemberConnections>(status);
    state->DbConnection->SetToMemberRoleID(role->MemberRoleID());
    state->DbConnection->SetToMembershipType(shown.account->MembershipType());
    return std::make_shared<ResultWithConnection>(role->MemberRoleID(), Run(Extensions::CreateDbRowColumns(role)),
                                                  state);
  }
  // The request sent from one role to the other with those spheres, accepted by the requestee.
  void Connect(const Member& from, const Member& to, const std::vector<std::int64_t>& spheres) {
    // The request is written by the other client and flushed, then fetched by the app's client and
    // accepted there, as the app would do it. The last wait is therefore on the app's client and
    // not on writer. Tests call this before signing in, so that the sign-in finds the connection
    // in place.
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(S::Sent);
    request->SetRequesterMRID(from.role->MemberRoleID());
    request->SetRequesteeMRID(to.role->MemberRoleID());
    request->SetRequesterStatus(S::Sent);
    request->SetRequesteeStatus(S::Sent);
    request->SphereList()->SetItems(spheres);
    Client::ServiceTesting::Wait(writer.Insert(request));
    Flush();
    const auto held = Run(database->Client()->GetRow<DbRequestedConnectionsMaster>(request->RowID(), false));
    (void)Run(Extensions::Accept(held));
    EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  }
  std::string Label(const std::string& button) { return driver.ReadText(Path(kMember, button)); }
  const std::vector<std::string>& Urls() { return services.appEnvironment->OpenedUrls(); }

  std::shared_ptr<DbSphereMaster> arts, business, painting, sculpture, finance;
};

// Covers the titles of a person and an organisation, the role dropdown and the way to the password
// screen. The second sign-in, as Acme, takes place in the same running app.
TEST_F(ProfileScreens, OwnProfileTitlesItsRoleListsTheRolesAndSwitchesToAnother) {
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org", "ana.coach@example.org"});
  SignIn(ana.role);
  // Signing in may already have led to the own profile; opening it again is then skipped.
  if (Shown() != kMy) Open(kMy);
  ASSERT_EQ(Shown(), kMy);
  EXPECT_EQ(Title(), "Ana's Profile");
  EXPECT_EQ(Find<UI::KVText>(kMy, "nameText")->GetText(), "Role 0");
  EXPECT_THAT(RoleOptions(), ElementsAre("Ana role 0", "Ana role 1", "New Role"));
  EXPECT_EQ(My()->roleDropdown->Value(), 0);
  EXPECT_EQ(driver.ReadText(Path(kMy, "roleDropdown")), "Ana role 0");
  // Taken before the switch and compared after it: an equal count shows that the role was changed
  // in place, without passing through another screen.
  const auto opened = Opened().size();

  // Index 1 is "Ana role 1"; index 2 would be "New Role" and leave the profile.
  driver.SelectOption(Path(kMy, "roleDropdown"), 1);
  Idle();
  ASSERT_EQ(Shown(), kMy);
  EXPECT_EQ(members->Current()->MemberRoleID(), ana.roles[1]->MemberRoleID());
  EXPECT_EQ(Title(), "Ana1's Profile");
  EXPECT_EQ(Find<UI::KVText>(kMy, "nameText")->GetText(), "Role 1");
  EXPECT_EQ(My()->roleDropdown->Value(), 1);
  EXPECT_EQ(Opened().size(), opened);  // no other screen on the way
  // The app's own writes have to be through before the stored account is read, or ActiveRole could
  // still show the role from before the switch.
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  EXPECT_EQ(Stored<DbMemberData>(ana.account->RowID())->ActiveRole(), 1);

  // An organisation: its short name and its membership type's name on two lines.
  const auto acme = NewOf(kBusiness, "Acme", {"office@acme.example"});
  SignIn(acme.role);
  if (Shown() != kMy) Open(kMy);
  EXPECT_EQ(Title(), "Acme\nBusiness Profile");

  // The security button opens the password screen.
  driver.Click(Path(kMy, "updateSecurityButton"));
  Idle();
  EXPECT_EQ(Shown(), ScreenName::ResetPassword);
}

// Each case makes a member, compares the whole option list and, where "New Role" is offered, picks
// it by index. The picked index equals the number of real roles, so it lies just past the last of
// them.
TEST_F(ProfileScreens, NewRoleIsItsOwnOptionOfferedOnlyBelowTheQuota) {
  struct Case {
    const char* name;
    std::int32_t type;
    std::vector<std::string> emails;
    std::optional<std::int32_t> roleQuantity;  // none: one per role
    std::vector<std::string> options;
    // An index into options. A negative value ends the case after the options are compared, so
    // opens and signedInRole go unused there.
    int choose;
    ScreenName opens;
    int signedInRole;  // the role index signed in afterwards
  };
  const std::vector<Case> cases = {
      {"below the quota", kFree, {"a0@x.example", "a1@x.example"}, {}, {"A role 0", "A role 1", "New Role"}, 2,
       ScreenName::NewRole, 0},
      {"at the quota", kSolo, {"b0@x.example"}, {}, {"B role 0"}, -1, kMy, 0},
      // The count says two roles, the list holds one: "New Role" right after it opens NewRole.
      {"count above the list", kFree, {"c0@x.example"}, 2, {"C role 0", "New Role"}, 1, ScreenName::NewRole, 0},
      {"at the most roles", kFree, {"d0@x.example"}, Client::Tables::DbMemberData::MaxRoles, {"D role 0"}, -1, kMy, 0},
  };
  // The person type's maximum goes from five to 500, so that the last case depends on MaxRoles and
  // not on the type's own limit of five. It is changed by SQL, behind the app's back.
  Sql("UPDATE \"mt\" SET \"rolesactivemax\" = 500, \"lastupdated\" = now() AT TIME ZONE 'UTC' WHERE \"rowid\" = 1");
  // The constructor has already loaded the membership types, so without this second update the app
  // would go on using the old maximum.
  Run(members->UpdateCaches());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The nickname is the first letter of the first option: "A role 0" gives "A", from which NewOf
    // builds "A role 0" and "A role 1" again. Option texts in the table must therefore begin with
    // a one-letter nickname.
    const auto member = NewOf(c.type, c.options.front().substr(0, 1), c.emails, c.roleQuantity);
    SignIn(member.role);
    if (Shown() != kMy) Open(kMy);
    ASSERT_EQ(Shown(), kMy);
    EXPECT_THAT(RoleOptions(), ElementsAreArray(c.options));
    if (c.choose < 0) continue;
    driver.SelectOption(Path(kMy, "roleDropdown"), c.choose);
    Idle();
    EXPECT_EQ(Shown(), c.opens);
    // Choosing "New Role" opens a screen but must not sign in another role, so the member is still
    // on role 0. This matters most where the count says two and index 1 could be mistaken for a
    // second role.
    EXPECT_EQ(members->Current()->MemberRoleID(), member.roles[static_cast<std::size_t>(c.signedInRole)]->MemberRoleID());
  }
}

// Runs the photo button twice, first with a cancelled pick and then with a real one, so the second
// half also shows that a cancelled pick leaves the button usable.
TEST_F(ProfileScreens, APickedPhotoIsShownStoredAndMadeTheRolesPhotoACancelledOneChangesNothing) {
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org"});
  SignIn(ana.role);
  if (Shown() != kMy) Open(kMy);
  const auto image = Find<Platform::Image>(kMy, "profileImage");
  // The button becomes clickable when the photo step is over; checking the sprite earlier would
  // pass even if a photo were still on its way.
  driver.RunUntil([&] { return PhotoButton(kMy)->Interactable(); }, kManyFrames);
  EXPECT_EQ(image->GetSprite(), nullptr);  // no photo: the scene's image stays

  driver.Click(Path(kMy, "profileImage"));
  // The dialog opens some frames after the click, and CompletePick needs a pick that is waiting to
  // be answered.
  driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; }, kManyFrames);
  // A null texture is how the fake dialog reports a cancelled pick. Neither the image, the photo
  // store nor the stored role may change after it.
  services.nativeDialogs->CompletePick(nullptr);
  Idle();
  EXPECT_EQ(image->GetSprite(), nullptr);
  EXPECT_EQ(photoStore->PostCount(), 0);
  EXPECT_FALSE(Stored<DbMemberRoleMaster>(ana.role->MemberRoleID())->MemberPhotoID().has_value());

  driver.Click(Path(kMy, "profileImage"));
  driver.RunUntil([&] { return services.nativeDialogs->PendingPicks() > 0; }, kManyFrames);
  // The sides differ on purpose: 40 by 30 can't pass the later check for equal width and height
  // unless the crop was applied.
  services.nativeDialogs->CompletePick(std::make_shared<Platform::Texture>(40, 30));
  std::shared_ptr<UI::Popups::ImageCropPopupScript> crop;
  driver.RunUntil(
      [&] {
        // The crop popup appears some frames after the pick, so it is searched for by type among
        // the open popups until it turns up.
        for (const auto& popup : UI::Popups::PopupBaseScript::CurrentPopups())
          if (auto found = std::dynamic_pointer_cast<UI::Popups::ImageCropPopupScript>(popup)) crop = found;
        return crop != nullptr;
      },
      kManyFrames);
  crop->OnCropClicked();
  // The role held by the app gets its photo first. Only after the app's client has finished
  // sending as well can the fresh reader below be expected to find it.
  driver.RunUntil([&] { return members->Current()->MemberPhotoID().has_value(); }, kManyFrames);
  Idle();
  EXPECT_TRUE(Run(database->Client()->WaitUntilFinished()).empty());
  ASSERT_NE(image->GetSprite(), nullptr);
  EXPECT_EQ(image->GetSprite()->GetTexture()->Width(), image->GetSprite()->GetTexture()->Height());  // cropped square

  Client::KelvoraClient reader(BaseUrl());
  const auto stored = Run(reader.GetRow<DbMemberRoleMaster>(ana.role->MemberRoleID(), false));
  ASSERT_TRUE(stored->MemberPhotoID().has_value());
  // Fetching the photo through the role's own list shows that the row belongs to this role, and
  // not just that some photo has that id.
  const auto photo = Run(stored->MemberPhotosList()->Get(*stored->MemberPhotoID(), false));
  EXPECT_TRUE(photo->IsActive());
  const auto posted = photoStore->PostedObjects();
  // One object in total, so the cancelled pick posted nothing and the real one was not sent twice.
  // Its key must be the path worked out from the stored photo row, which ties the upload to the
  // row.
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].Key, Extensions::GetPath(*photo, Data::PhotoType::Jpg));
}

// Holds back the photo store while the profile opens, to look at the time between showing the
// screen and having the photo.
TEST_F(ProfileScreens, ThePhotoIsClickableOnlyOnceItsStepIsDone) {
  const auto bo = NewOf(kFree, "Bo", {"bo@example.org"});
  // The photo is added to the role's list before its RowID is used for MemberPhotoID, so the role
  // refers to a row that was handed to the service.
  auto photo = Client::DbRow::Create<DbMemberPhotos>(S::Active);
  Client::ServiceTesting::Wait(bo.role->MemberPhotosList()->Add(photo));
  bo.role->SetMemberPhotoID(photo->RowID());
  Flush();
  Platform::Texture texture(8, 8);
  // The pixel count has to match the texture: 8 by 8 gives 64 entries. The picture is then stored
  // under the path the app derives from the photo row, or the download would find nothing.
  texture.SetPixels32(std::vector<Platform::Color32>(64, Platform::Color32{40, 90, 160, 255}));
  const auto bytes = texture.EncodeToJPG();
  photoStore->Put(Settings::S3PhotoBucket(), Extensions::GetPath(*photo, Data::PhotoType::Jpg),
                  std::string(bytes.begin(), bytes.end()));

  // The hold is set before the sign-in, since the profile may start to fetch the photo as soon as
  // it opens.
  photoStore->Hold();
  SignIn(bo.role);
  if (Shown() != kMy) Open(kMy);
  driver.Step(5);
  EXPECT_FALSE(PhotoButton(kMy)->Interactable());
  // A click while the button is not interactable must be ignored, so the dialog's count of picks
  // stays at zero.
  driver.Click(Path(kMy, "profileImage"));
  EXPECT_EQ(services.nativeDialogs->PickCount(), 0);

  photoStore->Release();
  driver.RunUntil([&] { return PhotoButton(kMy)->Interactable(); }, kManyFrames);
  EXPECT_NE(Find<Platform::Image>(kMy, "profileImage")->GetSprite(), nullptr);
}

// Every combination of who is shown, who looks, how they stand and where the profile was opened
// from: the one button's label and where it leads, or the connected buttons.
TEST_F(ProfileScreens, TheButtonsFollowTheMembersTheConnectionAndThePreviousScreen) {
  // Four members serve all 24 combinations: two viewers, two shown members, three links and two
  // previous screens. They are made once, and a sign-in is needed only when the viewer changes.
  const auto personViewer = NewOf(kFree, "Pat", {"pat@example.org"});
  const auto orgViewer = NewOf(kBusiness, "Orbit", {"desk@orbit.example"});
  const auto personShown = NewOf(kFree, "Sam", {"sam@example.org"});
  const auto orgShown = NewOf(kBusiness, "Acme", {"office@acme.example"});
  // Removed differs from None in that the result still carries a connection row, now inactive.
  // Both must lead to the same buttons.
  enum class Link { None, Active, Removed };

  for (const auto* viewer : {&personViewer, &orgViewer}) {
    SignIn(viewer->role);
    const bool viewerOrg = viewer == &orgViewer;
    for (const auto* shown : {&personShown, &orgShown}) {
      const bool shownOrg = shown == &orgShown;
      for (const auto link : {Link::None, Link::Active, Link::Removed}) {
        for (const bool fromSearch : {false, true}) {
          SCOPED_TRACE(std::string(viewerOrg ? "org" : "person") + " views " + (shownOrg ? "org" : "person") +
                       ", link " + std::to_string(static_cast<int>(link)) + (fromSearch ? ", from the search" : ""));
          const auto result = link == Link::None ? ResultFor(*shown)
                                                 : ResultWithRow(*shown, link == Link::Active ? S::Active : S::Inactive);
          // The screen opened just before the profile is what the single button's behaviour
          // depends on, so it is opened anew for each combination. LCSomeone is the member search;
          // LCHome stands for coming from elsewhere.
          Open(fromSearch ? ScreenName::LCSomeone : ScreenName::LCHome);
          Open(kMember, {result});
          ASSERT_EQ(Shown(), kMember);
          EXPECT_EQ(Find<UI::KVText>(kMember, "nameText")->GetText(),
                    Extensions::GetNameAndRole(*Profile()->DisplayRole));
          if (link == Link::Active) {
            EXPECT_TRUE(Visible(kMember, "connectedButtons"));
            EXPECT_FALSE(Visible(kMember, "connectButton"));
            // Connecting further is offered between two persons only; an organisation on either
            // side hides the button.
            EXPECT_EQ(Visible(kMember, "connectedButtons/connectMoreButton"), !viewerOrg && !shownOrg);
            continue;
          }
          EXPECT_FALSE(Visible(kMember, "connectedButtons"));
          ASSERT_TRUE(Visible(kMember, "connectButton"));
          // The shown member is looked at first: an organisation is joined whoever looks, so an
          // organisation viewing another reads "Join". An organisation viewing a person reads
          // "Invite", and two persons read "Connect".
          const std::string label = shownOrg ? "Join" : viewerOrg ? "Invite" : "Connect";
          EXPECT_EQ(Label("connectButton"), label);
          driver.Click(Path(kMember, "connectButton"));
          Idle();
          // Checked before fromSearch because joining goes to the organisation search whichever
          // screen came before.
          if (label == "Join") {
            ASSERT_EQ(Shown(), ScreenName::LCFindOrgs);
            // The organisation search opens with the shown organisation selected.
            const auto find = Platform::SceneManager::FindComponent<Screens::LC::LCFindOrgsScreenScript>();
            ASSERT_TRUE(find);
            ASSERT_EQ(find->Icons().size(), 1U);
            EXPECT_EQ(find->Icons().front()->ID(), shown->role->MemberRoleID());
            EXPECT_TRUE(find->Icons().front()->Selected());
          } else if (fromSearch) {
            EXPECT_EQ(Shown(), ScreenName::LCSomeone);  // back to the search, not a new move
            // The profile must not remain as the screen to go back to, or Back would return to the
            // member just chosen.
            EXPECT_NE(BackTo(), kMember);
          } else {
            ASSERT_EQ(Shown(), ScreenName::LCSomeoneProfile);
            const auto step = Platform::SceneManager::FindComponent<Screens::LC::LCSomeoneProfileScreenScript>();
            ASSERT_TRUE(step);
            EXPECT_EQ(step->MemberResult(), result);
            const auto& request = step->Connection();
            // The request handed to the next step is prepared but not sent: its status is Inactive
            // while both role ids are already filled in.
            EXPECT_EQ(request->Status(), S::Inactive);
            EXPECT_EQ(request->RequesteeMRID(), shown->role->MemberRoleID());
            EXPECT_EQ(request->RequesterMRID(), viewer->role->MemberRoleID());
            EXPECT_EQ(step->member->RowID(), shown->account->RowID());
            EXPECT_EQ(step->role->MemberRoleID(), shown->role->MemberRoleID());
          }
        }
      }
    }
  }
}

TEST_F(ProfileScreens, ConnectedMembersGetExactLinksTheManageLabelAndAMeetingInTheirSpheres) {
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org"});
  // The address holds characters that have a meaning of their own in a link. In the mailto link
  // "+" must become %2B and "&" must become %26, while "@" stays as it is.
  const auto bo = NewOf(kFree, "Bo", {"bo+news&more@example.org"});
  // The inactive phone is added first, so taking simply the first phone in the list would call the
  // wrong number.
  AddPhone(bo.role, S::Inactive, "000 0000");
  AddPhone(bo.role, S::Active, "123&4?5");
  // Finance is no child of Arts; Sculpture comes before Painting in the stored order.
  Connect(ana, bo, {finance->RowID(), arts->RowID(), sculpture->RowID(), business->RowID(), painting->RowID()});
  SignIn(ana.role);

  // Read by the result's id (no account given).
  const auto result = ResultFor(bo);
  // Guards the rest of the test: if the accepted request had not produced a connection, the
  // connected buttons would be missing for a reason that has nothing to do with the profile.
  ASSERT_TRUE(Extensions::IsConnected(result->Connection()->Status));
  Open(kMember, {result});
  ASSERT_EQ(Shown(), kMember);
  EXPECT_EQ(Title(), "Bo's Profile");
  EXPECT_EQ(Label("connectedButtons/manageButton"), "Manage Connection");
  EXPECT_TRUE(Visible(kMember, "connectedButtons/callGroup"));
  EXPECT_TRUE(Visible(kMember, "connectedButtons/connectMoreButton"));
  EXPECT_FALSE(Visible(kMember, "connectButton"));
  EXPECT_THAT(driver.ReadText(Path(kMember, "detailsBox")), HasSubstr("Bo"));

  driver.Click(Path(kMember, "connectedButtons/emailButton"));
  driver.Click(Path(kMember, "connectedButtons/callGroup/callButton"));
  driver.Click(Path(kMember, "connectedButtons/textGroup/textButton"));
  // The whole list is compared, in click order, so a second opening or a wrong order fails too.
  // The number is "1", "555" and "123&4?5" joined after a plus sign, with "&" as %26 and "?" as
  // %3F.
  EXPECT_THAT(Urls(), ElementsAre("mailto:bo%2Bnews%26more@example.org", "tel:+1555123%264%3F5",
                                  "sms:+1555123%264%3F5"));

  // The meeting: main sphere the first primary one, sub-spheres its children in stored order.
  driver.Click(Path(kMember, "connectedButtons/meetButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LMOne);
  const auto meetingScreen = Platform::SceneManager::FindComponent<Screens::LM::LMOneScreenScript>();
  ASSERT_TRUE(meetingScreen);
  EXPECT_EQ(meetingScreen->MemberResult(), result);
  const auto meeting = meetingScreen->Connection();
  EXPECT_EQ(meeting->SenderID(), ana.role->MemberRoleID());
  // The meeting screen's picker shows the sub-spheres in its options' order.
  const auto spheres = meeting->SphereList()->Snapshot();
  ASSERT_FALSE(spheres.empty());
  EXPECT_EQ(spheres.front(), arts->RowID());
  EXPECT_THAT(spheres, ::testing::UnorderedElementsAre(arts->RowID(), sculpture->RowID(), painting->RowID()));

  // Back rebuilds the profile from its return data: the account is not read again.
  const auto requests = transport->Requests().size();
  Run(app()->GoBack());
  Idle();
  ASSERT_EQ(Shown(), kMember);
  EXPECT_EQ(Profile()->memberResult, result);
  EXPECT_EQ(Profile()->DisplayData->RowID(), bo.account->RowID());
  const auto all = transport->Requests();
  for (auto i = requests; i < all.size(); ++i) EXPECT_THAT(all[i].Path, ::testing::Not(HasSubstr("/md/")));
}

// The opposite of the connected case above: the only phone is inactive and neither sphere of the
// connection is primary. Email and meeting must stay available all the same.
TEST_F(ProfileScreens, WithoutAnActivePhoneOrAPrimarySphereTheCallGroupsHideAndTheMeetingHasNoSpheres) {
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org"});
  const auto bo = NewOf(kFree, "Bo", {"bo@example.org"});
  AddPhone(bo.role, S::Inactive, "000 0000");
  Connect(ana, bo, {painting->RowID(), finance->RowID()});
  SignIn(ana.role);
  const auto role = Run(members->GetRole(bo.role->MemberRoleID()));
  const auto account = Run(members->GetData(bo.account->RowID()));
  // Here the account and the role are handed over along with the result, where the other tests
  // pass the result alone.
  Open(kMember, {ResultFor(bo), account, role});
  ASSERT_EQ(Shown(), kMember);
  EXPECT_FALSE(Visible(kMember, "connectedButtons/callGroup"));
  EXPECT_FALSE(Visible(kMember, "connectedButtons/textGroup"));
  EXPECT_TRUE(Visible(kMember, "connectedButtons/emailButton"));
  EXPECT_TRUE(Visible(kMember, "connectedButtons/meetButton"));
  driver.Click(Path(kMember, "connectedButtons/meetButton"));
  Idle();
  ASSERT_EQ(Shown(), ScreenName::LMOne);
  const auto meetingScreen = Platform::SceneManager::FindComponent<Screens::LM::LMOneScreenScript>();
  ASSERT_TRUE(meetingScreen);
  const auto meeting = meetingScreen->Connection();
  EXPECT_TRUE(meeting->SphereList()->Snapshot().empty());
}

TEST_F(ProfileScreens, ManageTextsWithoutTheConnectionsTypeKeepTheSceneTextWithAWarning) {
  // The catalogue's row as the app holds it, edited to lack the texts of a person's connection.
  const auto field = Run(database->GetField(kMember, "manage Connection Field"));
  // The edit is made on the row the app itself holds and before the profile opens. With AnyToOrg
  // as the sole entry, a connection between two persons finds no text of its own.
  field->ReadJson(nlohmann::json{{"jsonValue", R"({"AnyToOrg": {"Title": "Membership"}})"}});
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org"});
  const auto bo = NewOf(kFree, "Bo", {"bo@example.org"});
  Connect(ana, bo, {});
  SignIn(ana.role);
  Open(kMember, {ResultFor(bo)});
  ASSERT_EQ(Shown(), kMember);
  // The placeholder stays visible because there is no title to put into it. The gap costs a
  // warning in the log, not the fatal-error handler, and the other connected buttons still work.
  EXPECT_EQ(Label("connectedButtons/manageButton"), "Manage {0}");
  EXPECT_TRUE(driver.Logged(Platform::LogKind::Warning, "have no entry for MemberToMember"));
  EXPECT_FALSE(app()->ShownError());
  EXPECT_TRUE(Visible(kMember, "connectedButtons/emailButton"));
}

TEST_F(ProfileScreens, AnUnknownMemberFailsTheLoadBeforeTheProfileIsShown) {
  const auto ana = NewOf(kFree, "Ana", {"ana@example.org"});
  SignIn(ana.role);
  const auto record = ResultFor(ana)->Results();
  // Role index 0 of an account id 1000 above Ana's, which no account in this test has. The result
  // pairs that id with Ana's valid columns, so the failure comes from looking up the member.
  const auto missing = DbMemberRoleMaster::CreateID(ana.account->RowID() + 1000, 0);
  // The load is started directly and stepped until it completes, because this screen is expected
  // not to arrive.
  auto load = app()->LoadScreen(kMember, {std::make_shared<ResultWithConnection>(missing, record, nullptr)});
  driver.RunUntil([&] { return load.IsCompleted(); }, kManyFrames);
  Idle();
  EXPECT_TRUE(app()->ShownError());  // the failure reached the fatal-error handler
  // The screen component may or may not exist after the failed load; if it does, it must hold no
  // member's data.
  if (const auto profile = Profile()) {
    EXPECT_EQ(profile->DisplayData, nullptr);
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
