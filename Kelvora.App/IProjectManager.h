// IProjectManager: what the shell and the screens call of the project manager (projects, roles, activity); the manager
// implements it and AppManager holds it in its slot. Tests plug a fake into the slot. Thread rule: as each operation
// says.
#pragma once

namespace Kelvora::App {

class IProjectManager {
 public:
  virtual ~IProjectManager() = default;

 protected:
  IProjectManager() = default;
  IProjectManager(const IProjectManager&) = delete;
  IProjectManager& operator=(const IProjectManager&) = delete;
};

}  // namespace Kelvora::App
