// The sphere manager against the test service: sphere rows written by another client, starts
// as a new client and manager over one data folder (the graph file between them), colours,
// parents and children, weights mirrored into the rows, and icons from the system images
// through the photo manager over a fake store.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Data/SphereGraph.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbSphereMaster;
using Category = Client::Tables::DbSphereCategories::Keys;
using Ids = std::vector<std::int64_t>;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class SphereManagerService : public ManagerServiceTest {
 protected:
  SphereManagerService() {
    FileUtils::SetBeforeRenameHook([this](const std::filesystem::path& target) {
      if (target.filename() == Settings::SphereFile()) ++graphWrites;
    });
  }

  // A sphere row written by the other client; its colour goes in by SQL (the row has no setter).
  std::int64_t Insert(const std::string& name, Category category = Category::Standard,
                      DbStatusMasterKeys status = DbStatusMasterKeys::Active,
                      std::optional<std::string> color = std::nullopt) {
    auto row = DbRow::Create<DbSphereMaster>(status);
    row->SetName(name);
    row->SetSphereCategory(static_cast<std::int32_t>(category));
    Wait(writer.Insert(row));
    if (color) Sql("UPDATE \"sm2\" SET \"color\" = '" + *color + "' WHERE \"rowid\" = " + std::to_string(row->RowID()));
    written[row->RowID()] = row;
    return row->RowID();
  }
  // Both sides of a link, as the other client's lists.
  void Link(std::int64_t parent, std::int64_t child, float weight = 1.F) {
    written.at(child)->ParentSphereList()->Add(parent);
    written.at(parent)->ChildSphereList()->Add(child);
    written.at(parent)->ChildSphereWeightList()->Add(weight);
  }
  void Settle() {
    EXPECT_TRUE(Wait(writer.WaitUntilFinished()).empty());
    if (database) {
      EXPECT_TRUE(Wait(database->Client()->WaitUntilFinished()).empty());
    }
  }
  // A start: empty slots, a new transport, client and database manager, the managers made
  // before the sphere manager, then the sphere manager's Create.
  std::shared_ptr<AppManager::SphereManager> Start() {
    Settle();
    AppManager::Reset();
    AppManager::SetScreens(screens);
    database = NewStart();
    AppManager::SetDatabase(database);
    BeforeSpheres();
    graphWrites = 0;
    spheres = Install(std::make_shared<AppManager::SphereManager>(database));
    Wait(spheres->UpdateCaches());
    return spheres;
  }
  // The rows as they stand become older than the previous start, which was an hour ago.
  void Restarting() {
    Settle();
    Age("sm2");
    SetPreviousStart();
  }
  // None here: the sphere manager attaches no icons.
  virtual void BeforeSpheres() {}
  static Ids IdsOf(const AppManager::SphereManager::SphereList& rows) {
    Ids ids;
    for (const auto& row : rows) ids.push_back(row->RowID());
    return ids;
  }
  // The ends of a node's edges in order, "P" for a parent edge and "C" for a child edge.
  static std::vector<std::string> EdgesOf(const Data::SphereNode& node) {
    std::vector<std::string> edges;
    for (const auto& edge : node.Edges()) edges.push_back((edge->ToParent() ? "P" : "C") + std::to_string(edge->End()));
    return edges;
  }
  static std::string P(std::int64_t id) { return "P" + std::to_string(id); }
  static std::string C(std::int64_t id) { return "C" + std::to_string(id); }

  std::shared_ptr<AppManager> screens = std::make_shared<AppManager>();
  std::shared_ptr<AppManager::DatabaseManager> database;
  std::shared_ptr<AppManager::SphereManager> spheres;  // this start's
  std::map<std::int64_t, std::shared_ptr<DbSphereMaster>> written;
  int graphWrites = 0;
};

