// IPhotoManager: what the shell and the screens call of the photo manager (photo storage and caches); the manager
// implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation
// says.
#pragma once

#include <memory>
#include <string>

#include "Platform/Async/Task.h"

namespace Platform {
class Image;
}

namespace Kelvora::App {

class IPhotoManager {
 public:
  virtual ~IPhotoManager() = default;

  // Shows the photo stored under photoPath ("501/Work/3.jpg") in image once it is available
  // (memory cache, disk cache, else a download); an image destroyed meanwhile is left alone.
  // Main thread.
  [[nodiscard]] virtual Platform::Task<> GetPhoto(const std::string& photoPath,
                                                  std::shared_ptr<Platform::Image> image) = 0;

 protected:
  IPhotoManager() = default;
  IPhotoManager(const IPhotoManager&) = delete;
  IPhotoManager& operator=(const IPhotoManager&) = delete;
};

}  // namespace Kelvora::App
