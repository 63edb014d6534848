// IPhotoManager: what the shell and the screens call of the photo manager (photo storage and caches); the manager
// implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation
// says.
#pragma once

namespace Kelvora::App {

class IPhotoManager {
 public:
  virtual ~IPhotoManager() = default;

 protected:
  IPhotoManager() = default;
  IPhotoManager(const IPhotoManager&) = delete;
  IPhotoManager& operator=(const IPhotoManager&) = delete;
};

}  // namespace Kelvora::App
