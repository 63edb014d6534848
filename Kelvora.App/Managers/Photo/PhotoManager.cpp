/*
 * Supplies photos as sprites, from memory, disk or the photo store, and takes new ones from the
 * gallery to the store. A request tries the memory map, then the disk cache, and then joins or
 * starts a download, which fills both caches and completes the task its callers await. Picks run
 * through a dialog and a popup into one completion source, which a newer pick replaces. The maps
 * have no lock, so the methods that use them check for the main thread. Load registers the
 * template that LoadSpriteAsset later copies.
 */
#include "Kelvora.App/Managers/Photo/PhotoManager.h"

#include <algorithm>
#include <exception>
#include <span>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/Popups/ImageCropPopupScript.h"
#include "Kelvora.App/UI/Popups/UploadPopupScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Resources.h"
#include "Platform/Engine/SpriteAsset.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App {

namespace {

using Platform::Format;
using Platform::Log;
using SpritePtr = AppManager::PhotoManager::SpritePtr;

constexpr std::string_view kSpriteAssetTemplate = "SpriteAssetTemplate";
// Where the top of an inline photo sits above the baseline, as a share of its height.
constexpr float kSpriteOffsetShare = 0.8648437f;

// The path becomes the name of both objects. The sprite must not be null, while its texture may
// be.
void NameBy(const SpritePtr& sprite, const std::string& photoPath) {
  sprite->SetName(photoPath);
  if (sprite->GetTexture()) sprite->GetTexture()->SetName(photoPath);
}

}  // namespace

// Does nothing when the template is already there, so Load may run again. The template holds one
// blank sprite entry and a material without a texture; LoadSpriteAsset fills in copies of them.
void AppManager::PhotoManager::RegisterSpriteAssetTemplate() {
  if (Platform::Resources::Load<Platform::SpriteAsset>(kSpriteAssetTemplate)) return;
  auto asset = std::make_shared<Platform::SpriteAsset>();
  asset->Sprites.emplace_back();
  asset->SpriteMaterial = std::make_shared<Platform::Material>(Platform::Material{"Sprite", nullptr});
  Platform::Resources::Register(std::string(kSpriteAssetTemplate), std::move(asset));
}

AppManager::PhotoManager::PhotoManager(std::shared_ptr<Platform::StorageClient> storage)
    : storage_(std::move(storage)) {
  if (!storage_) throw Platform::ArgumentNullException("storage");
}

AppManager::PhotoManager::~PhotoManager() = default;

// Holding self keeps the manager alive across the await. This needs a manager owned by a
// shared_ptr, since shared_from_this throws otherwise. If the role can't be read, systemImages_
// keeps its former value.
Platform::Task<> AppManager::PhotoManager::Load() {
  auto self = shared_from_this();
  RegisterSpriteAssetTemplate();
  auto reading = Members()->GetRole(Client::Tables::DbMemberRoleMaster::CreateID(Settings::SystemImagesMember(), 0));
  auto role = co_await std::move(reading);
  self->systemImages_ = role->MemberPhotosList();
}

// --- caches ---

std::optional<std::string> AppManager::PhotoManager::DiskName(const std::string& photoPath) {
  // The photo path doubles as a relative file path under the cache folder, so one that fails the
  // check gets no file. Callers take nullopt to mean memory only.
  if (!DbMemberPhotos::IsSafeRelativePath(photoPath)) {
    Log::Warning(Format("The photo path {0} is kept in memory only: it is no safe file name.", photoPath));
    return std::nullopt;
  }
  return std::string(Settings::PhotoCacheFolder) + "/" + photoPath;
}

// Looks in memory first, then on disk. True means the photo was found; on a miss the sprite is
// left null, even if the caller passed one in.
bool AppManager::PhotoManager::TryGetCachedPhoto(const std::string& photoPath, SpritePtr& sprite) {
  Utilities::CheckMainThread("TryGetCachedPhoto");
  if (photoPath.empty()) throw Platform::ArgumentNullException("photoPath");
  sprite.reset();
  if (const auto found = photoCache_.find(photoPath); found != photoCache_.end()) {
    sprite = found->second.Value();
    return true;
  }
  const auto name = DiskName(photoPath);
  if (!name) return false;
  const auto file = FileUtils::Resolve(*name);
  std::shared_ptr<Platform::Texture> texture;
  // An unresolved name, a missing file and an unreadable one all count as a miss, so GetPhoto goes
  // on to download.
  if (!file || !FileUtils::TryLoadTextureFromFile(*file, texture)) return false;
  sprite = Extensions::CreateSprite(texture);
  NameBy(sprite, photoPath);
  // A disk hit moves into memory, so the next request skips the file. The map may outgrow its
  // limit this way until TrimCache runs.
  photoCache_.insert_or_assign(photoPath, Data::DatedValue<SpritePtr>(sprite));
  return true;
}

