// The photo tiles and the project card on the project world: tiles in display order whatever
// their owner, the viewer over the shown tiles, drags of project and need photos, children
// missing from the order column, and the card's texts, photo and taps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/PhotoItemScript.h"
#include "Kelvora.App/UI/LW/ProjectViewScript.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Kelvora.App/UI/Popups/PhotoViewPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbNeedPhotos.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Media/Texture.h"
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"
#include "tests/Integration/AppProjectWidgets/ProjectWorldTest.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Nothing reads the variable. It exists so that its initialiser calls Register before the tests
// run, which is also why it is marked maybe_unused.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

using Client::Tables::DbMemberPhotos;
using Client::Tables::DbNeedPhotos;
using Client::Tables::DbProjectPhotos;
using UI::LW::PhotoItemScript;
using UI::LW::ProjectViewScript;

// Fixture for tests that store rows through the writer, call Flush, sign a member in and then
// build tiles from the app client's own rows. The order matters: a change still queued in the
// writer when the tiles are built may not be seen by them. Tiles are checked by the storage path
// each image was requested with, compared with PathOf the expected photo.
class PhotoTiles : public ProjectWorldTest {
 protected:
  // With the default, the app's photo manager is the fake that records requests. A derived fixture
  // that passes false must not use Photos() or TilePaths(), because both dereference a cast to
  // FakePhotoManager.
  explicit PhotoTiles(bool fakePhotos = true) : ProjectWorldTest(fakePhotos) {}
  // New widgets are built beside the screen header, under its parent object. This needs a loaded
  // screen that has a header, as neither the lookup nor the parent is checked for null.
  static std::shared_ptr<Platform::GameObject> Canvas() {
    return Platform::SceneManager::FindComponent<UI::ScreenHeaderScript>()->Owner()->Parent();
  }
  FakePhotoManager& Photos() { return *std::dynamic_pointer_cast<FakePhotoManager>(AppManager::Photos()); }

  // A photo of the role, written by another client.
  std::shared_ptr<DbMemberPhotos> NewPhoto(const std::shared_ptr<Client::Tables::DbMemberRoleMaster>& role) {
    auto photo = Client::DbRow::Create<DbMemberPhotos>(S::Active);
    Client::ServiceTesting::Wait(role->MemberPhotosList()->Add(photo));
    return photo;
  }
  // Attaches the member photo to the project (appended to its order).
  std::shared_ptr<DbProjectPhotos> Attach(const Member& who, const std::shared_ptr<DbMemberPhotos>& photo) {
    // The child holds just the ids of a role and of that role's photo, not the picture. Whoever
    // shows the tiles has to look the member photo up, which is what the tests on lost photos rely
    // on.
    auto child = Client::DbRow::Create<DbProjectPhotos>(S::Active);
    child->SetMemberRoleID(who.role->MemberRoleID());
    child->SetMemberPhotoID(photo->RowID());
    Client::ServiceTesting::Wait(project->ProjectPhotosList()->Add(child));
    return child;
  }
  // Waits for the writer's queued changes, setters included, and expects an empty result. Being an
  // EXPECT, a failure here marks the test but lets it run on.
  void Flush() { EXPECT_TRUE(Client::ServiceTesting::Wait(writer.WaitUntilFinished()).empty()); }

