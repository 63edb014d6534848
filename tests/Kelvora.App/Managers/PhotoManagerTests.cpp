// The photo manager over a scripted store, the faked gallery and the real popups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Kelvora.App/Data/CacheClock.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Services/Fakes/FakeStorageClient.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App {
namespace {

using Platform::Texture;
using Popups = UI::Popups::PopupBaseScript;
using SpritePtr = AppManager::PhotoManager::SpritePtr;

// Builds an encoded picture in memory, so a test can tell which picture it got back by its width
// and height. Both sizes must be at least 1, because pixel (0, 0) is written.
std::string Png(int width, int height) {
  Texture texture(width, height);
  texture.SetPixel(0, 0, {200, 10, 10, 255});
  const auto bytes = texture.EncodeToPNG();
  return {bytes.begin(), bytes.end()};
}

// Hands back the component alone; a test that needs the game object, for instance to destroy it,
// reaches it through Owner().
std::shared_ptr<Platform::Image> NewImage(const std::string& name) {
  return Platform::GameObject::Create(name)->AddComponent<Platform::Image>();
}

class PhotoManagerTest : public Testing::ShellTest {
 protected:
  // The cache clock stands still unless a test advances it, so last-used times do not depend on
  // how fast the test runs. The clock is shared state, which is why the destructor has to unpin it
  // before another test starts.
  PhotoManagerTest() {
    Data::CacheClock::Pin(Platform::DateTime(2026, 12, 26, 12, 0, 0, Platform::DateTimeKind::Local));
  }
  ~PhotoManagerTest() override { Data::CacheClock::Unpin(); }

  void Put(const std::string& path, int width = 4, int height = 3) {
    storage->Put(Settings::S3PhotoBucket(), path, Png(width, height), "image/png");
  }
  // Runs frames until the task completes, then reads its result. Reading rethrows the task's
  // failure, so a void task is read as well, and an Await can stand inside EXPECT_THROW.
  template <typename T>
  T Await(Platform::Task<T> task) {
    driver.RunUntil([&] { return task.IsCompleted(); });
    if constexpr (!std::is_void_v<T>)
      return task.Result();
    else
      task.Result();
  }
  std::filesystem::path DiskFile(const std::string& path) const {
    return DataPath() / std::string(Settings::PhotoCacheFolder) / path;
  }
  // Answers null both when no popup is open and when the last one has another type, so a caller
  // can ask for several types in turn and use the one that is not null.
  template <typename T>
  std::shared_ptr<T> TopPopup() {
    const auto popups = Popups::CurrentPopups();
    return popups.empty() ? nullptr : std::dynamic_pointer_cast<T>(popups.back());
  }
  // The fixed album and the two arguments decide the path a save uses: role 501 and number 3 give
  // "501/Work/3" plus the extension of the photo type. The row ID is made unique in the same way,
  // here 501003.
  std::shared_ptr<Client::Tables::DbMemberPhotos> PhotoRow(std::int64_t roleID, int num) {
    return Testing::ReadRow<Client::Tables::DbMemberPhotos>(
        {{"rowID", roleID * 1000 + num}, {"parentID", roleID}, {"num", num}, {"photoAlbum", "Work"}, {"status", 1}});
  }