TEST_F(SphereManagerService, FirstStartFetchesEveryRowBuildsTheGraphAndWritesTheFile) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto music = Insert("Music");
  const auto old = Insert("Old", Category::Primary, DbStatusMasterKeys::Inactive);
  const auto business = Insert("Business", Category::Primary);
  const auto orphan = Insert("Orphan");
  Link(arts, music, 0.5F);
  written.at(orphan)->ParentSphereList()->Add(987654);  // a sphere the service does not have

  const auto manager = Start();

  EXPECT_EQ(transport->Searches().size(), 1U);
  EXPECT_EQ(graphWrites, 1);
  EXPECT_TRUE(std::filesystem::exists(DataPath() / Settings::SphereFile()));
  EXPECT_EQ(manager->GetGraph()->Count(), 5U);
  EXPECT_EQ(manager->Item(old)->Status(), DbStatusMasterKeys::Inactive);
  EXPECT_THAT(EdgesOf(*manager->GetNode(music)), ElementsAre(P(arts)));
  EXPECT_THAT(EdgesOf(*manager->GetNode(arts)), ElementsAre(C(music)));
  EXPECT_EQ(manager->GetNode(arts)->Edges()[0]->Weight(), 0.5F);
  EXPECT_THAT(EdgesOf(*manager->GetNode(orphan)), IsEmpty());
  EXPECT_THROW((void)manager->Item(987654), Platform::KeyNotFoundException);
  EXPECT_THROW((void)manager->GetNode(987654), Platform::KeyNotFoundException);

  // The primary spheres, inactive ones too, by ascending id.
  EXPECT_THAT(IdsOf(manager->PrimarySpheres()), ElementsAre(arts, old, business));
  EXPECT_EQ(manager->IndexOf(business), 2);
  EXPECT_EQ(manager->IndexOf(music), -1);
  EXPECT_EQ(manager->ElementAt(0)->RowID(), arts);
  EXPECT_THROW((void)manager->ElementAt(3), Platform::ArgumentOutOfRangeException);
  Ids enumerated;
  for (const auto& primary : *manager) enumerated.push_back(primary->RowID());
  EXPECT_THAT(enumerated, ElementsAre(arts, old, business));
}

TEST_F(SphereManagerService, AStartWithTheFileAndNoChangeSearchesOnceAndKeepsTheFile) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto music = Insert("Music");
  Link(arts, music, 0.5F);
  (void)Start();
  Restarting();

  const auto manager = Start();

  EXPECT_EQ(transport->Searches().size(), 1U);  // the changed rows only
  EXPECT_EQ(graphWrites, 0);
  EXPECT_THAT(IdsOf(manager->PrimarySpheres()), ElementsAre(arts));
  EXPECT_THAT(EdgesOf(*manager->GetNode(arts)), ElementsAre(C(music)));
  for (const auto& node : *manager->GetGraph()) EXPECT_TRUE(node->Contents()->FireEvents()) << node->Position();

  // Each row is subscribed once: one change, one write, and the change reaches the service.
  manager->Item(music)->SetName("Music and Sound");
  EXPECT_EQ(graphWrites, 1);
  Settle();
  Client::KelvoraClient reader(BaseUrl());
  EXPECT_EQ(Wait(reader.GetRow<DbSphereMaster>(music))->Name(), "Music and Sound");
}

TEST_F(SphereManagerService, AnUnreadableFileCountsAsMissing) {
  const auto arts = Insert("Arts", Category::Primary);
  (void)Start();
  Restarting();
  std::ofstream(DataPath() / Settings::SphereFile()) << "{\"type\":\"SphereGraph\",\"value\":{\"nodes\":[{}]}}";

  const auto manager = Start();

  EXPECT_EQ(transport->Searches().size(), 1U);  // every row
  EXPECT_EQ(graphWrites, 1);
  EXPECT_EQ(manager->Item(arts)->Name(), "Arts");
}

// The start-up step run again after an outage reloads the manager it made.
TEST_F(SphereManagerService, ARetryAfterAnOutageReloadsTheSameManager) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto manager = Start();
  Restarting();
  transport->FailNext(503);
  EXPECT_ANY_THROW(Wait(manager->UpdateCaches()));

  Wait(manager->UpdateCaches());

  EXPECT_EQ(AppManager::Spheres(), manager);
  EXPECT_THAT(IdsOf(manager->PrimarySpheres()), ElementsAre(arts));
  EXPECT_TRUE(manager->Item(arts)->FireEvents());
}

// After start-up a change made off the main thread is saved there, once for a burst of changes.
TEST_F(SphereManagerService, ChangesOffTheMainThreadAreSavedOnItOnce) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto manager = Start();
  const auto row = manager->Item(arts);
  graphWrites = 0;

  std::thread([&] {
    row->SetName("Arts and Crafts");
    row->SetShortDesc("Making things");
  }).join();
  EXPECT_EQ(graphWrites, 0);
  driver.RunUntilIdle();
  EXPECT_EQ(graphWrites, 1);

  Settle();
  Restarting();
  EXPECT_EQ(Start()->Item(arts)->ShortDesc(), "Making things");
}

