// The person tiles on a fresh world with the shell's fakes: badges, names, taglines and dimming
// of member tiles, their click routes (each opening a recorded screen), the snapshot that builds
// a tile again, contact tiles, and the slot that holds a member or a contact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Shell/IManagerFactory.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Kelvora.App/UI/ScreenHeaderScript.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Web/SceneSnapshot.h"
#include "tests/Kelvora.App/UI/WidgetTest.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ConnectionStatus;
using Data::ResultWithConnection;
using UI::CloneTemplate;
using UI::KVText;
using UI::PersonIcons::ContactIconScript;
using UI::PersonIcons::LargeMemberIconScript;
using UI::PersonIcons::MemberIconScript;
using UI::PersonIcons::SelectedForConnectionIconScript;
using ::testing::ElementsAre;

// The screens a click opened, with their arguments, as the loaded screen's handler got them.
struct Opened {
  ScreenName screen;
  Data::Args args;
};

// Put on the canvas of each registered test scene. The loaded screen hands its arguments to this
// component, which notes them together with the screen's name and finishes immediately.
class ScreenRecorder final : public Platform::Component, public IScreenLoadedHandler {
 public:
  ScreenRecorder(ScreenName screen, std::shared_ptr<std::vector<Opened>> opened)
      : screen_(screen), opened_(std::move(opened)) {}
  Platform::Task<> OnScreenLoaded(const Data::Args& data) override {
    opened_->push_back({screen_, data});
    return Platform::Task<>::CompletedTask();
  }

 private:
  ScreenName screen_;
  // Shared with the fixture, so the record outlives the scene that wrote it.
  std::shared_ptr<std::vector<Opened>> opened_;
};

// An application manager that can load scenes: the popup and e-mail slots keep the fixture's.
struct SlotFactory final : IManagerFactory {
  SlotFactory(std::shared_ptr<IPopupManager> popupManager, std::shared_ptr<IEmailManager> emailManager)
      : popups(std::move(popupManager)), emails(std::move(emailManager)) {}
  std::shared_ptr<IPopupManager> CreatePopupManager() override { return popups; }
  std::shared_ptr<IEmailManager> CreateEmailManager() override { return emails; }
  // The remaining managers need no creation here: the fixture installs its fakes directly, and the
  // finished tasks merely satisfy the interface.
  Platform::Task<> CreateDatabaseManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreateMemberManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject>) override {
    return Platform::Task<>::CompletedTask();
  }
  Platform::Task<> CreateSphereManager() override { return Platform::Task<>::CompletedTask(); }
  Platform::Task<> CreateProjectManager() override { return Platform::Task<>::CompletedTask(); }
  std::shared_ptr<IPopupManager> popups;
  std::shared_ptr<IEmailManager> emails;
};

class PersonIcons : public WidgetTest {
 protected:
  PersonIcons() {
    // Clears what the base fixture installed before the screen-loading manager goes in. The fakes
    // are then set again one by one, since the reset drops them.
    AppManager::Reset();
    AppManager::SetScreens(std::make_shared<AppManager>(factory));
    AppManager::SetDatabase(database);
    AppManager::SetMembers(members);
    AppManager::SetPhotos(photos);
    AppManager::SetSpheres(spheres);
    AppManager::SetProjects(projects);
    database->client = client;
    // The viewer is member role 900. The click routes compare a request's requester with this id
    // to tell sent from received.
    me = DbMemberRoleMaster::Create(*client, 900, DbStatusMasterKeys::Active);
    members->current = me;
    // Registers a minimal scene for each screen a tested click can open, so loading it really runs
    // and ends in a recorder instead of the full screen.
    for (const auto screen : {ScreenName::MyProfile, ScreenName::MemberProfile, ScreenName::LCTwoProfile,
                              ScreenName::LCManageConnection, ScreenName::LCViewPendConn, ScreenName::LCSomeoneProfile})
      Platform::SceneManager::Register(Platform::ToString(screen), [this, screen](Platform::Scene&) {
        // Each scene gets a canvas with a header and the recorder, which receives the screen's
        // arguments once it has loaded.
        const auto canvas = Platform::GameObject::Create("Canvas");
        (void)UI::BuildScreenHeader(canvas, "Title");
        canvas->AddComponent<ScreenRecorder>(screen, opened);
      });
  }