// Puts the photo in memory first and on disk second, so a failed write costs only the disk copy.
// The sprite needs a texture, because the file is written from it.
void AppManager::PhotoManager::StorePhoto(const std::string& photoPath, SpritePtr sprite) {
  Utilities::CheckMainThread("StorePhoto");
  // Storing the same sprite again must not destroy it, so only a different older one is removed.
  if (const auto found = photoCache_.find(photoPath); found != photoCache_.end() && found->second.Peek() != sprite) {
    auto older = found->second.Peek();
    photoCache_.erase(found);
    Destroy(older);
  }
  NameBy(sprite, photoPath);
  photoCache_.insert_or_assign(photoPath, Data::DatedValue<SpritePtr>(sprite));
  const auto name = DiskName(photoPath);
  if (!name) return;
  if (const auto file = FileUtils::Resolve(*name)) {
    try {
      FileUtils::SaveTextureToFile(*file, *sprite->GetTexture());
    } catch (const std::exception& e) {
      // An extension other than ".jpg" or ".png": the photo stays in memory only.
      Log::Warning(Format("The photo {0} was not written to disk: {1}", photoPath, e.what()));
    }
  }
}

// Drops only the reference passed in; the picture lives on while an image or another holder has
// it. The map entry has to be erased separately, as both callers do.
void AppManager::PhotoManager::Destroy(SpritePtr& sprite) {
  // Sprites and textures are shared values here: releasing them is the manager's part.
  sprite.reset();
}

Platform::Task<> AppManager::PhotoManager::OnScreenLoaded(const Data::Args& /*data*/) {
  TrimCache(Screens()->CurrentScreen());
  return Platform::Task<>::CompletedTask();
}

// Trims memory only on a home screen, down to the most recently used entries. With a limit of 100
// and 130 photos, the 30 least recently used go. Their disk files stay, so such a photo can come
// back without a download.
void AppManager::PhotoManager::TrimCache(ScreenName screen) {
  Utilities::CheckMainThread("TrimCache");
  const bool home =
      std::find(Settings::HomeScreens.begin(), Settings::HomeScreens.end(), screen) != Settings::HomeScreens.end();
  const auto keep = static_cast<std::size_t>(Settings::PhotoCacheMax);
  if (!home || photoCache_.size() <= keep) return;
  // Times and paths are copied out first, because entries are erased from the map below and it
  // can't be sorted by use itself.
  std::vector<std::pair<Platform::DateTime, std::string>> byUse;
  byUse.reserve(photoCache_.size());
  for (const auto& [path, entry] : photoCache_) byUse.emplace_back(entry.LastAccess(), path);
  // Newest first, so the positions from keep onward are the ones to drop.
  std::stable_sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = keep; i < byUse.size(); ++i) {
    const auto found = photoCache_.find(byUse[i].second);
    auto sprite = found->second.Peek();
    photoCache_.erase(found);
    Destroy(sprite);
  }
}

// --- downloads ---

Platform::Task<SpritePtr> AppManager::PhotoManager::GetPhoto(std::string photoPath) {
  Utilities::CheckMainThread("GetPhoto");
  auto self = shared_from_this();
  SpritePtr sprite;
  if (self->TryGetCachedPhoto(photoPath, sprite)) co_return sprite;
  // The local entry keeps the task alive after FinishDownload has taken it out of the map.
  const auto entry = self->GetPhotoTask(photoPath);
  co_return co_await entry->Task;
}

