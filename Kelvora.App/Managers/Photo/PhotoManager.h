// AppManager::PhotoManager: the one service that downloads, caches, uploads and picks photos,
// and makes them available to rich text.
//
//   auto manager = std::make_shared<AppManager::PhotoManager>(storage);  // the composition root
//   co_await manager->Load();                                      // start-up: the system images
//   co_await AppManager::Photos()->GetPhoto("501/Work/3.jpg", image);
//   auto sprite = co_await AppManager::Photos()->GetPhoto("501/Work/3.jpg");  // null: abandoned
//   auto path = co_await AppManager::Photos()->SavePhoto(row, sprite, Data::PhotoType::Jpg);
//   auto picked = co_await AppManager::Photos()->PickPhoto(true);  // null: cancelled or closed
//   co_await AppManager::Photos()->LoadSpriteAsset(path);          // "<sprite=\"" + path + "\" index=0>"
//
// A photo's storage path ("<role>/<album>/<num>.jpg") is its object key in the bucket
// Settings::S3PhotoBucket and its file below Settings::PhotoCacheFolder of the data folder;
// sprites and textures are named by it. A path is downloaded at most once at a time, however
// many callers ask: they share one PhotoTask. A finished download leaves the map whatever its
// outcome, so a failed or abandoned one is asked for again by the next request. A path that
// DbMemberPhotos::IsSafeRelativePath refuses (an album such as "../../x") is never read from
// or written to disk: it is kept in memory and downloaded only (warned once per use).
// The memory cache is cut back to the Settings::PhotoCacheMax most recently used photos when
// a home screen loads; the disk cache is not trimmed.
// The member manager (for the system images) and the popup manager (for the pick) are read from
// their slots; the photo store is given at construction.
// Thread rule: main thread only; the storage client's answers and the gallery's resume there.
// Every operation on the caches, the downloads, the uploads and the picks checks it and fails
// with InvalidOperationException "{0} can only be called from the main thread." elsewhere (a
// task-returning one through its task); Create, Load and SystemImages run wherever start-up does.
// Ownership: held by the AppManager slot for the life of the app; operations keep it alive.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kelvora.App/Data/DatedValue.h"
#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Object.h"
#include "Platform/Media/Sprite.h"
#include "Platform/Media/Texture.h"
#include "Platform/Services/StorageClient.h"

namespace Platform {
class GameObject;
class SpriteAsset;
}  // namespace Platform