  // A search record of member role id with the viewer's state towards it.
  static std::shared_ptr<ResultWithConnection> Result(std::int64_t id, ConnectionStatus status,
                                                      nlohmann::json more = nlohmann::json::object()) {
    nlohmann::json record = {{"memberRoleID", id}, {"firstName", "Ana"},      {"lastName", "Berg"},
                             {"roleName", "Chair"}, {"email", "ana@example.org"}, {"memberPhotoID", nullptr}};
    // Entries in the extra object override the defaults or add to them, so a case states only what
    // differs, such as a tagline or an organisation name.
    record.update(more);
    auto connection = std::make_shared<Data::ConnectionStatusData>();
    connection->Status = status;
    return std::make_shared<ResultWithConnection>(id, Client::DbRowColumns(record), connection);
  }
  // A copy of a template tile under a fresh parent, made as screens make their tiles.
  template <typename TTile>
  std::shared_ptr<TTile> Tile(const std::shared_ptr<TTile>& templateTile) {
    return CloneTemplate(templateTile, List());
  }
  std::shared_ptr<Platform::GameObject> List() {
    // Reuses one parent for the tiles of a test, and makes a new one if the old object has been
    // destroyed in the meantime, so a tile never gets a dead parent.
    if (!list || !list->Exists()) {
      list = Platform::GameObject::Create("List");
      list->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 200});
    }
    return list;
  }
  std::shared_ptr<MemberIconScript> MemberTemplate(UI::PersonIcons::PersonIconOptions options = {}) {
    auto tile = UI::PersonIcons::BuildMemberIcon(Templates(), options);
    return tile;
  }
  std::shared_ptr<Platform::GameObject> Templates() {
    if (!templates || !templates->Exists()) {
      templates = Platform::GameObject::Create("Templates");
      templates->AddComponent<Platform::RectTransform>();
      // The templates sit under an inactive parent, so they are there to be copied but are not
      // shown themselves.
      templates->SetActive(false);
    }
    return templates;
  }
  static bool Shown(const std::shared_ptr<Platform::GameObject>& badge) { return badge->ActiveSelf(); }
  static float Alpha(const MemberIconScript& tile) { return tile.GetComponent<Platform::CanvasGroup>()->Alpha(); }
  // Fails the test if the button refuses the click, as a dimmed tile's button would. The fatal
  // check ends only this helper, not the calling test.
  static void Click(const std::shared_ptr<Platform::Component>& tile) {
    ASSERT_TRUE(tile->GetComponent<Platform::Button>()->Click());
  }
  // Runs the frames until a click's screen has loaded, and answers what it got.
  Opened Loaded() {
    // A recorded failure also ends the wait, so a broken route shows up as its error message
    // instead of frames running on for nothing.
    driver.RunUntil([&] { return !opened->empty() || !Failures().empty(); });
    EXPECT_THAT(Failures(), ::testing::IsEmpty());
    EXPECT_EQ(opened->size(), 1U);
    // Takes a copy and empties the record, so the next click in the same test starts from zero and
    // the count of one holds again.
    auto last = opened->back();
    opened->clear();
    return last;
  }

  // The factory is built from the base fixture's popup and e-mail managers, which exist before
  // this class's members. The client below takes the transport, so the transport has to be
  // declared ahead of it.
  SlotFactory factory{popupManager, emails};
  std::shared_ptr<Client::Testing::FakeTransport> transport = std::make_shared<Client::Testing::FakeTransport>();
  std::shared_ptr<Client::KelvoraClient> client = std::make_shared<Client::KelvoraClient>(transport);
  std::shared_ptr<DbMemberRoleMaster> me;
  std::shared_ptr<std::vector<Opened>> opened = std::make_shared<std::vector<Opened>>();
  std::shared_ptr<Platform::GameObject> list;
  std::shared_ptr<Platform::GameObject> templates;
};