  // Must be declared before the manager, whose initializer reads it; members are initialized in
  // the order of their declaration.
  std::shared_ptr<Platform::FakeStorageClient> storage = std::make_shared<Platform::FakeStorageClient>();
  std::shared_ptr<AppManager::PhotoManager> manager = std::make_shared<AppManager::PhotoManager>(storage);
};

// Follows one photo through its three sources: the store, then memory, then the disk file. The
// request count stays at 1 throughout, which shows that the later answers came from a cache.
TEST_F(PhotoManagerTest, TwoImagesShareOneDownloadAndTheDiskCopyServesANewManager) {
  Put("501/Work/3.png", 4, 3);
  auto first = NewImage("First");
  auto second = NewImage("Second");
  // Held before both requests, so the second one arrives while the first is still open. Without
  // the hold the first could finish early, and a count of 1 would show a cache hit instead of a
  // shared download.
  storage->Hold();
  auto a = manager->GetPhoto("501/Work/3.png", first);
  auto b = manager->GetPhoto("501/Work/3.png", second);
  EXPECT_TRUE(manager->IsDownloading("501/Work/3.png"));
  storage->Release();
  Await(a);
  Await(b);
  EXPECT_EQ(storage->GetCount(), 1);
  ASSERT_TRUE(first->GetSprite());
  // The pointers are equal, so the picture was decoded once and both images show the same sprite.
  EXPECT_EQ(first->GetSprite(), second->GetSprite());
  EXPECT_EQ(first->GetSprite()->Name(), "501/Work/3.png");
  EXPECT_EQ(first->GetSprite()->GetTexture()->Name(), "501/Work/3.png");
  EXPECT_EQ(first->GetSprite()->GetTexture()->Width(), 4);
  EXPECT_FALSE(manager->IsDownloading("501/Work/3.png"));
  EXPECT_TRUE(std::filesystem::exists(DiskFile("501/Work/3.png")));

  // Served from memory now, and after a restart from disk, without a request.
  EXPECT_EQ(Await(manager->GetPhoto("501/Work/3.png")), first->GetSprite());
  // The new manager has an empty memory but the same data folder, so a photo it finds without a
  // request has to come from the file.
  auto restarted = std::make_shared<AppManager::PhotoManager>(storage);
  SpritePtr fromDisk;
  ASSERT_TRUE(restarted->TryGetCachedPhoto("501/Work/3.png", fromDisk));
  EXPECT_EQ(fromDisk->GetTexture()->Width(), 4);
  EXPECT_EQ(fromDisk->Name(), "501/Work/3.png");
  // Reading the file also puts the photo into the new manager's memory.
  EXPECT_EQ(restarted->CachedCount(), 1U);
  EXPECT_EQ(storage->GetCount(), 1);
}

// Both requests join one download, so a single scripted failure has to reach both tasks. The
// failure is not remembered, and a later request goes to the store again.
TEST_F(PhotoManagerTest, AFailedDownloadFailsEveryWaiterAndTheNextRequestAsksAgain) {
  Put("501/Work/3.png");
  auto image = NewImage("Shown");
  // The image shows something beforehand, so the check after the failure can tell that its sprite
  // was left alone rather than cleared.
  auto shown = Platform::Sprite::Create(std::make_shared<Texture>(2, 2));
  image->SetSprite(shown);
  storage->Hold();
  storage->FailNext(std::make_exception_ptr(
      Platform::StorageException("GetObject of \"501/Work/3.png\" failed: AccessDenied (403): Access Denied",
                                 "AccessDenied", 403, "501/Work/3.png")));
  auto withImage = manager->GetPhoto("501/Work/3.png", image);
  auto plain = manager->GetPhoto("501/Work/3.png");
  storage->Release();
  // Waits for completion without reading a result, so each task's failure is thrown and checked
  // separately below.
  driver.RunUntil([&] { return withImage.IsCompleted() && plain.IsCompleted(); });
  EXPECT_THROW(withImage.Result(), Platform::StorageException);
  EXPECT_THROW((void)plain.Result(), Platform::StorageException);
  EXPECT_EQ(image->GetSprite(), shown);
  const auto warnings = log.Warnings();
  // An assertion rather than an expectation, because back() on an empty list is undefined.
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(),
            "Exception for 501/Work/3.png: StorageException: GetObject of \"501/Work/3.png\" failed: AccessDenied "
            "(403): Access Denied");
  EXPECT_EQ(warnings.back().find("fake-secret"), std::string::npos);

  ASSERT_TRUE(Await(manager->GetPhoto("501/Work/3.png")));
  // One request for the failed download and one for the repeat.
  EXPECT_EQ(storage->GetCount(), 2);
}