  std::shared_ptr<PhotoItemScript> BuildTiles(std::shared_ptr<Client::IDbList> list) {
    auto tiles = UI::LW::BuildPhotoTiles(Canvas());
    Run(tiles->Initialize(std::move(list), nullptr, [] {}));
    // Running until idle lets the work that Initialize started finish, so the picture requests are
    // recorded before a test reads them.
    driver.RunUntilIdle();
    return tiles;
  }
  // The storage path each tile's picture was asked for, in the tiles' order.
  std::vector<std::string> TilePaths(const std::shared_ptr<PhotoItemScript>& tiles) {
    std::vector<std::string> paths;
    for (const auto& child : tiles->rowParent->Children()) {
      const auto tile = child->GetComponent<PhotoItemScript>();
      // The container can also hold the template object itself and children that are not photo
      // tiles. Neither counts as a tile.
      if (!tile || child == tiles->Owner()) continue;
      std::string path = "(none)";
      // Requests are matched to a tile by its image object, so two tiles of one photo are told
      // apart. Without a break the latest request for an image wins, and a tile that never asked
      // keeps "(none)".
      for (const auto& [asked, image] : Photos().requests)
        if (image == tile->photoImage) path = asked;
      paths.push_back(path);
    }
    return paths;
  }
  static std::string PathOf(const std::shared_ptr<DbMemberPhotos>& photo) {
    return Extensions::GetPath(*photo, Data::PhotoType::Jpg);
  }
  std::shared_ptr<Platform::ReorderableList> ListOf(const std::shared_ptr<PhotoItemScript>& tiles) {
    return tiles->Owner()->GetComponent<UI::LW::ReorderableProjectItemScript>()->reorderableList;
  }
  static std::vector<std::int64_t> Ids(const std::vector<std::shared_ptr<DbMemberPhotos>>& photos) {
    std::vector<std::int64_t> ids;
    for (const auto& photo : photos) ids.push_back(photo->RowID());
    return ids;
  }
  // Taps the tile at index (in the tiles' container) and answers the viewer it opened.
  std::shared_ptr<UI::Popups::PhotoViewPopupScript> Tap(const std::shared_ptr<PhotoItemScript>& tiles, std::size_t index) {
    // Copies share their name: this one gets its own, so that its path leads to it.
    const auto tile = tiles->rowParent->GetChild(index);
    tile->SetName("Tile" + std::to_string(index));
    driver.Click(tile->Path());
    driver.RunUntilIdle();
    auto viewers = Platform::SceneManager::FindComponents<UI::Popups::PhotoViewPopupScript>();
    // The last viewer found is taken as the one just opened. Null means that none exists, so
    // callers assert on the result before using it.
    return viewers.empty() ? nullptr : viewers.back();
  }
};

TEST_F(PhotoTiles, TilesFollowTheDisplayOrderAcrossOwnersAndTheViewerPagesThroughTheShownOnes) {
  const auto a = NewPhoto(owner.role), b = NewPhoto(member.role), c = NewPhoto(owner.role), d = NewPhoto(member.role);
  Attach(owner, a);
  Attach(member, b);
  const auto first = Attach(owner, c);
  const auto hidden = Attach(member, d);
  first->SetDisplayPosition(0);  // order: c, a, b, d
  // The child d gets the closed permission set, which the stranger signed in below cannot see
  // through. The row stays active and keeps its place in the order.
  hidden->SetPermissionsID(closed->RowID());
  Flush();
  SignInAs(stranger);

  const auto tiles = BuildTiles(AppProject()->ProjectPhotosList());
  EXPECT_THAT(TilePaths(tiles), ElementsAre(PathOf(c), PathOf(a), PathOf(b)));
  // The tile script's own list still has all four photos, while only three tiles are shown and the
  // viewer below gets three pages.
  EXPECT_THAT(Ids(*tiles->photos), ElementsAre(c->RowID(), a->RowID(), b->RowID(), d->RowID()));

  // The third tile opens the viewer on the third photo; the hidden one is not among the pages.
  const auto viewer = Tap(tiles, 2);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->CurrentIndex(), 2);
  EXPECT_THAT(Ids(viewer->Photos()), ElementsAre(c->RowID(), a->RowID(), b->RowID()));
  // One step back from page 2 is page 1, which is a in the order c, a, b.
  viewer->OnPreviousClicked();
  EXPECT_EQ(viewer->CurrentIndex(), 1);
  EXPECT_EQ(viewer->Photos()[1]->RowID(), a->RowID());
}

TEST_F(PhotoTiles, NoPhotosGiveNoTiles) {
  SignInAs(stranger);
  const auto tiles = BuildTiles(AppProject()->ProjectPhotosList());
  EXPECT_THAT(TilePaths(tiles), IsEmpty());
  // With an empty list the tiles' own object is switched off as well, so no empty strip stays on
  // the screen.
  EXPECT_FALSE(tiles->Owner()->ActiveSelf());
}

