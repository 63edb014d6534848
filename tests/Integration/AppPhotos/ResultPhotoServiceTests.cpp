// A search result's photo against the test service: the photo the viewer chose for the
// connection (from the signed-in role's photo list) before the result's profile photo, and
// nothing asked of the photo manager without either.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App {
namespace {

using Client::DbRow;
using Client::DbRowColumns;
using Client::DbStatusMasterKeys;
using Client::KelvoraClient;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberPhotos;
using Client::Tables::DbMemberRoleMaster;
using Data::ConnectionStatusData;
using Data::ResultWithConnection;

// Builds search results by hand from record columns and an optional connection state, asks them
// for their photo and compares the paths and images that reach the shell's recording photo
// manager. One client writes the viewer and the chosen photo to the service; a second reads the
// viewer back as the signed-in role, so the connection photo has to be found through that role's
// list and not in objects the writer holds. The recorded requests are shared by the whole test and
// are cleared before another result is asked.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class ResultPhotoService : public Testing::ShellTest {
 protected:
  ResultPhotoService() { DevService::Testing::DevServiceEnvironment::Instance().Reset(); }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }

  // Runs frames until the task completes or the limits given to RunUntil end the wait. The
  // predicate holds the task by reference, which is valid because RunUntil returns before the
  // parameter goes out of scope.
  template <typename T>
  T Pump(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); }, 100'000'000, std::chrono::seconds(30));
    return task.Result();
  }

  // The record of a search for role 6101 with a profile photo (album "Work", number 4), or
  // without one.
  static DbRowColumns Record(bool withPhoto) {
    DbRowColumns record;
    record.Add(DbMemberRoleMaster::MemberRoleIDColumn(), kFound);
    // Without a photo the column is present but null. No row is inserted for 77: the expected
    // 6101/Work/4.jpg is made of the role ID, album and number in this record.
    record.Add(DbMemberRoleMaster::MemberPhotoIDColumn(), withPhoto ? std::optional<std::int64_t>(77) : std::nullopt);
    if (withPhoto) {
      record.Add(DbMemberPhotos::PhotoAlbumColumn(), std::string("Work"));
      record.Add(DbMemberPhotos::NumColumn(), std::int32_t{4});
    }
    return record;
  }
  // A state whose connection row names a photo of the viewer's (or none).
  static std::shared_ptr<ConnectionStatusData> Connected(std::optional<std::int64_t> photoID) {
    auto state = std::make_shared<ConnectionStatusData>();
    state->Status = Data::ConnectionStatus::Connected;
    // The row stays local and is not inserted. A null photo ID gives a connection without a photo,
    // a different case from a null state pointer.
    state->DbConnection = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);
    state->DbConnection->SetMemberPhotoID(photoID);
    return state;
  }

  static constexpr std::int64_t kFound = 6101;
};

TEST_F(ResultPhotoService, TheConnectionPhotoComesFirstThenTheProfilePhotoElseNothing) {
  // The viewer, signed in, keeps a photo in its album "Friends" for the connection.
  KelvoraClient writer(BaseUrl());
  const auto viewerID = DbMemberRoleMaster::CreateID(60, 0);
  auto viewer = DbMemberRoleMaster::Create(writer, viewerID, DbStatusMasterKeys::Active);
  viewer->SetPermissionsID(5);
  Pump(writer.Insert(viewer));
  auto chosen = DbRow::Create<DbMemberPhotos>(DbStatusMasterKeys::Active);
  chosen->SetPhotoAlbum(std::string("Friends"));
  Pump(viewer->MemberPhotosList()->Add(chosen));
  EXPECT_TRUE(Pump(writer.WaitUntilFinished()).empty());
  KelvoraClient reader(BaseUrl());
  members->current = Pump(reader.GetRow<DbMemberRoleMaster>(viewerID));
  // The folder is the viewer's role ID, not the found role's 6101, because the photo belongs to
  // the viewer's list. The number is read after the add has finished.
  const std::string chosenPath = std::to_string(viewerID) + "/Friends/" + std::to_string(chosen->Num()) + ".jpg";

  struct Case {
    const char* name;
    bool profilePhoto;
    std::shared_ptr<ConnectionStatusData> connection;
    bool shown;
    std::string path;
  };
  // Where both photos exist, the viewer's Friends photo must win over 6101/Work/4.jpg. The empty
  // paths are not compared, as the loop checks a path only where a photo is shown.
  const std::vector<Case> cases = {
      {"connection photo before the profile photo", true, Connected(chosen->RowID()), true, chosenPath},
      {"connection photo without a profile photo", false, Connected(chosen->RowID()), true, chosenPath},
      {"a connection without a photo", true, Connected(std::nullopt), true, "6101/Work/4.jpg"},
      {"no connection state", true, nullptr, true, "6101/Work/4.jpg"},
      {"no photo at all", false, Connected(std::nullopt), false, ""},
      {"no photo and no state", false, nullptr, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    photos->requests.clear();
    auto image = Platform::GameObject::Create("Icon")->AddComponent<Platform::Image>();
    // A picture set beforehand lets the cases without a photo prove, by the sprite pointer, that
    // the image was left alone.
    const auto before = Platform::Sprite::Create(std::make_shared<Platform::Texture>(2, 2));
    image->SetSprite(before);
    const auto result = std::make_shared<ResultWithConnection>(kFound, Record(c.profilePhoto), c.connection);
    EXPECT_EQ(Pump(result->GetPhotoAsync(image)), c.shown);
    if (c.shown) {
      ASSERT_EQ(photos->requests.size(), 1U);
      EXPECT_EQ(photos->requests[0].first, c.path);
      EXPECT_EQ(photos->requests[0].second, image);
    } else {
      EXPECT_TRUE(photos->requests.empty());
      EXPECT_EQ(image->GetSprite(), before) << "the image keeps its picture";
    }
  }

  // Fire and forget: the same request, made without waiting.
  photos->requests.clear();
  auto image = Platform::GameObject::Create("Icon")->AddComponent<Platform::Image>();
  // The result is a temporary whose owner here ends with the statement, so the request has to come
  // through without the test keeping it. With no task to await, the request list itself is
  // watched.
  std::make_shared<ResultWithConnection>(kFound, Record(true), nullptr)->GetPhoto(image);
  driver.RunUntil([&] { return !photos->requests.empty(); }, 100'000'000, std::chrono::seconds(30));
  ASSERT_EQ(photos->requests.size(), 1U);
  EXPECT_EQ(photos->requests[0].first, "6101/Work/4.jpg");
}

}  // namespace
}  // namespace Kelvora::App