TEST_F(PersonIcons, BadgesNameAndDimmingFollowTheShownResult) {
  const auto templateTile = MemberTemplate();
  struct Case {
    ConnectionStatus status;
    bool pending, connected, favorite;
  };
  // A favorite is also a connection, so Favorite lights two badges while each other state lights
  // one at most.
  for (const auto& c : {Case{ConnectionStatus::None, false, false, false},
                        Case{ConnectionStatus::Pending, true, false, false},
                        Case{ConnectionStatus::Connected, false, true, false},
                        Case{ConnectionStatus::Favorite, false, true, true}}) {
    SCOPED_TRACE(Platform::ToString(c.status));
    const auto tile = Tile(templateTile);
    tile->Initialize(templateTile, Result(4201, c.status));
    EXPECT_EQ(Shown(tile->pendingConnectionIcon), c.pending);
    EXPECT_EQ(Shown(tile->connectionIcon), c.connected);
    EXPECT_EQ(Shown(tile->favoriteIcon), c.favorite);
  }

  // Shown: the id, the address, two lines of member-typed text, full alpha; without a photo the
  // default sprite stays.
  const auto tile = Tile(templateTile);
  // Taken from the template, since the copy should keep exactly this sprite when the member has no
  // photo.
  const auto defaultSprite = templateTile->profileImage->GetSprite();
  tile->Initialize(templateTile, Result(4201, ConnectionStatus::Favorite, {{"firstName", "<b>Ana</b>"}}));
  EXPECT_EQ(tile->ID(), 4201);
  EXPECT_EQ(tile->Item(), 4201);
  EXPECT_EQ(tile->Email(), "ana@example.org");
  // Name and role are wrapped separately, so markup typed by a member appears as plain characters
  // and cannot style the tile. The line break between them stays outside the wrapping.
  EXPECT_EQ(tile->nameText->GetText(), KVText::Literal("<b>Ana</b> Berg") + "\n" + KVText::Literal("Chair"));
  EXPECT_TRUE(tile->Interactable());
  EXPECT_EQ(Alpha(*tile), 1);
  EXPECT_EQ(tile->TemplateTile(), templateTile);
  // Gives a photo load a few frames in which it could replace the sprite before the check.
  driver.Step(3);
  EXPECT_EQ(tile->profileImage->GetSprite(), defaultSprite);

  // Cleared: nobody, no address, no badge, dimmed; no toggle, so never selected.
  tile->ClearMember();
  // A cleared tile answers the None id instead of keeping 4201, so callers can tell an empty tile
  // by its id too.
  EXPECT_EQ(tile->ID(), DbMemberRoleMaster::None);
  EXPECT_EQ(tile->Email(), std::nullopt);
  EXPECT_FALSE(tile->HasMember());
  EXPECT_EQ(tile->nameText->GetText(), "");
  EXPECT_FALSE(Shown(tile->connectionIcon) || Shown(tile->favoriteIcon) || Shown(tile->pendingConnectionIcon));
  EXPECT_FALSE(tile->Interactable());
  EXPECT_FLOAT_EQ(Alpha(*tile), 0.5f);
  // This template was built without a toggle: selecting is quietly ignored, whereas registering
  // for toggles throws, because the callback could never run.
  tile->SetSelected(true);
  EXPECT_FALSE(tile->Selected());
  EXPECT_THROW((void)tile->RegisterOnToggled([](bool) {}), Platform::InvalidOperationException);

  // A template without badge objects shows its results all the same.
  const auto plain = MemberTemplate({.badges = false});
  const auto bare = Tile(plain);
  bare->Initialize(plain, Result(4202, ConnectionStatus::Favorite));
  // Initialize must not depend on the badge objects: a Favorite result, which would light two of
  // them, is still stored without a failure.
  EXPECT_TRUE(bare->HasMember());
  EXPECT_TRUE(Failures().empty());
}