TEST_F(PhotoManagerTest, BodiesThatAreMissingOrShortFailNamingThePath) {
  Put("1/1.png");
  Put("1/2.png");
  storage->SetNoBody("1/1.png");
  // The 100 returns in the message below as the expected length, against the 50 bytes that were
  // read.
  storage->SetShortBody("1/2.png", 100);
  auto none = manager->GetPhoto("1/1.png");
  auto shortBody = manager->GetPhoto("1/2.png");
  driver.RunUntil([&] { return none.IsCompleted() && shortBody.IsCompleted(); });
  try {
    (void)none.Result();
    // Reached when nothing was thrown. An exception of another type passes the catch and fails the
    // test by itself.
    ADD_FAILURE() << "no failure";
  } catch (const Platform::FileNotFoundException& e) {
    EXPECT_EQ(e.Message(), "No response stream from the S3 server");
    EXPECT_EQ(e.FileName(), "1/1.png");
  }
  try {
    (void)shortBody.Result();
    ADD_FAILURE() << "no failure";
  } catch (const Platform::FileLoadException& e) {
    EXPECT_EQ(e.Message(), "Only read 50 bytes of photo, expected 100");
    EXPECT_EQ(e.FileName(), "1/2.png");
  }
  // Neither failure leaves an entry in memory.
  EXPECT_EQ(manager->CachedCount(), 0U);
}

// The download finishes without a failure although nobody wants the picture any more, and it
// leaves no trace in memory, on disk or among the open downloads.
TEST_F(PhotoManagerTest, ADownloadWhoseImagesAllWentIsNotDecodedAndIsAskedForAgain) {
  Put("1/1.png");
  auto image = NewImage("Gone");
  storage->Hold();
  auto shown = manager->GetPhoto("1/1.png", image);
  // The test still holds the component's pointer, so the manager has to notice the destroyed
  // object and cannot rely on the pointer expiring. The frame runs before the release, so the
  // image is gone when the body arrives.
  Platform::Destroy(image->Owner());
  driver.Step();
  storage->Release();
  Await(shown);
  EXPECT_EQ(manager->CachedCount(), 0U);
  EXPECT_FALSE(std::filesystem::exists(DiskFile("1/1.png")));
  EXPECT_FALSE(manager->IsDownloading("1/1.png"));
  // This form has no image that could go away, so the photo is decoded. The second request shows
  // that the dropped one was not kept.
  EXPECT_TRUE(Await(manager->GetPhoto("1/1.png")));
  EXPECT_EQ(storage->GetCount(), 2);
}

// From the cache folder, "501/.." leads back to the folder itself and the next ".." to the data
// folder, so the path would end at "security/3.png" there. The photo is still downloaded and kept
// in memory; just the disk cache is skipped.
TEST_F(PhotoManagerTest, AnUnsafeAlbumNeverTouchesTheDisk) {
  const std::string path = "501/../../security/3.png";
  Put(path);
  // A file where the path would lead must not be read.
  std::filesystem::create_directories(DataPath() / "security");
  {
    // The stream lives in its own block, so the file is written out and closed before the manager
    // is asked.
    std::ofstream planted(DataPath() / "security" / "3.png", std::ios::binary);
    // The planted picture is 9 pixels wide and the stored one 4, so the width tells which of them
    // was read.
    planted << Png(9, 9);
  }
  auto sprite = Await(manager->GetPhoto(path));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->GetTexture()->Width(), 4);
  EXPECT_EQ(storage->GetCount(), 1);
  EXPECT_EQ(Await(manager->GetPhoto(path)), sprite);  // memory still serves it
  // A manager without memory finds nothing, and the next check shows that not even the cache
  // folder was created.
  auto restarted = std::make_shared<AppManager::PhotoManager>(storage);
  SpritePtr fromDisk;
  EXPECT_FALSE(restarted->TryGetCachedPhoto(path, fromDisk));
  EXPECT_FALSE(std::filesystem::exists(DataPath() / std::string(Settings::PhotoCacheFolder)));
  EXPECT_FALSE(log.Warnings().empty());
}

