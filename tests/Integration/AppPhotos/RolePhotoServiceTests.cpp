// A role's profile photo against the test service: the photo row is read through the role's
// photo list of a second client and the photo manager is asked for its storage path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Integration/RecordingTransport.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App {
namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::KelvoraClient;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class RolePhotoService : public Testing::ShellTest {
 protected:
  RolePhotoService() { DevService::Testing::DevServiceEnvironment::Instance().Reset(); }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }

  // Runs frames until the task is done (its continuations may need the main thread).
  template <typename T>
  T Pump(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 100'000'000, std::chrono::seconds(30));
    return task.Result();
  }
};

TEST_F(RolePhotoService, TheProfilePhotoIsAskedForUnderRoleAlbumAndNumber) {
  KelvoraClient writer(BaseUrl());
  const auto roleID = DbMemberRoleMaster::CreateID(61, 1);
  auto role = DbMemberRoleMaster::Create(writer, roleID, DbStatusMasterKeys::Active);
  role->SetPermissionsID(5);
  Pump(writer.Insert(role));
  auto other = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
  Pump(role->MemberPhotosList()->Add(other));
  auto photo = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
  photo->SetPhotoAlbum(std::string("Work"));
  Pump(role->MemberPhotosList()->Add(photo));
  role->SetMemberPhotoID(photo->ID());
  EXPECT_TRUE(Pump(writer.WaitUntilFinished()).empty());
  ASSERT_NE(photo->Num(), other->Num());

  // A second client knows nothing of the photo: the role's list loads it from the service.
  KelvoraClient reader(BaseUrl());
  const auto read = Pump(reader.GetRow<DbMemberRoleMaster>(roleID));
  ASSERT_EQ(read->MemberPhotoID(), photo->ID());
  auto image = Platform::GameObject::Create("Profile")->AddComponent<Platform::Image>();
  Pump(Extensions::GetPhotoAsync(read, image));
  ASSERT_EQ(photos->requests.size(), 1U);
  EXPECT_EQ(photos->requests[0].first, std::to_string(roleID) + "/Work/" + std::to_string(photo->Num()) + ".jpg");
  EXPECT_EQ(photos->requests[0].second, image);
}

TEST_F(RolePhotoService, LoadKeepsThePhotoListOfTheSystemImagesMembersFirstRole) {
  (void)Settings::MaintenanceActive();
  services.remoteSettings->SetServiceValues({{"LatestVersion-Android", std::string("1.0")},
                                             {"MinVersion-Android", std::string("1.0")},
                                             {"SystemImagesMember-1.0", std::int64_t{62}}});
  services.remoteSettings->Deliver(true);
  driver.RunUntilIdle();
  ASSERT_EQ(Settings::SystemImagesMember(), 62);

  KelvoraClient writer(BaseUrl());
  auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(62, 0), DbStatusMasterKeys::Active);
  role->SetPermissionsID(5);
  Pump(writer.Insert(role));
  auto icon = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
  icon->SetPhotoAlbum(std::string("Spheres"));
  Pump(role->MemberPhotosList()->Add(icon));
  EXPECT_TRUE(Pump(writer.WaitUntilFinished()).empty());

  // The start-up order: the member manager first, then the photo manager reads the role through it.
  AppManager::Reset();
  AppManager::SetScreens(screens);
  AppManager::SetMembers(std::make_shared<AppManager::MemberManager>(std::make_shared<KelvoraClient>(BaseUrl())));
  auto storage = std::make_shared<Platform::FakeStorageClient>();
  auto manager = Testing::Install(std::make_shared<AppManager::PhotoManager>(storage));
  Pump(manager->Load());
  ASSERT_TRUE(manager);
  const auto images = manager->SystemImages();
  ASSERT_TRUE(images);
  const auto rows = Pump(images->GetAll());
  ASSERT_EQ(rows.size(), 1U);
  EXPECT_EQ(rows[0]->ID(), icon->ID());
  EXPECT_EQ(Extensions::GetPath(*rows[0], Data::PhotoType::Png),
            "6200/Spheres/" + std::to_string(icon->Num()) + ".png");
  EXPECT_EQ(storage->GetCount(), 0);
  // The rich-text template is there for the sprite assets.
  EXPECT_TRUE(Platform::Resources::Load<Platform::SpriteAsset>("SpriteAssetTemplate"));
}

TEST_F(RolePhotoService, AddPhotoInsertsAnActiveRowThenUploadsThePictureUnderItsPath) {
  // The real photo manager over a fake store, in place of the shell's fake.
  AppManager::Reset();
  AppManager::SetScreens(screens);
  auto storage = std::make_shared<Platform::FakeStorageClient>();
  AppManager::SetPhotos(std::make_shared<AppManager::PhotoManager>(storage));
  auto transport = std::make_shared<Client::ServiceTesting::RecordingTransport>(BaseUrl());
  KelvoraClient app(transport);
  const auto roleID = DbMemberRoleMaster::CreateID(63, 0);
  auto role = DbMemberRoleMaster::Create(app, roleID, DbStatusMasterKeys::Active);
  role->SetPermissionsID(5);
  Pump(app.Insert(role));
  transport->Clear();

  // Without a picture nothing is sent, neither to the service nor to the store.
  try {
    Pump(Extensions::AddPhoto(role, nullptr));
    ADD_FAILURE() << "no picture was accepted";
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "photo");
  }
  EXPECT_TRUE(transport->Requests().empty());
  EXPECT_EQ(storage->PostCount(), 0);

  const auto picture = Platform::Sprite::Create(std::make_shared<Platform::Texture>(4, 3));
  const auto rowID = Pump(Extensions::AddPhoto(role, picture));
  // A failed upload fails the task; the row inserted before it stays.
  storage->FailNext(std::make_exception_ptr(std::runtime_error("store down")));
  EXPECT_THROW(Pump(Extensions::AddPhoto(role, picture)), std::runtime_error);
  EXPECT_TRUE(Pump(app.WaitUntilFinished()).empty());

  KelvoraClient reader(BaseUrl());
  const auto read = Pump(reader.GetRow<DbMemberRoleMaster>(roleID));
  const auto rows = Pump(read->MemberPhotosList()->TypedGetActive());
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0]->RowID(), rowID);
  EXPECT_EQ(rows[0]->ParentID(), roleID);
  EXPECT_EQ(rows[0]->PhotoAlbum().value_or(""), "");  // no album
  const auto posted = storage->PostedObjects();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].Bucket, Settings::S3PhotoBucket());
  EXPECT_EQ(posted[0].Key, std::to_string(roleID) + "/" + std::to_string(rows[0]->Num()) + ".jpg");
  EXPECT_EQ(posted[0].ContentType, "image/jpeg");
  EXPECT_EQ(posted[0].Acl, "private");
  EXPECT_FALSE(posted[0].Bytes.empty());
}

}  // namespace
}  // namespace Kelvora::App