TEST_F(PersonIcons, TheDrawnTilesShowBothFavoriteBadgesAndACleardTileDimmed) {
  const auto templateTile = MemberTemplate();
  auto screen = Platform::GameObject::Create("Screen");
  screen->AddComponent<Platform::RectTransform>()->SetSizeDelta({480, 400});
  screen->AddComponent<Platform::Canvas>();
  const auto favorite = CloneTemplate(templateTile, screen);
  favorite->Initialize(templateTile, Result(4201, ConnectionStatus::Favorite));
  const auto cleared = CloneTemplate(templateTile, screen);
  // Initialize without a result leaves the tile empty, which gives the dimmed state to compare
  // with.
  cleared->Initialize(templateTile);
  // The snapshot reads what has been laid out, so a frame runs first.
  driver.Step();

  Platform::SceneSnapshot snapshot;
  const auto drawn = snapshot.Take();
  std::vector<std::string> favoriteBadges;
  // An alpha of -1 cannot occur, so the check below also fails if the cleared tile's image is not
  // drawn at all.
  float clearedAlpha = -1;
  for (const auto& [id, element] : drawn.items()) {
    const auto component = snapshot.Find(id);
    if (!component) continue;
    const auto owner = component->Owner();
    // Only drawn elements turn up in the snapshot, so a badge that is switched off, here the
    // pending one, must be missing from the list.
    if (owner->Parent() == favorite->Owner() && owner->Name().ends_with("Badge")) favoriteBadges.push_back(owner->Name());
    // The image's own alpha is not changed by the test. The 0.5 comes from the tile's group, which
    // shows that the dimming reaches its children.
    if (owner == cleared->profileImage->Owner()) clearedAlpha = element.at("a").get<float>();
  }
  EXPECT_THAT(favoriteBadges, ElementsAre("ConnectedBadge", "FavoriteBadge"));
  EXPECT_FLOAT_EQ(clearedAlpha, 0.5f);
}

TEST_F(PersonIcons, TheLargeTileQuotesTheTaglineOrShowsNothing) {
  const auto templateTile = UI::PersonIcons::BuildLargeMemberIcon(Templates());
  struct Case {
    nlohmann::json tagline;
    std::string shown;
  };
  // An empty tagline and a null one both give an empty text, without the dash and quotation marks.
  // A real tagline has only its own words wrapped as literal text; the quotes are added around
  // them.
  for (const auto& c : {Case{"Builds <i>bridges</i>", "- \"" + KVText::Literal("Builds <i>bridges</i>") + "\""},
                        Case{"", ""}, Case{nullptr, ""}}) {
    SCOPED_TRACE(c.tagline.dump());
    const auto tile = Tile(templateTile);
    tile->Initialize(templateTile, Result(4201, ConnectionStatus::None, {{"tagLine", c.tagline}}));
    EXPECT_EQ(tile->taglineText->GetText(), c.shown);
    tile->ClearMember();
    EXPECT_EQ(tile->taglineText->GetText(), "");
  }
}