TEST_F(PhotoManagerTest, AMissingPathFailsBothForms) {
  // An empty path counts as missing. The call stands inside the expectation too, so it does not
  // matter whether the failure comes from the call or from its task.
  EXPECT_THROW(Await(manager->GetPhoto(std::string())), Platform::ArgumentNullException);
  EXPECT_THROW(Await(manager->GetPhoto(std::string(), NewImage("I"))), Platform::ArgumentNullException);
}

// Off the main thread every operation fails at once, naming itself, and touches nothing: no
// download, no upload, no pick, nothing cached.
TEST_F(PhotoManagerTest, EveryOperationRefusesAnotherThread) {
  // The photo exists in the store, so a request that slipped through would succeed and be counted
  // below.
  Put("501/Work/3.png");
  const auto image = NewImage("Icon");
  const auto picture = Platform::Sprite::Create(std::make_shared<Texture>(3, 3));
  const auto row = PhotoRow(501, 4);
  struct Case {
    const char* name;
    std::function<void()> call;  // a task's failure is rethrown by reading its result
  };
  // GetPhoto is listed twice, once for each overload. The calls capture locals by reference, which
  // is sound because each thread is joined before those locals go away.
  const std::vector<Case> cases = {
      {"GetPhoto", [&] { (void)manager->GetPhoto("501/Work/3.png").Result(); }},
      {"GetPhoto", [&] { manager->GetPhoto("501/Work/3.png", image).Result(); }},
      {"SavePhoto", [&] { (void)manager->SavePhoto(row, picture, Data::PhotoType::Png).Result(); }},
      {"PickPhoto", [&] { (void)manager->PickPhoto(false); }},
      {"LoadSpriteAsset", [&] { manager->LoadSpriteAsset("501/Work/3.png").Result(); }},
      {"TrimCache", [&] { manager->TrimCache(ScreenName::LCHome); }},
      {"TryGetCachedPhoto",
       [&] {
         SpritePtr sprite;
         (void)manager->TryGetCachedPhoto("501/Work/3.png", sprite);
       }},
      {"GetPhotoTask", [&] { (void)manager->GetPhotoTask("501/Work/3.png"); }},
      {"StorePhoto", [&] { manager->StorePhoto("501/Work/4.png", picture); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string failure;
    // An exception leaving a thread's function ends the process, so failures are turned into text
    // inside it. The join comes before the text is read, so the string needs no lock.
    std::thread([&] {
      try {
        c.call();
      } catch (const Platform::InvalidOperationException& e) {
        failure = e.Message();
      } catch (const std::exception& e) {
        // The prefix makes the comparison fail for a wrong exception type while still showing what
        // was thrown.
        failure = std::string("other: ") + e.what();
      }
    }).join();
    EXPECT_EQ(failure, std::string(c.name) + " can only be called from the main thread.");
  }
  // Lets queued work finish first, so that a late request or popup would show in the counts.
  driver.RunUntilIdle();
  EXPECT_EQ(storage->GetCount(), 0);
  EXPECT_EQ(storage->PostCount(), 0);
  EXPECT_EQ(manager->CachedCount(), 0U);
  EXPECT_FALSE(manager->IsDownloading("501/Work/3.png"));
  EXPECT_TRUE(Popups::CurrentPopups().empty());
}

// The longer side becomes 512 and the other is scaled with it: 1024x768 gives 768 * 512 / 1024 =
// 384. For 4000x3 the scaled height would be 0.384, so it is held at 1. A picture within the
// limit, such as 512x300, keeps its size.
TEST(PhotoResize, FitsTheLongerSideIntoTheLimit) {
  struct Case {
    int width, height, expectedWidth, expectedHeight;
  };
  for (const auto& c : std::vector<Case>{{1024, 768, 512, 384},
                                         {768, 1024, 384, 512},
                                         {600, 600, 512, 512},
                                         {512, 300, 512, 300},
                                         {4000, 3, 512, 1},
                                         {3, 4000, 1, 512},
                                         {513, 512, 512, 511}}) {
    EXPECT_EQ(AppManager::PhotoManager::ResizedSize(c.width, c.height),
              std::make_pair(c.expectedWidth, c.expectedHeight))
        << c.width << "x" << c.height;
  }
  // ResizePhoto changes the texture it is given instead of returning a new one.
  Texture texture(1024, 768);
  AppManager::PhotoManager::ResizePhoto(texture);
  EXPECT_EQ(texture.Width(), 512);
  EXPECT_EQ(texture.Height(), 384);
}

// With 21 photos the home screen drops one and keeps 20; with 20 it drops none, and the project
// screen leaves all 21. Each case has a new manager, so the counts do not carry over, though the
// disk folder is shared.
TEST_F(PhotoManagerTest, AHomeScreenTrimsToTheMostRecentlyUsed) {
  struct Case {
    int photos;
    ScreenName screen;
    std::size_t kept;
  };
  for (const auto& c :
       std::vector<Case>{{21, ScreenName::LCHome, 20}, {20, ScreenName::LCHome, 20}, {21, ScreenName::LWProject, 21}}) {
    auto trimmed = std::make_shared<AppManager::PhotoManager>(storage);
    // Weak pointers show whether a sprite was released without keeping it alive themselves.
    std::vector<std::weak_ptr<Platform::Sprite>> sprites;
    for (int i = 0; i < c.photos; ++i) {
      auto sprite = Platform::Sprite::Create(std::make_shared<Texture>(1, 1));
      // Has to come before the move on the next line, which leaves the local pointer empty.
      sprites.push_back(sprite);
      trimmed->StorePhoto("7/" + std::to_string(i) + ".png", std::move(sprite));
      // The pinned clock would give every photo the same time; one second between them makes the
      // order of use definite.
      Data::CacheClock::Advance(Platform::TimeSpan(0, 0, 1));
    }
    // Photo 0 was used last, so photo 1 is the least recently used.
    SpritePtr used;
    ASSERT_TRUE(trimmed->TryGetCachedPhoto("7/0.png", used));
    // A pointer held here would keep photo 0 alive, and the check that it was not released would
    // prove nothing.
    used.reset();
    trimmed->TrimCache(c.screen);
    EXPECT_EQ(trimmed->CachedCount(), c.kept) << c.photos << " " << Platform::ToString(c.screen);
    // Photo 1 is released just when something was trimmed: 20 < 21 holds in the first case, while
    // 20 < 20 and 21 < 21 do not.
    EXPECT_EQ(sprites[1].expired(), c.kept < static_cast<std::size_t>(c.photos));
    EXPECT_FALSE(sprites[0].expired());
    // Trimming frees memory but leaves the file in place.
    EXPECT_TRUE(std::filesystem::exists(DiskFile("7/1.png")));
  }
}

TEST_F(PhotoManagerTest, SavingReplacesTheCachedSpriteAndUploadsItPrivately) {
  auto row = PhotoRow(501, 3);
  auto old = Platform::Sprite::Create(std::make_shared<Texture>(2, 2));
  // Taken before the old sprite is moved into the cache; afterwards they show whether saving
  // released both the sprite and its texture.
  std::weak_ptr<Platform::Sprite> oldSprite = old;
  std::weak_ptr<Texture> oldTexture = old->GetTexture();
  manager->StorePhoto("501/Work/3.jpg", std::move(old));
  auto picture = Platform::Sprite::Create(std::make_shared<Texture>(6, 4));
  EXPECT_EQ(Await(manager->SavePhoto(row, picture, Data::PhotoType::Jpg)), "501/Work/3.jpg");
  EXPECT_TRUE(oldSprite.expired());
  EXPECT_TRUE(oldTexture.expired());
  SpritePtr cached;
  ASSERT_TRUE(manager->TryGetCachedPhoto("501/Work/3.jpg", cached));
  // The cache holds the very sprite that was passed in, not one decoded again from the uploaded
  // bytes.
  EXPECT_EQ(cached, picture);
  const auto posted = storage->PostedObjects();
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].Key, "501/Work/3.jpg");
  EXPECT_EQ(posted[0].Acl, "private");
  EXPECT_EQ(posted[0].ContentType, "image/jpeg");
  // The starting size is replaced by that of the decoded picture, so a width of 6 shows that the
  // uploaded bytes are a readable picture.
  Texture decoded(1, 1);
  ASSERT_TRUE(decoded.LoadImage(
      std::span(reinterpret_cast<const std::uint8_t*>(posted[0].Bytes.data()), posted[0].Bytes.size())));
  EXPECT_EQ(decoded.Width(), 6);
  EXPECT_TRUE(std::filesystem::exists(DiskFile("501/Work/3.jpg")));
}

