// IPhotoManager: what the shell, the screens, the widgets, the data types, the domain operations
// and the sphere manager call of the photo manager (photo storage and caches, the gallery pick,
// rich-text sprites, the system images); the manager implements it and AppManager holds it in
// its slot. Tests plug a fake into the slot.
//
//   co_await AppManager::Photos()->GetPhoto("501/Work/3.jpg", image);
//   auto sprite = co_await AppManager::Photos()->GetPhoto("501/Work/3.jpg");   // null: abandoned
//   auto path = co_await AppManager::Photos()->SavePhoto(row, sprite, Data::PhotoType::Jpg);
//   auto picked = co_await AppManager::Photos()->PickPhoto(true);             // null: cancelled
//
// Thread rule: main thread only; the answers resume there.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/Data/PhotoType.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Async/Task.h"

namespace Platform {
class Image;
class Sprite;
}  // namespace Platform

namespace Kelvora::App {

class IPhotoManager {
 public:
  using SpritePtr = std::shared_ptr<Platform::Sprite>;

  virtual ~IPhotoManager() = default;

  // The photo stored under photoPath: memory cache, disk cache, else one shared download; null
  // when the download was abandoned. An empty path fails with ArgumentNullException("photoPath").
  [[nodiscard]] virtual Platform::Task<SpritePtr> GetPhoto(std::string photoPath) = 0;
  // Shows the photo stored under photoPath ("501/Work/3.jpg") in image once it is available; an
  // image destroyed meanwhile is left alone.
  [[nodiscard]] virtual Platform::Task<> GetPhoto(const std::string& photoPath,
                                                  std::shared_ptr<Platform::Image> image) = 0;
  // Caches the picture under the row's storage path and uploads it encoded by type; answers the
  // path.
  [[nodiscard]] virtual Platform::Task<std::string> SavePhoto(std::shared_ptr<Client::Tables::DbMemberPhotos> dbPhoto,
                                                              SpritePtr photo, Data::PhotoType type) = 0;
  // Lets the user pick a gallery picture, cropped or confirmed in a popup; null when cancelled.
  [[nodiscard]] virtual Platform::Task<SpritePtr> PickPhoto(bool crop) = 0;
  // Makes the photo available to rich text as the sprite asset named by its path.
  [[nodiscard]] virtual Platform::Task<> LoadSpriteAsset(std::string photoPath) = 0;
  // The photo list of the system-images member (null before the manager loaded it).
  [[nodiscard]] virtual std::shared_ptr<Client::DbList<Client::Tables::DbMemberPhotos>> SystemImages() const = 0;

 protected:
  IPhotoManager() = default;
  IPhotoManager(const IPhotoManager&) = delete;
  IPhotoManager& operator=(const IPhotoManager&) = delete;
};

}  // namespace Kelvora::App