namespace Kelvora::App {

class AppManager::PhotoManager final : public IPhotoManager,
                                       public IScreenLoadedHandler,
                                       public std::enable_shared_from_this<AppManager::PhotoManager> {
 public:
  using DbMemberPhotos = Client::Tables::DbMemberPhotos;

  // One download in flight: its outcome and the image controls waiting for it.
  struct PhotoTask {
    Platform::TaskCompletionSource<SpritePtr> Source;
    Platform::Task<SpritePtr> Task = Source.GetTask();
    std::vector<Platform::ObjectHandle<Platform::Object>> WaitingObjects;
  };

  // Registers the app's template of rich-text sprite assets as the resource
  // "SpriteAssetTemplate" (one entry, the material "Sprite"), unless one is registered. Load
  // calls it.
  static void RegisterSpriteAssetTemplate();

  // Empty caches over the store. A null store throws ArgumentNullException("storage").
  explicit PhotoManager(std::shared_ptr<Platform::StorageClient> storage);
  ~PhotoManager() override;

  // The start-up step: registers the sprite-asset template, then reads the role
  // CreateID(Settings::SystemImagesMember, 0) through the member slot's GetRole and keeps its
  // photo list as SystemImages. Fails as GetRole does (InvalidOperationException while the member
  // slot is empty); run again after an outage it reads the role again.
  [[nodiscard]] Platform::Task<> Load();
  // The photo list of the system-images member (null before Load).
  [[nodiscard]] std::shared_ptr<Client::DbList<DbMemberPhotos>> SystemImages() const override { return systemImages_; }

  // The photo: memory cache, disk cache, else the shared download; null when the download was
  // abandoned. An empty path fails with ArgumentNullException("photoPath").
  [[nodiscard]] Platform::Task<SpritePtr> GetPhoto(std::string photoPath) override;
  // Shows the photo in image once it is there; an image destroyed meanwhile, or no photo,
  // leaves the image as it is. A failed download fails the task and leaves the image.
  [[nodiscard]] Platform::Task<> GetPhoto(const std::string& photoPath,
                                          std::shared_ptr<Platform::Image> image) override;

  // Puts the picture into both caches under the row's path (replacing an older one), then
  // uploads it encoded by type with canned access "private". Answers the path; a failed upload
  // fails it and leaves the picture cached. A null row or picture fails with
  // ArgumentNullException("dbPhoto" / "photo").
  [[nodiscard]] Platform::Task<std::string> SavePhoto(std::shared_ptr<DbMemberPhotos> dbPhoto, SpritePtr photo,
                                                      Data::PhotoType type) override;

  // Lets the user pick a gallery picture, then frame it (crop) or confirm it; answers a new
  // sprite over the picture scaled to fit Settings::MaxPhotoSize, or null when the pick was
  // cancelled or failed, a popup closed without a result, or a later PickPhoto replaced it.
  [[nodiscard]] Platform::Task<SpritePtr> PickPhoto(bool crop) override;

  // Makes the photo available to rich text as the sprite asset named by its path (once per
  // path; nothing when no photo came). The template is the resource "SpriteAssetTemplate";
  // without it the task fails with InvalidOperationException.
  [[nodiscard]] Platform::Task<> LoadSpriteAsset(std::string photoPath) override;

  // The trim of the memory cache after a home screen loaded; completes at once.
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  // The trim itself, for the screen just loaded: on a home screen, only the PhotoCacheMax
  // most recently used photos stay in memory.
  void TrimCache(ScreenName screen);

  // --- the parts, for tests and the callers above ---
  // The cached photo (memory, else disk); a read counts as a use. Throws
  // ArgumentNullException("photoPath") for an empty path.
  bool TryGetCachedPhoto(const std::string& photoPath, SpritePtr& sprite);
  // The download of the path, shared by every caller while it runs.
  std::shared_ptr<PhotoTask> GetPhotoTask(const std::string& photoPath);
  // Names the sprite and its texture by path, enters it in the memory cache (releasing an older
  // sprite there) and writes the disk file.
  void StorePhoto(const std::string& photoPath, SpritePtr sprite);
  // Scales the texture in place so neither side exceeds Settings::MaxPhotoSize, keeping the
  // ratio (computed in single precision, truncated, never below 1 pixel).
  static void ResizePhoto(Platform::Texture& texture);
  // The size ResizePhoto gives a width by height picture.
  [[nodiscard]] static std::pair<int, int> ResizedSize(int width, int height);
  // Releases the sprite and its texture (the manager's references; other holders keep theirs).
  static void Destroy(SpritePtr& sprite);

  [[nodiscard]] std::size_t CachedCount() const noexcept { return photoCache_.size(); }
  [[nodiscard]] bool IsDownloading(const std::string& photoPath) const { return getPhotoTasks_.contains(photoPath); }

 private:
  using PickSource = Platform::TaskCompletionSource<SpritePtr>;

  [[nodiscard]] Platform::Task<> Download(std::string photoPath, std::shared_ptr<PhotoTask> entry);
  [[nodiscard]] Platform::Task<> RunPick(std::shared_ptr<PickSource> pick, bool crop);
  void ConfirmPhoto(std::shared_ptr<PickSource> pick, bool crop, std::shared_ptr<Platform::Texture> texture);
  // Answers the pick: none without a picture, else a new sprite over it scaled to fit.
  static void CompletePick(const std::shared_ptr<PickSource>& pick, const std::shared_ptr<Platform::Texture>& picture);
  void FinishDownload(const std::string& photoPath, const std::shared_ptr<PhotoTask>& entry);
  // The disk file of the path, or nothing (warned) when the path may not touch the disk.
  [[nodiscard]] static std::optional<std::string> DiskName(const std::string& photoPath);

  std::shared_ptr<Platform::StorageClient> storage_;
  std::unordered_map<std::string, std::shared_ptr<PhotoTask>> getPhotoTasks_;
  std::unordered_map<std::string, Data::DatedValue<SpritePtr>> photoCache_;
  std::shared_ptr<PickSource> photoPickTask_;
  bool cropPickedPhoto_ = false;
  Platform::Subscription popupClosed_;
  std::shared_ptr<Platform::SpriteAsset> spriteAssetTemplate_;
  std::shared_ptr<Client::DbList<DbMemberPhotos>> systemImages_;
};

}  // namespace Kelvora::App