// The caller sees the upload's exception, but the new picture stays cached under its path.
TEST_F(PhotoManagerTest, AFailedUploadFailsAndKeepsThePicture) {
  storage->FailNext(std::make_exception_ptr(Platform::IOException("connection reset")));
  auto picture = Platform::Sprite::Create(std::make_shared<Texture>(3, 3));
  EXPECT_THROW(Await(manager->SavePhoto(PhotoRow(501, 4), picture, Data::PhotoType::Png)), Platform::IOException);
  SpritePtr cached;
  ASSERT_TRUE(manager->TryGetCachedPhoto("501/Work/4.png", cached));
  EXPECT_EQ(cached, picture);
}

// Each case leaves out one argument, so the reported name has to be that of the missing one.
TEST_F(PhotoManagerTest, SavingWithoutARowOrPictureNamesIt) {
  const auto picture = Platform::Sprite::Create(std::make_shared<Texture>(3, 3));
  const auto row = PhotoRow(1, 1);
  for (const auto& [dbPhoto, photo, name] :
       std::vector<std::tuple<std::shared_ptr<Client::Tables::DbMemberPhotos>, SpritePtr, std::string>>{
           {nullptr, picture, "dbPhoto"}, {row, nullptr, "photo"}}) {
    try {
      Await(manager->SavePhoto(dbPhoto, photo, Data::PhotoType::Png));
      ADD_FAILURE() << name;
    } catch (const Platform::ArgumentNullException& e) {
      EXPECT_EQ(e.ParamName(), name);
    }
  }
  EXPECT_EQ(storage->PostCount(), 0);
}