TEST_F(PhotoTiles, GapsDuplicatesAndChildrenMissingFromTheOrderStillShowTheirOwnPhotos) {
  const auto a = NewPhoto(owner.role), b = NewPhoto(owner.role), gone = NewPhoto(member.role);
  const auto missing = Attach(owner, a);  // dropped from the order column below
  Attach(owner, b);
  Attach(owner, b);  // a second child naming the same member photo
  const auto removed = Attach(member, gone);
  removed->SetStatus(S::Inactive);  // its number stays in the order: a gap
  Flush();
  auto order = project->ProjectPhotosOrderList()->Snapshot();
  // The order column lists child numbers, not row ids. Numbered 0 to 3 as attached, it becomes 1,
  // 2, 3: the two children of b, then the inactive one, which gives no tile. The active child 0 is
  // no longer listed and is shown last, giving b, b, a.
  std::erase(order, missing->Num());
  project->ProjectPhotosOrderList()->SetItems(order);
  Flush();
  SignInAs(stranger);

  const auto tiles = BuildTiles(AppProject()->ProjectPhotosList());
  EXPECT_THAT(TilePaths(tiles), ElementsAre(PathOf(b), PathOf(b), PathOf(a)));
  // Each tile opens on itself, the second of the twins too.
  const auto viewer = Tap(tiles, 1);
  ASSERT_NE(viewer, nullptr);
  // Both twins carry the same photo id, so a search by id would stop at page 0. Page 1 shows that
  // the viewer opens by the tile's place.
  EXPECT_EQ(viewer->CurrentIndex(), 1);
  EXPECT_THAT(Ids(viewer->Photos()), ElementsAre(b->RowID(), b->RowID(), a->RowID()));
}

TEST_F(PhotoTiles, AMemberPhotoItsOwnerNoLongerHasIsLeftOutWithAWarning) {
  const auto a = NewPhoto(owner.role), b = NewPhoto(owner.role);
  Attach(owner, a);
  Attach(owner, b);
  Flush();
  // Only the member photo is deactivated. The project's child row stays active and still names it,
  // so the build meets an id it cannot resolve and has to go on with a.
  b->SetStatus(S::Inactive);
  Flush();
  SignInAs(stranger);
  LogRecorder log;
  const auto tiles = BuildTiles(AppProject()->ProjectPhotosList());
  EXPECT_THAT(TilePaths(tiles), ElementsAre(PathOf(a)));
  EXPECT_THAT(log.Warnings(), Contains(HasSubstr(std::to_string(b->RowID()))));
}

TEST_F(PhotoTiles, DraggingAProjectPhotoStoresTheOrderAndTheViewerFollowsIt) {
  const auto a = NewPhoto(owner.role), b = NewPhoto(member.role), c = NewPhoto(owner.role);
  Attach(owner, a);
  Attach(member, b);
  const auto moved = Attach(owner, c);
  Flush();
  SignInAs(owner);
  const auto appProject = AppProject();
  const auto tiles = BuildTiles(appProject->ProjectPhotosList());
  const auto list = ListOf(tiles);
  ASSERT_TRUE(list->IsDraggable());

  // Moves the tile at index 2 to index 0, turning the child numbers 0, 1, 2 into 2, 0, 1.
  driver.Drop(list->Path(), 2, 0);
  driver.RunUntilIdle();
  // The drop is stored by the app's client, so its queue is the one to wait for; Flush waits only
  // for the writer's. The row is then read through the writer to check what the service holds.
  Run(database->Client()->WaitUntilFinished());
  const auto read = Client::ServiceTesting::Wait(writer.GetRow<DbProjectMaster>(project->RowID(), false));
  EXPECT_THAT(read->ProjectPhotosOrderList()->Snapshot(), ElementsAre(moved->Num(), 0, 1));

  // The moved tile opens its own photo, and the viewer pages in the tiles' new order.
  const auto viewer = Tap(tiles, 0);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->CurrentIndex(), 0);
  EXPECT_THAT(Ids(viewer->Photos()), ElementsAre(c->RowID(), a->RowID(), b->RowID()));

  // The next build shows the stored order.
  Photos().requests.clear();
  const auto again = BuildTiles(AppProject()->ProjectPhotosList());
  EXPECT_THAT(TilePaths(again), ElementsAre(PathOf(c), PathOf(a), PathOf(b)));
}