TEST_F(PersonIcons, ClickRoutesOpenTheScreenThatFitsTheConnection) {
  const auto templateTile = MemberTemplate();
  // Builds a sent request from the given role: 900 makes it the viewer's own, 4201 makes it one
  // from the shown member.
  const auto request = [](std::int64_t requester) {
    auto row = Client::DbRow::Create<DbRequestedConnectionsMaster>(DbStatusMasterKeys::Sent);
    row->SetRequesterMRID(requester);
    return row;
  };
  struct Case {
    const char* name;
    ConnectionStatus status;
    bool org;
    std::shared_ptr<DbRequestedConnectionsMaster> requested;
    bool suggested;
    ScreenName screen;
    std::vector<bool> flags;  // LCViewPendConn's: received, requests
  };
  // For a pending state the two flags come from the rows. Requester 900 gives received false,
  // requester 4201 gives received true, both with requests true, and a suggestion gives received
  // true with requests false. The fourth case is also an organisation, so a pending request
  // outranks the organisation route.
  for (const auto& c : {
           Case{"an organisation with none", ConnectionStatus::None, true, nullptr, false, ScreenName::MemberProfile, {}},
           Case{"connected", ConnectionStatus::Connected, false, nullptr, false, ScreenName::MemberProfile, {}},
           Case{"sent by the viewer", ConnectionStatus::Pending, false, request(900), false,
                ScreenName::LCViewPendConn, {false, true}},
           Case{"sent by the member", ConnectionStatus::Pending, true, request(4201), false,
                ScreenName::LCViewPendConn, {true, true}},
           Case{"a suggestion", ConnectionStatus::Pending, false, nullptr, true, ScreenName::LCViewPendConn,
                {true, false}},
       }) {
    SCOPED_TRACE(c.name);
    auto result = Result(4201, c.status, c.org ? nlohmann::json{{"orgName", "Acme"}} : nlohmann::json::object());
    // The rows must be in place before AddConnectionListener, which picks the route when it is
    // called and not when the tile is clicked.
    result->Connection()->Requested = c.requested;
    if (c.suggested)
      result->Connection()->Suggested = Client::DbRow::Create<DbSuggestedConnectionsMaster>(DbStatusMasterKeys::Sent);
    const auto tile = Tile(templateTile);
    tile->Initialize(templateTile, result);
    tile->AddConnectionListener();
    Click(tile);
    const auto got = Loaded();
    EXPECT_EQ(got.screen, c.screen);
    if (c.flags.empty()) {
      std::shared_ptr<ResultWithConnection> sent;
      ASSERT_EQ(got.args.Count(), 1);
      ASSERT_TRUE(got.args[0].TryGet(sent));
      // The same object is passed on, not a copy, so the opened screen works on the very result
      // the tile shows.
      EXPECT_EQ(sent, result);
    } else {
      bool received = false;
      bool requests = false;
      ASSERT_EQ(got.args.Count(), 2);
      ASSERT_TRUE(got.args[0].TryGet(received) && got.args[1].TryGet(requests));
      EXPECT_THAT((std::vector<bool>{received, requests}), ::testing::ElementsAreArray(c.flags));
    }
  }

  // A member without a connection: the request screen with an unsent request from the signed-in
  // role, naming the two spheres with the sphere route.
  for (const bool withSpheres : {false, true}) {
    // The plain route and the sphere route share their checks; only the sphere list of the request
    // differs.
    SCOPED_TRACE(withSpheres);
    const auto result = Result(4201, ConnectionStatus::None);
    const auto tile = Tile(templateTile);
    tile->Initialize(templateTile, result);
    if (withSpheres)
      tile->AddConnectionListener(7, 71);
    else
      tile->AddConnectionListener();
    Click(tile);
    const auto got = Loaded();
    EXPECT_EQ(got.screen, ScreenName::LCSomeoneProfile);
    std::shared_ptr<ResultWithConnection> sent;
    std::shared_ptr<DbRequestedConnectionsMaster> unsent;
    ASSERT_EQ(got.args.Count(), 2);
    ASSERT_TRUE(got.args[0].TryGet(sent) && got.args[1].TryGet(unsent));
    EXPECT_EQ(sent, result);
    // Opening the screen must not send anything yet: the request is a draft, inactive and raising
    // no events.
    EXPECT_EQ(unsent->Status(), DbStatusMasterKeys::Inactive);
    EXPECT_FALSE(unsent->FireEvents());  // not registered with the client
    EXPECT_EQ(unsent->RequesteeMRID(), 4201);
    EXPECT_EQ(unsent->RequesterMRID(), 900);
    if (withSpheres) {
      // The two arguments of the sphere route, 7 and 71, arrive in the order in which they were
      // given.
      EXPECT_THAT(unsent->SphereList()->Snapshot(), ElementsAre(7, 71));
    }
  }
  // The screens' own routes.
  struct Own {
    void (*action)(MemberIconScript::TilePtr);
    ScreenName screen;
  };
  // These routes are passed as click handlers and get the tile as their argument, so they can read
  // its member when the click comes.
  for (const auto& c : {Own{&MemberIconScript::LoadMyProfile, ScreenName::MyProfile},
                        Own{&MemberIconScript::LoadTwoProfile, ScreenName::LCTwoProfile},
                        Own{&MemberIconScript::LoadManage, ScreenName::LCManageConnection}}) {
    const auto tile = Tile(templateTile);
    tile->Initialize(templateTile, Result(4201, ConnectionStatus::Connected));
    tile->AddOnClick(c.action);
    Click(tile);
    EXPECT_EQ(Loaded().screen, c.screen);
  }
  EXPECT_TRUE(Failures().empty());
}

TEST_F(PersonIcons, APendingRouteWithNothingPendingThrowsAndAddsNoRoute) {
  const auto templateTile = MemberTemplate();
  const auto tile = Tile(templateTile);
  // The state says pending, but neither a request nor a suggestion row is set, so there is no way
  // to choose the flags.
  tile->Initialize(templateTile, Result(4201, ConnectionStatus::Pending));
  try {
    // The failure comes while adding the listener, before any click. The empty handler list
    // afterwards shows that no half-made route stays behind.
    tile->AddConnectionListener();
    ADD_FAILURE() << "no failure";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(),
              "Tried to add a listener to OnClick to load a pending connection screen when Connection has no "
              "pending connection. Connection status: Pending");
  }
  EXPECT_TRUE(tile->OnClickHandlers().empty());

  // Nobody signed in: the request route's failure reaches the sink.
  members->current = nullptr;
  const auto lone = Tile(templateTile);
  lone->Initialize(templateTile, Result(4202, ConnectionStatus::None));
  // Adding this route succeeds even with nobody signed in. The signed-in member is needed only on
  // the click, so the failure surfaces there, asynchronously.
  lone->AddConnectionListener();
  Click(lone);
  driver.RunUntil([&] { return !Failures().empty(); });
  EXPECT_THAT(Failures()[0], ::testing::HasSubstr("Attempted to access signed-in member when no member is signed in."));
}