TEST_F(SphereManagerService, ARowChangedByAnotherClientReplacesItsCopyAndItsEdgesAreRebuilt) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto business = Insert("Business", Category::Primary);
  const auto music = Insert("Music");
  Link(arts, music);
  (void)Start();
  Restarting();
  written.at(music)->SetName("Music and Sound");
  written.at(music)->ParentSphereList()->Add(business);

  const auto manager = Start();

  EXPECT_EQ(graphWrites, 1);
  EXPECT_EQ(manager->Item(music)->Name(), "Music and Sound");
  EXPECT_THAT(EdgesOf(*manager->GetNode(music)), ElementsAre(P(arts), P(business)));
  EXPECT_THAT(EdgesOf(*manager->GetNode(arts)), ElementsAre(C(music)));
  EXPECT_THAT(IdsOf(manager->PrimarySpheres()), ElementsAre(arts, business));
  for (const auto& node : *manager->GetGraph()) EXPECT_TRUE(node->Contents()->FireEvents()) << node->Position();

  // The rewritten file holds the new copy: the next start without changes reads it back.
  Restarting();
  const auto again = Start();
  EXPECT_EQ(graphWrites, 0);
  EXPECT_EQ(again->Item(music)->Name(), "Music and Sound");
  EXPECT_THAT(EdgesOf(*again->GetNode(music)), ElementsAre(P(arts), P(business)));
}

TEST_F(SphereManagerService, ColourComesFromTheNearestColouredActiveAncestorAndIsCached) {
  const auto red = Insert("Red", Category::Primary, DbStatusMasterKeys::Active, "#ff0000");
  const auto blueInactive = Insert("Blue", Category::Primary, DbStatusMasterKeys::Inactive, "blue");
  const auto middle = Insert("Middle");
  const auto leaf = Insert("Leaf");
  const auto lone = Insert("Lone", Category::Standard, DbStatusMasterKeys::Active, "not a colour");
  const auto cycleA = Insert("Cycle A");
  const auto cycleB = Insert("Cycle B");
  // The middle's first parent is inactive: the walk takes the second.
  written.at(middle)->ParentSphereList()->Add(blueInactive);
  written.at(middle)->ParentSphereList()->Add(red);
  written.at(leaf)->ParentSphereList()->Add(middle);
  written.at(cycleA)->ParentSphereList()->Add(cycleB);
  written.at(cycleB)->ParentSphereList()->Add(cycleA);
  const auto manager = Start();

  const Platform::Color redColor{1, 0, 0, 1};
  EXPECT_EQ(manager->GetColor(leaf), redColor);
  for (const auto id : {leaf, middle, red}) EXPECT_EQ(manager->GetNode(id)->Color(), redColor) << id;
  EXPECT_EQ(manager->GetNode(blueInactive)->Color(), std::nullopt);

  EXPECT_EQ(manager->GetColor(lone), Platform::Color::White());
  EXPECT_EQ(manager->GetNode(lone)->Color(), Platform::Color::White());
  // A cycle of parents ends the walk: white on both.
  EXPECT_EQ(manager->GetColor(cycleA), Platform::Color::White());
  EXPECT_EQ(manager->GetNode(cycleB)->Color(), Platform::Color::White());

  // Later calls answer from the cache.
  manager->GetNode(leaf)->SetColor(Platform::Color{0, 1, 0, 1});
  EXPECT_EQ(manager->GetColor(leaf), (Platform::Color{0, 1, 0, 1}));
  EXPECT_THROW((void)manager->GetColor(987654), Platform::KeyNotFoundException);
}

TEST_F(SphereManagerService, AttachedSpheresAreTheActiveOnesByCategoryThenName) {
  const auto parent = Insert("Parent", Category::Primary);
  const auto zeta = Insert("Zeta");
  const auto alpha = Insert("Alpha");
  const auto gone = Insert("Gone", Category::Static, DbStatusMasterKeys::Inactive);
  const auto mid = Insert("Mid", Category::Static);
  for (const auto child : {zeta, alpha, gone, mid}) Link(parent, child);
  const auto manager = Start();

  EXPECT_THAT(IdsOf(manager->GetChildSpheres(parent)), ElementsAre(mid, alpha, zeta));
  EXPECT_THAT(IdsOf(manager->GetParentSpheres(zeta)), ElementsAre(parent));
  EXPECT_THAT(manager->GetChildSpheres(987654), IsEmpty());
  EXPECT_THAT(manager->GetParentSpheres(parent), IsEmpty());
}

