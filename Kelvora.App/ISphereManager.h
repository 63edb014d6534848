// ISphereManager: what the shell and the screens call of the sphere manager (the sphere graph); the manager implements
// it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation says.
#pragma once

namespace Kelvora::App {

class ISphereManager {
 public:
  virtual ~ISphereManager() = default;

 protected:
  ISphereManager() = default;
  ISphereManager(const ISphereManager&) = delete;
  ISphereManager& operator=(const ISphereManager&) = delete;
};

}  // namespace Kelvora::App