// A picked picture passes through a popup first, and its answer becomes the result of the pick.
// Cropping 1200x900 gives a 512x512 square, while confirming 1024x768 keeps the proportions at
// 512x384.
TEST_F(PhotoManagerTest, PicksAnswerNoneUnlessCroppedOrConfirmed) {
  enum class Action { Cancel, Close, Accept };
  struct Case {
    bool crop;
    Action action;
    int width, height;                  // the picked picture
    int expectedWidth, expectedHeight;  // 0: none
  };
  for (const auto& c : std::vector<Case>{{true, Action::Cancel, 0, 0, 0, 0},
                                         {true, Action::Close, 800, 600, 0, 0},
                                         {true, Action::Accept, 1200, 900, 512, 512},
                                         {false, Action::Close, 300, 200, 0, 0},
                                         {false, Action::Accept, 1024, 768, 512, 384}}) {
    SCOPED_TRACE(testing::Message() << c.crop << " " << static_cast<int>(c.action) << " " << c.width);
    auto pick = manager->PickPhoto(c.crop);
    if (c.action == Action::Cancel) {
      // Null means the gallery was left without a choice; the pick then ends without waiting for a
      // popup.
      services.nativeDialogs->CompletePick(nullptr);
    } else {
      services.nativeDialogs->CompletePick(std::make_shared<Texture>(c.width, c.height));
      // The popup need not be open as soon as the gallery answers, so frames run until it is.
      driver.RunUntil([&] { return !Popups::CurrentPopups().empty(); });
      auto crop = TopPopup<UI::Popups::ImageCropPopupScript>();
      auto upload = TopPopup<UI::Popups::UploadPopupScript>();
      // One of the two casts gives null by design. The one this case needs is asserted before it
      // is used below.
      ASSERT_TRUE(c.crop ? crop != nullptr : upload != nullptr);
      if (c.action == Action::Close)
        Popups::CurrentPopups().back()->Close();
      else if (c.crop)
        crop->OnCropClicked();
      else
        upload->OnConfirmClicked();
    }
    auto picture = Await(pick);
    if (c.expectedWidth == 0) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetTexture()->Width(), c.expectedWidth);
    EXPECT_EQ(picture->GetTexture()->Height(), c.expectedHeight);
  }
}