// Edits through the graph land in the rows' lists (and reach the service), also on a graph read
// back from the file, whose edges were never made through AddEdge.
TEST_F(SphereManagerService, EdgeEditsAreMirroredIntoTheRowsAfterAFileReadToo) {
  const auto parent = Insert("Parent", Category::Primary);
  const auto first = Insert("First");
  const auto second = Insert("Second");
  const auto extra = Insert("Extra");
  Link(parent, first, 0.5F);
  Link(parent, second, 0.5F);
  (void)Start();
  Restarting();
  const auto manager = Start();
  const auto graph = manager->GetGraph();
  const auto row = manager->Item(parent);

  // The weight lands at the child's position; an equal weight changes nothing.
  const auto& edges = manager->GetNode(parent)->Edges();
  edges[1]->SetWeight(0.25F);
  EXPECT_THAT(row->ChildSphereWeightList()->Snapshot(), ElementsAre(0.5F, 0.25F));
  EXPECT_EQ(graphWrites, 1);
  edges[1]->SetWeight(0.25F);
  EXPECT_EQ(graphWrites, 1);

  // (false): a child edge of weight 1, mirrored; (true, false): a parent edge, not mirrored.
  ASSERT_TRUE(graph->AddDirectedEdge(parent, extra, {std::any(false)}));
  ASSERT_TRUE(graph->AddDirectedEdge(extra, parent, {std::any(true), std::any(false)}));
  EXPECT_THAT(EdgesOf(*manager->GetNode(parent)), ElementsAre(C(first), C(second), C(extra)));
  EXPECT_THAT(row->ChildSphereList()->Snapshot(), ElementsAre(first, second, extra));
  EXPECT_THAT(row->ChildSphereWeightList()->Snapshot(), ElementsAre(0.5F, 0.25F, 1.F));
  EXPECT_THAT(EdgesOf(*manager->GetNode(extra)), ElementsAre(P(parent)));
  EXPECT_THAT(manager->Item(extra)->ParentSphereList()->Snapshot(), IsEmpty());
  // A weight change of the new child edge reaches its own position.
  manager->GetNode(parent)->Edges()[2]->SetWeight(2.F);
  EXPECT_THAT(row->ChildSphereWeightList()->Snapshot(), ElementsAre(0.5F, 0.25F, 2.F));

  // An id linked twice: both edges and both entries go.
  ASSERT_TRUE(graph->AddDirectedEdge(parent, first, {std::any(false), std::any(true), std::any(3.F)}));
  manager->GetNode(parent)->RemoveEdge(first);
  EXPECT_THAT(EdgesOf(*manager->GetNode(parent)), ElementsAre(C(second), C(extra)));
  EXPECT_THAT(row->ChildSphereList()->Snapshot(), ElementsAre(second, extra));
  EXPECT_THAT(row->ChildSphereWeightList()->Snapshot(), ElementsAre(0.25F, 2.F));

  Settle();
  Client::KelvoraClient reader(BaseUrl());
  const auto read = Wait(reader.GetRow<DbSphereMaster>(parent));
  EXPECT_THAT(read->ChildSphereList()->Snapshot(), ElementsAre(second, extra));
  EXPECT_THAT(read->ChildSphereWeightList()->Snapshot(), ElementsAre(0.25F, 2.F));
}

// The system images of member 62 through the real photo manager over a fake store.
class SphereIconService : public SphereManagerService {
 protected:
  SphereIconService() {
    (void)Settings::MaintenanceActive();
    services.remoteSettings->SetServiceValues({{"LatestVersion-Android", std::string("1.0")},
                                               {"MinVersion-Android", std::string("1.0")},
                                               {"SystemImagesMember-1.0", std::int64_t{62}}});
    services.remoteSettings->Deliver(true);
    driver.RunUntilIdle();
    systemRole = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(62, 0), DbStatusMasterKeys::Active);
    systemRole->SetPermissionsID(5);
    Wait(writer.Insert(systemRole));
  }
  void AddPhoto(const std::string& album, const Ids& spheres, DbStatusMasterKeys status = DbStatusMasterKeys::Active) {
    auto photo = DbRow::Create<DbMemberPhotos>(status);
    photo->SetPhotoAlbum(album);
    photo->SphereList()->Populate(spheres);
    Wait(systemRole->MemberPhotosList()->Add(photo));
    added.push_back(photo->RowID());
  }
  // The member manager, then the photo manager loading the system images through it.
  void BeforeSpheres() override {
    AppManager::SetMembers(std::make_shared<AppManager::MemberManager>(database));
    Wait(Install(std::make_shared<AppManager::PhotoManager>(storage))->Load());
  }

  std::shared_ptr<Platform::FakeStorageClient> storage = std::make_shared<Platform::FakeStorageClient>();
  std::shared_ptr<DbMemberRoleMaster> systemRole;
  Ids added;
};