// Shows the photo in an image that may disappear while the download runs. The path is copied
// because a reference could dangle after the first suspension.
Platform::Task<> AppManager::PhotoManager::GetPhoto(const std::string& photoPath,
                                                    std::shared_ptr<Platform::Image> image) {
  Utilities::CheckMainThread("GetPhoto");
  auto self = shared_from_this();
  const std::string path = photoPath;
  // From here on only the handle refers to the image. Keeping the shared_ptr would hold the image
  // alive and hide from Download that nobody waits for it.
  const Platform::ObjectHandle<Platform::Image> target(image);
  image.reset();
  SpritePtr sprite;
  if (!self->TryGetCachedPhoto(path, sprite)) {
    const auto entry = self->GetPhotoTask(path);
    // Registering the image lets Download skip decoding when every registered image is gone.
    entry->WaitingObjects.emplace_back(target.Get());
    sprite = co_await entry->Task;
  }
  // The image may be gone by now, and the sprite is null when the download was dropped.
  if (auto shown = target.Get(); shown && sprite) shown->SetSprite(std::move(sprite));
}

// Requests for one path share one download: the first starts it, and later ones get the same entry
// until it ends.
std::shared_ptr<AppManager::PhotoManager::PhotoTask> AppManager::PhotoManager::GetPhotoTask(
    const std::string& photoPath) {
  Utilities::CheckMainThread("GetPhotoTask");
  if (const auto found = getPhotoTasks_.find(photoPath); found != getPhotoTasks_.end()) return found->second;
  auto entry = std::make_shared<PhotoTask>();
  // The entry must be in the map before Download starts. A download that finished at once would
  // otherwise find nothing to remove, and its finished entry would then stay for good.
  getPhotoTasks_.emplace(photoPath, entry);
  Platform::Forget(Download(photoPath, entry));
  return entry;
}

// Comparing the entry as well as the path keeps a download from removing a newer one for the same
// photo.
void AppManager::PhotoManager::FinishDownload(const std::string& photoPath, const std::shared_ptr<PhotoTask>& entry) {
  if (const auto found = getPhotoTasks_.find(photoPath); found != getPhotoTasks_.end() && found->second == entry)
    getPhotoTasks_.erase(found);
}