TEST_F(PersonIcons, ARebuiltSnapshotKeepsTheSelectionAndTheClickHandlers) {
  const auto templateTile = MemberTemplate({.toggle = true});
  const auto result = Result(4201, ConnectionStatus::Connected);
  const auto tile = Tile(templateTile);
  tile->Initialize(templateTile, result);
  std::vector<std::shared_ptr<MemberIconScript>> clicked;
  tile->AddOnClick([&clicked](MemberIconScript::TilePtr icon) { clicked.push_back(icon); });
  std::vector<bool> toggled;
  const auto token = tile->RegisterOnToggled([&toggled](bool on) { toggled.push_back(on); });
  tile->SetSelected(true);
  // Selecting from code does notify the toggle listeners, once for the one change.
  EXPECT_THAT(toggled, ElementsAre(true));

  // The snapshot has to be taken while the tile still exists; it carries the result, the template,
  // the selection and the handlers over to the new tile.
  const auto data = tile->GetData();
  EXPECT_EQ(data->ID(), 4201);
  EXPECT_TRUE(data->Selected());
  Platform::Destroy(tile->Owner());
  // Lets the destruction take effect before rebuilding, so the new tile cannot lean on the old
  // one.
  driver.Step();
  const auto rebuilt = std::dynamic_pointer_cast<MemberIconScript>(data->CreateIcon(List()->GetComponent<Platform::Transform>()));
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(rebuilt->Selected());
  EXPECT_EQ(rebuilt->Result, result);
  EXPECT_EQ(rebuilt->TemplateTile(), templateTile);
  Click(rebuilt);
  // The old handler runs with the new tile as its argument, so handlers should use the tile they
  // are given rather than one they captured.
  EXPECT_THAT(clicked, ElementsAre(rebuilt));
}

TEST_F(PersonIcons, AContactTileShowsItsContactAndKeepsTheSpriteWithoutAPhoto) {
  const auto templateTile = UI::PersonIcons::BuildContactIcon(Templates());
  const auto shown = templateTile->profileImage->GetSprite();
  auto contact = std::make_shared<Data::DeviceContact>();
  contact->FirstName = "<b>Bo</b>";
  contact->LastName = "Lind";
  const auto tile = Tile(templateTile);
  tile->Initialize(templateTile);
  // A null contact is accepted and leaves the tile empty, with the None id as for a cleared member
  // tile.
  tile->SetContact(nullptr);
  EXPECT_FALSE(tile->HasContact());
  EXPECT_EQ(tile->ID(), DbMemberRoleMaster::None);

  tile->SetContact(contact);
  // A contact has no member role, so the tile answers the contact's temporary id in its place.
  EXPECT_EQ(tile->ID(), contact->TempMemberRoleID());
  EXPECT_EQ(tile->Item(), contact);
  EXPECT_EQ(tile->Email(), std::nullopt);
  EXPECT_EQ(tile->nameText->GetText(), KVText::Literal("<b>Bo</b> Lind"));
  // The contact has no photo yet, so the template's sprite must remain.
  EXPECT_EQ(tile->profileImage->GetSprite(), shown);
  EXPECT_TRUE(tile->Interactable());

  contact->Emails = {"bo@example.org", "lind@example.org"};
  contact->Photo = std::make_shared<Platform::Texture>(3, 3);
  // Setting the same contact again rereads it, which brings in the new addresses and the photo.
  // With several addresses the first one is the tile's address.
  tile->SetContact(contact);
  EXPECT_EQ(tile->Email(), "bo@example.org");
  EXPECT_EQ(tile->profileImage->GetSprite()->GetTexture(), contact->Photo);

  // Rebuilt from its snapshot; the contact's details on a click.
  const auto rebuilt = std::dynamic_pointer_cast<ContactIconScript>(
      tile->GetData()->CreateIcon(List()->GetComponent<Platform::Transform>()));
  ASSERT_TRUE(rebuilt);
  // The snapshot of a contact tile keeps the contact object itself, so the rebuilt tile shows the
  // same instance.
  EXPECT_EQ(rebuilt->contact, contact);
  rebuilt->AddOnClick(&ContactIconScript::ShowContactInfo);
  Click(rebuilt);
  // The popup opens during the click itself, so it can be looked up without running a frame.
  const auto popup = Platform::SceneManager::FindComponent<UI::Popups::MessagePopupScript>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->Title(), "Contact: <b>Bo</b> Lind");
  EXPECT_EQ(popup->Message(), contact->ToString());
}