TEST_F(SphereIconService, IconsAreTheActiveSpherePhotosAndAnUnknownSphereIsSkipped) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto music = Insert("Music");
  AddPhoto("Spheres", {arts, 987654});
  AddPhoto("Spheres", {arts});                                 // replaces the first for Arts
  AddPhoto("Other", {music});                                  // another album
  AddPhoto("Spheres", {music}, DbStatusMasterKeys::Inactive);  // not active

  const auto manager = Start();

  ASSERT_TRUE(manager->GetNode(arts)->IconData());
  EXPECT_EQ(manager->GetNode(arts)->IconData()->RowID(), added[1]);
  EXPECT_EQ(manager->GetNode(music)->IconData(), nullptr);
  EXPECT_EQ(Wait(manager->GetNode(music)->GetIcon()), nullptr);
  driver.RunUntilIdle();  // delivers what was logged on worker threads
  EXPECT_THAT(log.Warnings(), ::testing::Contains(HasSubstr("987654")));
}

TEST_F(SphereIconService, SettingAnIconTwiceMakesOnePhotoRowAndReplacesTheImage) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto manager = Start();
  const auto node = manager->GetNode(arts);
  const auto first = Platform::Sprite::Create(std::make_shared<Platform::Texture>(4, 4));
  const auto second = Platform::Sprite::Create(std::make_shared<Platform::Texture>(2, 2));

  // Both asked at once: the second waits for the first one's photo row.
  auto settingFirst = node->SetIcon(first);
  auto settingSecond = node->SetIcon(second);
  Wait(std::move(settingFirst));
  Wait(std::move(settingSecond));
  Settle();

  Client::KelvoraClient reader(BaseUrl());
  const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(systemRole->MemberRoleID()));
  const auto rows = Wait(role->MemberPhotosList()->GetAll());
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]->PhotoAlbum(), "Spheres");
  EXPECT_THAT(rows[0]->SphereList()->Snapshot(), ElementsAre(arts));
  EXPECT_EQ(node->IconData()->RowID(), rows[0]->RowID());
  const auto path = "6200/Spheres/" + std::to_string(rows[0]->Num()) + ".png";
  ASSERT_EQ(storage->PostCount(), 2);
  for (const auto& posted : storage->PostedObjects()) EXPECT_EQ(posted.Key, path);
  const auto icon = Wait(node->GetIcon());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->GetTexture()->Width(), 2);

  // The next start attaches the stored icon.
  Restarting();
  const auto restarted = Start();
  ASSERT_TRUE(restarted->GetNode(arts)->IconData());
  EXPECT_EQ(restarted->GetNode(arts)->IconData()->RowID(), rows[0]->RowID());
}

// An icon photo whose insert failed is forgotten: meanwhile the sphere shows no icon (nothing is
// asked of the store for a path the row never got), and the next call adds the row and stores
// the image under its path.
TEST_F(SphereIconService, AFailedIconSaveIsRetriedByTheNextCall) {
  const auto arts = Insert("Arts", Category::Primary);
  const auto manager = Start();
  const auto node = manager->GetNode(arts);
  const auto icon = Platform::Sprite::Create(std::make_shared<Platform::Texture>(4, 4));

  transport->FailNext(503);  // the photo row's first exchange
  EXPECT_THROW(Wait(node->SetIcon(icon)), Client::HttpRequestException);
  EXPECT_EQ(node->IconData(), nullptr);
  EXPECT_EQ(Wait(node->GetIcon()), nullptr);
  EXPECT_EQ(storage->GetCount(), 0);
  EXPECT_EQ(storage->PostCount(), 0);

  Wait(node->SetIcon(icon));
  Settle();
  Client::KelvoraClient reader(BaseUrl());
  const auto role = Wait(reader.GetRow<DbMemberRoleMaster>(systemRole->MemberRoleID()));
  const auto rows = Wait(role->MemberPhotosList()->GetAll());
  ASSERT_EQ(rows.size(), 1U);
  ASSERT_TRUE(node->IconData());
  EXPECT_EQ(node->IconData()->RowID(), rows[0]->RowID());
  ASSERT_EQ(storage->PostCount(), 1);
  EXPECT_EQ(storage->PostedObjects()[0].Key, "6200/Spheres/" + std::to_string(rows[0]->Num()) + ".png");
  EXPECT_EQ(Wait(node->GetIcon()), icon);
}

}  // namespace
}  // namespace Kelvora::App::Testing