// Nobody awaits this task, so each outcome has to reach the callers through entry->Source: a
// sprite, null or an exception.
Platform::Task<> AppManager::PhotoManager::Download(std::string photoPath, std::shared_ptr<PhotoTask> entry) {
  auto self = shared_from_this();
  std::optional<Platform::GetObjectResponse> response;
  std::exception_ptr failure;
  try {
    auto request = self->storage_->GetObject(Settings::S3PhotoBucket(), photoPath);
    response = co_await std::move(request);
  } catch (...) {
    // Kept for later, so that fetch and decode errors share the reporting at the end, after the
    // entry has been removed and the waiting images checked.
    failure = std::current_exception();
  }
  // Every outcome ends the download: a later request asks the store again.
  self->FinishDownload(photoPath, entry);
  const auto& waiting = entry->WaitingObjects;
  // An empty list means that no image registered, as with the GetPhoto that returns a sprite, so
  // the work goes on. When images did register and none is left, the answer is null and nothing is
  // decoded or cached.
  if (!waiting.empty() &&
      std::none_of(waiting.begin(), waiting.end(), [](const auto& o) { return o.Get() != nullptr; })) {
    entry->Source.SetResult(nullptr);
    co_return;
  }
  if (!failure) {
    try {
      if (!response->ResponseStream)
        throw Platform::FileNotFoundException("No response stream from the S3 server", photoPath);
      const auto& body = *response->ResponseStream;
      // Without a declared length, the body's own size is used and the length check passes.
      const auto declared = response->ContentLength.value_or(static_cast<std::int64_t>(body.size()));
      // A cut-off body is refused: 900 bytes of a declared 1000 throw. A longer one is accepted,
      // but only the declared bytes are decoded.
      if (static_cast<std::int64_t>(body.size()) < declared)
        throw Platform::FileLoadException(Format("Only read {0} bytes of photo, expected {1}", body.size(), declared),
                                          photoPath);
      auto texture = std::make_shared<Platform::Texture>(1, 1);
      // An undecodable body leaves the 1 by 1 texture (a warning names the reason).
      texture->LoadImage(
          std::span(reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<std::size_t>(declared)));
      auto sprite = Extensions::CreateSprite(texture);
      // Stored before the result is set, so a caller that resumes at once already finds the photo
      // in the cache.
      self->StorePhoto(photoPath, sprite);
      entry->Source.SetResult(std::move(sprite));
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  Log::Warning(Format("Exception for {0}: {1}", photoPath, Platform::DescribeException(failure)));
  entry->Source.SetException(failure);
}

// --- uploads ---

Platform::Task<std::string> AppManager::PhotoManager::SavePhoto(std::shared_ptr<DbMemberPhotos> dbPhoto,
                                                                SpritePtr photo, Data::PhotoType type) {
  Utilities::CheckMainThread("SavePhoto");
  auto self = shared_from_this();
  if (!dbPhoto) throw Platform::ArgumentNullException("dbPhoto");
  if (!photo || !photo->GetTexture()) throw Platform::ArgumentNullException("photo");
  const auto path = Extensions::GetPath(*dbPhoto, type);
  // The caches are filled before the upload, so the photo can be shown without a download while
  // the transfer runs.
  self->StorePhoto(path, photo);
  const auto& texture = *photo->GetTexture();
  // The encoding here and the content type below depend on the same test and must change together.
  const auto bytes = type == Data::PhotoType::Jpg ? texture.EncodeToJPG() : texture.EncodeToPNG();
  auto upload = self->storage_->PostObject(Settings::S3PhotoBucket(), path, std::string(bytes.begin(), bytes.end()),
                                           type == Data::PhotoType::Jpg ? "image/jpeg" : "image/png", "private");
  co_await std::move(upload);
  co_return path;
}

// --- picks ---

Platform::Task<SpritePtr> AppManager::PhotoManager::PickPhoto(bool crop) {
  Utilities::CheckMainThread("PickPhoto");
  auto pick = std::make_shared<PickSource>();
  // The new pick takes its place before the old one is answered, so code resumed by that answer
  // already sees the new pick.
  auto replaced = std::exchange(photoPickTask_, pick);
  cropPickedPhoto_ = crop;
  // A replaced pick answers none instead of never.
  if (replaced) replaced->TrySetResult(nullptr);
  // The task is taken before pick is moved into RunPick, which leaves the local pointer empty.
  auto answer = pick->GetTask();
  Platform::Forget(RunPick(std::move(pick), crop));
  return answer;
}

// A failed dialog is logged and then treated like a cancelled one: the texture stays null and the
// pick answers none.
Platform::Task<> AppManager::PhotoManager::RunPick(std::shared_ptr<PickSource> pick, bool crop) {
  auto self = shared_from_this();
  std::shared_ptr<Platform::Texture> texture;
  try {
    auto picking = Platform::ServiceLocator::GetNativeDialogs()->PickGalleryImage();
    texture = co_await std::move(picking);
  } catch (const std::exception& e) {
    Log::Warning(Format("The gallery pick failed: {0}", e.what()));
  }
  // A newer pick may have started while the gallery was open. Only the latest may show a popup.
  if (self->photoPickTask_ != pick) co_return;  // replaced meanwhile: already answered none
  if (!texture) {
    CompletePick(pick, nullptr);
    co_return;
  }
  self->ConfirmPhoto(std::move(pick), crop, std::move(texture));
}

// Ends a pick from a gallery result or a popup. It works without the manager, so the popup
// handlers need to capture only the pick. TrySetResult makes a late call harmless when a
// replacement has already answered.
void AppManager::PhotoManager::CompletePick(const std::shared_ptr<PickSource>& pick,
                                            const std::shared_ptr<Platform::Texture>& picture) {
  if (!picture) {
    pick->TrySetResult(nullptr);
    return;
  }
  // The texture is resized in place before the sprite is made, so the sprite is created at the
  // final size.
  ResizePhoto(*picture);
  pick->TrySetResult(Extensions::CreateSprite(picture));
}

void AppManager::PhotoManager::ConfirmPhoto(std::shared_ptr<PickSource> pick, bool crop,
                                            std::shared_ptr<Platform::Texture> texture) {
  // Each branch subscribes before Initialize, so a close during initialisation is not missed. The
  // subscription lives in a member because the popup closes after this method has returned.
  try {
    if (crop) {
      auto popup = Popups()->Show<UI::Popups::ImageCropPopupScript>();
      popupClosed_ = popup->OnClose().Subscribe(
          [pick](const std::shared_ptr<Platform::Texture>& cropped) { CompletePick(pick, cropped); });
      popup->Initialize(std::move(texture));
    } else {
      auto popup = Popups()->Show<UI::Popups::UploadPopupScript>();
      // The handler shares the texture, keeping it alive until the member decides; a refusal turns
      // into a null picture, which answers none.
      popupClosed_ = popup->OnClose().Subscribe(
          [pick, texture](bool confirmed) { CompletePick(pick, confirmed ? texture : nullptr); });
      popup->Initialize(Extensions::CreateSprite(texture));
    }
  } catch (...) {
    // Passing the error to the pick ends the caller's wait, which would otherwise never finish if
    // no popup opened.
    pick->TrySetException(std::current_exception());
  }
}

// Fits a size within the limit on both sides and keeps its proportions; smaller sizes pass
// unchanged. With a limit of 1000, 4000 by 3000 has the ratio 0.75 and becomes 1000 by 750.
std::pair<int, int> AppManager::PhotoManager::ResizedSize(int width, int height) {
  const int limit = Settings::MaxPhotoSize;
  if (width <= limit && height <= limit) return {width, height};
  // Squares skip the ratio, so rounding can't make the sides differ.
  if (width == height) return {limit, limit};
  if (width > height) {
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    // The cast cuts off fractions, so a very thin photo could reach zero: at a limit of 1000, 5000
    // by 2 gives 0.4, which is raised to 1.
    return {limit, std::max(1, static_cast<int>(ratio * static_cast<float>(limit)))};
  }
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  return {std::max(1, static_cast<int>(ratio * static_cast<float>(limit))), limit};
}

// Changes the texture itself, so everyone who holds it sees the new size. Photos that already fit
// are not resampled.
void AppManager::PhotoManager::ResizePhoto(Platform::Texture& texture) {
  const auto [width, height] = ResizedSize(texture.Width(), texture.Height());
  if (width == texture.Width() && height == texture.Height()) return;
  Extensions::Scale(texture, width, height, Platform::FilterMode::Trilinear);
}

// --- rich text ---

Platform::Task<> AppManager::PhotoManager::LoadSpriteAsset(std::string photoPath) {
  Utilities::CheckMainThread("LoadSpriteAsset");
  auto self = shared_from_this();
  // The hash of the path is the key in the text sprite registry, so it is tested before any photo
  // is loaded.
  const auto hash = Platform::TextSprites::HashCode(photoPath);
  if (Platform::TextSprites::Find(hash)) co_return;
  auto loading = self->GetPhoto(photoPath);
  auto photo = co_await std::move(loading);
  // A dropped download gives no photo. Nothing is registered then, and a later call can try again.
  if (!photo) co_return;
  // Another call may have made it while this one waited for the photo.
  if (Platform::TextSprites::Find(hash)) co_return;
  // Looked up on first use and kept. It throws when RegisterSpriteAssetTemplate has not run.
  if (!self->spriteAssetTemplate_) {
    self->spriteAssetTemplate_ = Platform::Resources::Load<Platform::SpriteAsset>(kSpriteAssetTemplate);
    if (!self->spriteAssetTemplate_)
      throw Platform::InvalidOperationException(
          Format("The resource {0} is not registered.", std::string(kSpriteAssetTemplate)));
  }
  const auto& texture = photo->GetTexture();
  // A copy, because the template serves every photo. The copy still shares the template's material
  // pointer, which is why the material is copied separately below.
  auto asset = std::make_shared<Platform::SpriteAsset>(*self->spriteAssetTemplate_);
  asset->SetName(photoPath);
  asset->SpriteSheet = texture;
  if (asset->Sprites.empty()) asset->Sprites.emplace_back();
  auto& entry = asset->Sprites.front();
  entry.Width = static_cast<float>(texture->Width());
  entry.Height = static_cast<float>(texture->Height());
  // The advance equals the width, so the following text starts right after the photo.
  entry.XAdvance = entry.Width;
  // For a height of 100, the top sits about 86.5 above the baseline and the rest hangs below it.
  entry.YOffset = entry.Height * kSpriteOffsetShare;
  entry.Name = photoPath;
  entry.HashCode = Platform::TextSprites::HashCode(photoPath);
  auto material = self->spriteAssetTemplate_->SpriteMaterial
                      ? std::make_shared<Platform::Material>(*self->spriteAssetTemplate_->SpriteMaterial)
                      : std::make_shared<Platform::Material>();
  material->MainTexture = texture;
  asset->SpriteMaterial = std::move(material);
  asset->SetHashCode(hash);
  // Added last, so a lookup by hash can't find a half-filled asset.
  Platform::TextSprites::Add(std::move(asset));
}

}  // namespace Kelvora::App