TEST_F(PhotoTiles, NeedPhotosCannotBeDraggedAndSendNothing) {
  auto need = Client::Tables::DbNeedMaster::Create(writer, S::Active);
  // The need belongs to the member who signs in below, so the refused drag is not a matter of
  // somebody else's need.
  need->SetMemberRoleID(owner.role->MemberRoleID());
  Client::PermissionUtils::SetPermissions(*need, *editable);
  Client::ServiceTesting::Wait(writer.Insert(need));
  for (const auto& photo : {NewPhoto(owner.role), NewPhoto(owner.role)}) {
    auto child = Client::DbRow::Create<DbNeedPhotos>(S::Active);
    child->SetMemberRoleID(owner.role->MemberRoleID());
    child->SetMemberPhotoID(photo->RowID());
    Client::ServiceTesting::Wait(need->NeedPhotosList()->Add(child));
  }
  Flush();
  SignInAs(owner);
  const auto appNeed = Run(database->Client()->GetRow<Client::Tables::DbNeedMaster>(need->RowID(), false));
  const auto tiles = BuildTiles(appNeed->NeedPhotosList());
  ASSERT_EQ(TilePaths(tiles).size(), 2U);
  const auto list = ListOf(tiles);
  EXPECT_FALSE(list->IsDraggable());
  // Besides the list refusing drags, every row's handle must be hidden, so that nothing invites
  // the user to try.
  for (const auto& row : tiles->Rows()) EXPECT_FALSE(row->GetGameObject()->FindChild("dragHandle")->ActiveSelf());

  // The count is taken after the build, whose own reads would otherwise be included. The drop is
  // then forced although the list is not draggable, and must neither move a tile nor send a
  // request.
  const auto requests = transport->Requests().size();
  const auto firstTile = tiles->rowParent->GetChild(0);
  driver.Drop(list->Path(), 1, 0);
  driver.RunUntilIdle();
  EXPECT_EQ(tiles->rowParent->GetChild(0), firstTile);
  EXPECT_EQ(transport->Requests().size(), requests);
}