TEST_F(PersonIcons, TheSlotHoldsAContactOrAMemberAndAFailedSearchChangesNothing) {
  const auto slot = UI::PersonIcons::BuildSelectedForConnectionIcon(List());
  slot->Initialize();
  int changed = 0;
  const auto token = slot->OnChanged().Subscribe([&changed](const auto&) { ++changed; });
  // Runs frames until the task ends, then reads its result, which rethrows a failure so that it
  // cannot pass unnoticed.
  const auto wait = [&](Platform::Task<> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    task.Result();
  };
  EXPECT_FALSE(slot->Filled());
  EXPECT_FALSE(slot->HasContactEmail("bo@example.org"));

  // Setting None on an already empty slot still counts as a change: listeners are told once and
  // the button is disabled.
  wait(slot->SetID(DbMemberRoleMaster::None));
  EXPECT_EQ(changed, 1);
  EXPECT_FALSE(slot->button->Interactable());

  auto contact = std::make_shared<Data::DeviceContact>("Bo", "Lind", "Bo@Example.org");
  const auto tempID = contact->TempMemberRoleID();
  // Only the number is handed over, so the slot has to tell a temporary contact id from a member
  // role id and find the contact by itself.
  wait(slot->SetID(tempID));
  EXPECT_EQ(changed, 2);
  EXPECT_TRUE(slot->Filled());
  EXPECT_FALSE(slot->HasMember());
  EXPECT_TRUE(slot->HasContactEmail("bo@example.org"));
  EXPECT_FALSE(slot->HasContactEmail("Bo@Example.org"));
  EXPECT_TRUE(slot->button->Interactable());

  // The card must be present before SetID, because the slot searches for the member by this id.
  members->cards[4201] = Client::DbRowColumns(nlohmann::json{{"memberRoleID", 4201}, {"firstName", "Ana"},
                                                             {"lastName", "Berg"}, {"roleName", "Chair"},
                                                             {"email", "ana@example.org"}, {"memberPhotoID", nullptr}});
  wait(slot->SetID(4201));
  EXPECT_EQ(changed, 3);
  EXPECT_TRUE(slot->HasMember());
  // The slot holds one person at a time, so filling in the member empties the contact side.
  EXPECT_FALSE(slot->contactScript->HasContact());
  EXPECT_EQ(slot->memberScript->ID(), 4201);
  // The card carries no connection data, so the result is given the state None instead of being
  // left without a connection.
  EXPECT_EQ(slot->memberScript->Result->Connection()->Status, ConnectionStatus::None);

  // A member the search does not find: the task fails, the member stays, nothing else moves.
  slot->button->SetInteractable(false);
  auto failing = slot->SetID(4300);
  // Waits by hand, since the helper above would rethrow the expected failure and end the test.
  driver.RunUntil([&] { return failing.IsCompleted(); });
  EXPECT_THROW(failing.Result(), Platform::InvalidOperationException);
  EXPECT_EQ(slot->memberScript->ID(), 4201);
  // The button was switched off beforehand although the slot is filled. Finding it still off shows
  // that the failed search did not refresh it.
  EXPECT_FALSE(slot->button->Interactable());
  EXPECT_EQ(changed, 3);

  slot->Clear();
  // Clearing reports exactly one change, even though the slot has both a member side and a contact
  // side.
  EXPECT_EQ(changed, 4);
  EXPECT_FALSE(slot->Filled());
}

}  // namespace
}  // namespace Kelvora::App::Testing
