// A member photo through the photo store of the app's runs: the test service, the storage test
// peer and the identity service that hands out its credentials (the peer scripts/run starts),
// and the photo manager made as the start-up makes it, from the remote settings and the
// deployment file. The upload is read back through the storage client with credentials of its
// own from the same identity service.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Main/ManagerFactory.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"
#include "tests/Kelvora.App/ShellTest.h"
#include "tests/Platform/Services/StoragePeer.h"

namespace Kelvora::App {
namespace {

using Client::DbStatusMasterKeys;
using Client::KelvoraClient;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

constexpr const char* kBucket = "kelvora-photos";
constexpr const char* kPool = "us-east-2:kelvora-local";
constexpr std::int32_t kSystemImagesMember = 65;

class PhotoStoreService : public Testing::ShellTest {
 protected:
  PhotoStoreService() { DevService::Testing::DevServiceEnvironment::Instance().Reset(); }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }

  template <typename T>
  T Pump(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 100'000'000, std::chrono::seconds(30));
    return task.Result();
  }

  // The settings a run writes: the bucket, the pool and the system-images member remotely, the
  // store and its identity service in the deployment file.
  void ConfigureRun(const Platform::Testing::StoragePeer& storage) {
    (void)Settings::MaintenanceActive();
    services.remoteSettings->SetServiceValues({{"LatestVersion-Android", std::string("1.0")},
                                               {"MinVersion-Android", std::string("1.0")},
                                               {"S3PhotoBucket-1.0", std::string(kBucket)},
                                               {"S3IdentityPoolId-1.0", std::string(kPool)},
                                               {"SystemImagesMember-1.0", std::int64_t{kSystemImagesMember}}});
    services.remoteSettings->Deliver(true);
    driver.RunUntilIdle();
    std::ofstream(DataPath() / "deployment.json")
        << R"({"SupportAddress": "support@kelvora.test", "S3Endpoint": ")" << storage.Url()
        << R"(", "S3IdentityEndpoint": ")" << storage.IdentityUrl() << R"("})";
    ASSERT_TRUE(Settings::LoadDeployment(DataPath() / "deployment.json"));
  }

  std::shared_ptr<DbMemberRoleMaster> InsertRole(KelvoraClient& client, std::int32_t member) {
    auto role = DbMemberRoleMaster::Create(client, DbMemberRoleMaster::CreateID(member, 0), DbStatusMasterKeys::Active);
    role->SetPermissionsID(5);
    Pump(client.Insert(role));
    return role;
  }
};

TEST_F(PhotoStoreService, AMemberPhotoSavedByTheStartUpsPhotoManagerIsReadBackFromTheStore) {
  ASSERT_TRUE(Platform::Testing::StoragePeer::Installed()) << "the storage peer is not installed: run scripts/setup";
  Platform::Testing::StoragePeer storage(kBucket, kPool);
  ASSERT_GT(storage.Port(), 0) << "the storage peer did not start";
  ASSERT_GT(storage.IdentityPort(), 0) << "the storage peer's identity service did not start";
  ConfigureRun(storage);

  auto writer = std::make_shared<KelvoraClient>(BaseUrl());
  (void)InsertRole(*writer, kSystemImagesMember);
  const auto role = InsertRole(*writer, 66);

  // The start-up's order: the member manager, then the photo manager over the configured store.
  AppManager::Reset();
  AppManager::SetScreens(screens);
  AppManager::SetMembers(std::make_shared<AppManager::MemberManager>(std::make_shared<KelvoraClient>(BaseUrl())));
  auto photos = std::make_shared<AppManager::PhotoManager>(Main::ManagerFactory::PhotoStore());
  AppManager::SetPhotos(photos);
  Pump(photos->Load());

  auto texture = std::make_shared<Platform::Texture>(4, 3);
  texture->SetPixel(1, 2, Platform::Color32{200, 40, 10, 255});
  const auto expected = texture->EncodeToJPG();
  const auto rowID = Pump(Extensions::AddPhoto(role, Platform::Sprite::Create(texture)));
  EXPECT_TRUE(Pump(writer->WaitUntilFinished()).empty());
  const auto rows = Pump(role->MemberPhotosList()->TypedGetActive());
  ASSERT_EQ(rows.size(), 1U);
  ASSERT_EQ(rows[0]->RowID(), rowID);
  const auto key = std::to_string(role->MemberRoleID()) + "/" + std::to_string(rows[0]->Num()) + ".jpg";

  auto http = std::make_shared<Platform::CurlHttpExchange>();
  auto credentials = std::make_shared<Platform::CognitoCredentials>(
      http, kPool, std::string(Settings::AwsRegion), Platform::CognitoOptions{storage.IdentityUrl(), {}});
  Platform::AmazonS3Client s3(http, credentials, {{std::string(Settings::AwsRegion), storage.Url()}, {}});
  const auto object = Pump(s3.GetObject(kBucket, key));
  ASSERT_TRUE(object.ResponseStream);
  EXPECT_EQ(object.ContentType, "image/jpeg");
  EXPECT_TRUE(*object.ResponseStream == std::string(expected.begin(), expected.end()));
  Platform::Texture read(1, 1);
  ASSERT_TRUE(read.LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(object.ResponseStream->data()), object.ResponseStream->size())));
  EXPECT_EQ(read.Width(), 4);
  EXPECT_EQ(read.Height(), 3);
}

}  // namespace
}  // namespace Kelvora::App