TEST_F(PhotoManagerTest, ASupersededPickAnswersNone) {
  auto& gallery = *services.nativeDialogs;
  auto first = manager->PickPhoto(true);
  auto second = manager->PickPhoto(false);
  // The first pick ends as soon as the second replaces it, before the gallery has answered at all.
  EXPECT_EQ(Await(first), nullptr);
  gallery.CompletePick(std::make_shared<Texture>(10, 10));  // the first pick's answer: ignored
  gallery.CompletePick(nullptr);
  EXPECT_EQ(Await(second), nullptr);
  // One more frame, so that a popup opened by the ignored picture would be seen.
  driver.Step();
  EXPECT_TRUE(Popups::CurrentPopups().empty());
}

// The second load adds neither a request nor an asset. The asset is registered under the hash of
// the photo's path, which is also how it is looked up here.
TEST_F(PhotoManagerTest, ASpriteAssetIsMadeOncePerPath) {
  auto templateAsset = std::make_shared<Platform::SpriteAsset>();
  templateAsset->Sprites.emplace_back();
  templateAsset->SpriteMaterial = std::make_shared<Platform::Material>(Platform::Material{"Sprite", nullptr});
  // The asset is built from this template, which must therefore be registered before the first
  // load.
  Platform::Resources::Register("SpriteAssetTemplate", templateAsset);
  Put("9/Text/1.png", 40, 30);
  Await(manager->LoadSpriteAsset("9/Text/1.png"));
  Await(manager->LoadSpriteAsset("9/Text/1.png"));
  EXPECT_EQ(storage->GetCount(), 1);
  EXPECT_EQ(Platform::TextSprites::Count(), 1U);
  const auto asset = Platform::TextSprites::Find(Platform::TextSprites::HashCode("9/Text/1.png"));
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->Name(), "9/Text/1.png");
  ASSERT_EQ(asset->Sprites.size(), 1U);
  const auto& entry = asset->Sprites[0];
  EXPECT_EQ(entry.Width, 40.0f);
  EXPECT_EQ(entry.Height, 30.0f);
  EXPECT_EQ(entry.XAdvance, 40.0f);
  // The offset is the height times a fixed factor, about 25.95 for 30 pixels. The floats are
  // compared exactly.
  EXPECT_EQ(entry.YOffset, 30.0f * 0.8648437f);
  EXPECT_EQ(entry.Name, "9/Text/1.png");
  EXPECT_EQ(entry.HashCode, Platform::TextSprites::HashCode("9/Text/1.png"));
  EXPECT_EQ(asset->SpriteSheet->Width(), 40);
  ASSERT_TRUE(asset->SpriteMaterial);
  // The material has to draw from the asset's own sheet, or the text would show another picture.
  EXPECT_EQ(asset->SpriteMaterial->MainTexture, asset->SpriteSheet);
  EXPECT_EQ(templateAsset->SpriteMaterial->MainTexture, nullptr);  // the template's material is copied
  // The template's sprite entry stays unnamed too, so the next asset starts from an unchanged one.
  EXPECT_TRUE(templateAsset->Sprites[0].Name.empty());
}

}  // namespace
}  // namespace Kelvora::App