// The real photo manager over the fake store, seeded with small JPEGs under the photos' paths.
class StoredPhotoTiles : public PhotoTiles {
 protected:
  StoredPhotoTiles() : PhotoTiles(/*fakePhotos=*/false) {}
  void Seed(const std::shared_ptr<DbMemberPhotos>& photo) {
    Platform::Texture texture(8, 8);
    // The 64 colours fill the 8 by 8 texture exactly. The width of 8 is what the test later
    // recognises the stored picture by.
    texture.SetPixels32(std::vector<Platform::Color32>(64, Platform::Color32{40, 90, 160, 255}));
    const auto bytes = texture.EncodeToJPG();
    // Stored under the same bucket and path that the photo manager asks for; any other key would
    // look like a missing picture.
    photoStore->Put(Settings::S3PhotoBucket(), PathOf(photo), std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(StoredPhotoTiles, ATileWhoseDownloadFailsKeepsItsImageAndTheOthersShowTheirPictures) {
  const auto a = NewPhoto(owner.role), b = NewPhoto(member.role);
  Attach(owner, a);
  Attach(member, b);
  Flush();
  Seed(a);  // b's picture is missing from the store: its download fails
  SignInAs(stranger);
  LogRecorder log;

  const auto tiles = BuildTiles(AppProject()->ProjectPhotosList());
  std::vector<std::shared_ptr<PhotoItemScript>> shown;
  // The tiles are collected here by hand because TilePaths needs the fake manager, which this
  // fixture does not have.
  for (const auto& child : tiles->rowParent->Children())
    if (const auto tile = child->GetComponent<PhotoItemScript>(); tile && child != tiles->Owner()) shown.push_back(tile);
  ASSERT_EQ(shown.size(), 2U) << "a failing download does not take its tile away";
  const auto failed = [&] {
    for (const auto& line : log.Warnings())
      if (line.find(PathOf(b)) != std::string::npos) return true;
    return false;
  };
  // The two downloads can end in either order, so the wait is for both results: a's sprite and b's
  // warning. If the frames run out, the checks below say which one is missing.
  driver.RunUntil([&] { return shown[0]->photoImage->GetSprite() != nullptr && failed(); }, kManyFrames);
  const auto& picture = shown[0]->photoImage->GetSprite();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetTexture()->Width(), 8) << "the stored JPEG";
  EXPECT_EQ(shown[1]->photoImage->GetSprite(), nullptr) << "the failed tile keeps the image it had";
  EXPECT_TRUE(failed()) << "the failed download is named in a warning";
  // Checked before the tap, which opens a viewer itself: the failed download alone must not bring
  // one up.
  EXPECT_EQ(Platform::SceneManager::FindComponent<UI::Popups::PhotoViewPopupScript>(), nullptr);

  // A tap on it still opens the viewer on its own photo.
  const auto viewer = Tap(tiles, 1);
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->CurrentIndex(), 1);
}

class ProjectCard : public PhotoTiles {
 protected:
  // The owner's card in the member search needs its profile photo.
  ProjectCard() {
    owner.role->SetMemberPhotoID(NewPhoto(owner.role)->RowID());
    Flush();
  }
  // The status is passed separately from the project row and decides how the card reads, so one
  // project can be shown as invited or active without changing it.
  std::shared_ptr<ProjectViewScript> Card(S status, const std::shared_ptr<DbProjectMaster>& shown) {
    auto card = UI::LW::BuildProjectCard(Canvas());
    Run(card->Initialize(shown, status));
    driver.RunUntilIdle();
    return card;
  }
  // Another project of the owner with no photos and no action items.
  std::shared_ptr<DbProjectMaster> BareProject() {
    auto bare = DbProjectMaster::Create(writer, S::Active);
    bare->SetMemberRoleID(owner.role->MemberRoleID());
    bare->SetName("Bare");
    Client::PermissionUtils::SetPermissions(*bare, *open);
    Client::ServiceTesting::Wait(writer.Insert(bare));
    Flush();
    return bare;
  }
  // Turns a writer's row into the app client's row of the same id. Call it after signing in, since
  // the card has to work on what that member can read.
  std::shared_ptr<DbProjectMaster> AppRow(const std::shared_ptr<DbProjectMaster>& row) {
    return Run(database->Client()->GetRow<DbProjectMaster>(row->RowID(), false));
  }
  std::string OwnerName() { return Extensions::GetFullName(Run(members->SearchMember(owner.role->MemberRoleID()))); }
};

TEST_F(ProjectCard, AnInvitationShowsThreeLinesAndAnyOtherStatusTwo) {
  const auto bare = BareProject();
  SignInAs(member);
  const auto created = "Created by " + OwnerName() + "\n";
  // Invited adds the "Invited to join" line, whereas Active and Pending go straight from the
  // creator to the count. A project without action items still shows its count, as 0/0.
  struct Case {
    S status;
    std::shared_ptr<DbProjectMaster> shown;
    std::string name, body;
  };
  // The world's project has six action items, none done; the bare one none at all.
  for (const auto& c :
       {Case{S::Invited, AppProject(), "Harbour", created + "Invited to join\n0/6 Action Items Completed\n"},
        Case{S::Active, AppProject(), "Harbour", created + "0/6 Action Items Completed\n"},
        Case{S::Pending, AppRow(bare), "Bare", created + "0/0 Action Items Completed\n"},
        Case{S::Invited, AppRow(bare), "Bare", created + "Invited to join\n0/0 Action Items Completed\n"}}) {
    SCOPED_TRACE(Platform::ToString(c.status) + " " + c.name);
    const auto card = Card(c.status, c.shown);
    EXPECT_EQ(card->nameText->GetText(), c.name);
    EXPECT_EQ(card->bodyText->GetText(), c.body);
  }
}

TEST_F(ProjectCard, TheFrameHidesWithoutPhotosElseShowsThePhotoAtPositionZero) {
  const auto bare = BareProject();
  const auto a = NewPhoto(owner.role), b = NewPhoto(member.role);
  Attach(owner, a);
  // b is attached second and then moved to the front, so a card that took the first attached photo
  // would ask for a and fail.
  Attach(member, b)->SetDisplayPosition(0);
  Flush();
  SignInAs(member);
  const auto none = Card(S::Active, AppRow(bare));
  EXPECT_FALSE(none->projectImage->Owner()->Parent()->ActiveSelf());
  // Checked before the second card is built, so the single request counted below belongs to that
  // card alone, although its project has two photos.
  EXPECT_THAT(Photos().requests, IsEmpty());

  const auto card = Card(S::Active, AppProject());
  driver.RunUntil([&] { return !Photos().requests.empty(); }, kManyFrames);
  EXPECT_TRUE(card->projectImage->Owner()->Parent()->ActiveSelf());
  ASSERT_EQ(Photos().requests.size(), 1U);
  EXPECT_EQ(Photos().requests[0].first, PathOf(b));
  EXPECT_EQ(Photos().requests[0].second, card->projectImage);
}

TEST_F(ProjectCard, AFailingPhotoLoadLeavesTheImageAndLogsAWarning) {
  auto child = Client::DbRow::Create<DbProjectPhotos>(S::Active);
  child->SetMemberRoleID(owner.role->MemberRoleID());
  // The child row itself is valid and active, so the project counts as having a photo. Only the
  // lookup of the member photo fails, which is why no picture is requested and the frame stays
  // visible.
  child->SetMemberPhotoID(987654);  // no such member photo
  Client::ServiceTesting::Wait(project->ProjectPhotosList()->Add(child));
  Flush();
  SignInAs(member);
  LogRecorder log;
  const auto card = Card(S::Active, AppProject());
  driver.RunUntil([&] { return !log.Warnings().empty(); }, kManyFrames);
  EXPECT_THAT(log.Warnings(), Contains(HasSubstr("The project's photo could not be loaded")));
  EXPECT_THAT(Photos().requests, IsEmpty());
  EXPECT_TRUE(card->projectImage->Owner()->Parent()->ActiveSelf());
}

TEST_F(ProjectCard, TapsOpenTheProjectOrThePendingListOfTheInvitation) {
  SignInAs(member);
  driver.Click(Card(S::Active, AppProject())->Owner()->Path());
  driver.RunUntil([&] { return !LWOpened().empty(); }, kManyFrames);
  ASSERT_EQ(LWOpened().size(), 1U);
  EXPECT_EQ(LWOpened()[0].screen, ScreenName::LWProject);
  std::shared_ptr<DbProjectMaster> opened;
  ASSERT_TRUE(LWOpened()[0].args[0].TryGet(opened));
  // Rows are compared by id because the opened one is the app client's object and project is the
  // writer's.
  EXPECT_EQ(opened->RowID(), project->RowID());
  members->SignOut();
  driver.Step();

  // Invited: the incoming requests when one invites to this project, else the suggestions.
  const auto invitee = NewMember("invitee@example.org");
  for (const bool requested : {false, true}) {
    SCOPED_TRACE(requested);
    if (requested) {
      auto other = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(S::Active);
      // This request differs from the next one only in its feature id, so the invitee's list holds
      // one entry for another project beside the one that matches.
      other->SetRequesterMRID(owner.role->MemberRoleID());
      other->SetRequesteeMRID(invitee.role->MemberRoleID());
      other->SetFeatureMasterID(ProjectViewScript::ProjectFeatureID);
      other->SetFeatureID(project->RowID() + 1);  // another project
      auto request = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(S::Active);
      request->SetRequesterMRID(owner.role->MemberRoleID());
      request->SetRequesteeMRID(invitee.role->MemberRoleID());
      request->SetFeatureMasterID(ProjectViewScript::ProjectFeatureID);
      request->SetFeatureID(project->RowID());
      for (const auto& row : {other, request}) {
        // Each request takes two writes: the master row, then an entry in the invitee's incoming
        // list that refers to it by its key.
        Client::ServiceTesting::Wait(writer.Insert(row));
        Client::ServiceTesting::Wait(invitee.role->MemRequestedConnectionInList()->Add(
            Client::Tables::DbMemRequestedConnectionIn::Create(row->PKey(), S::Active)));
      }
      Flush();
    }
    SignInAs(invitee);
    const auto before = Opened().size();
    driver.Click(Card(S::Invited, AppProject())->Owner()->Path());
    // The list of opened screens keeps growing over both rounds. In the second round the pending
    // screen may already be there from the first, so the count must rise as well.
    driver.RunUntil([&] { return Opened().size() > before && Opened().back().screen == ScreenName::LCViewPendConn; },
                    kManyFrames);
    const auto& args = Opened().back().args;
    ASSERT_EQ(args.Count(), 2);
    // Both start as the opposite of the expected value, so an argument that was never filled in
    // cannot pass.
    bool incoming = false, isRequest = !requested;
    ASSERT_TRUE(args[0].TryGet(incoming));
    ASSERT_TRUE(args[1].TryGet(isRequest));
    EXPECT_TRUE(incoming);
    EXPECT_EQ(isRequest, requested);
    // Ends the session so that the next round signs the invitee in afresh, after the requests have
    // been written.
    members->SignOut();
    driver.Step();
  }
}

}  // namespace
}  // namespace Kelvora::App::Testing
