// IManagerFactory: how start-up creates the data managers. Set with
// AppManager::SetManagerFactory before AppManager::Initialize.
//
//   AppManager::SetManagerFactory(std::make_shared<ManagerFactory>());
//   co_await AppManager::Initialize();
//
// CreateEmailManager is called by the application object's constructor and answers the e-mail
// manager (which the constructor stores in its slot). The other five are called by Initialize on
// the main thread, one after another, each after the last one's task ended: each builds its
// manager (which fills its slot and registers its handlers with AddOtherLoadHandler /
// AddOtherCleanupHandler) and answers the task of its first cache load. After a service outage
// Initialize calls the same step again: when its manager already exists, the step only loads its
// cache again (it never builds a second manager).
// Thread rule: as above. Ownership: held by AppManager from SetManagerFactory on.
#pragma once

#include <memory>

#include "Kelvora.App/Managers/IEmailManager.h"
#include "Platform/Async/Task.h"

namespace Platform {
class GameObject;
}

namespace Kelvora::App {

class IManagerFactory {
 public:
  virtual ~IManagerFactory() = default;
  [[nodiscard]] virtual std::shared_ptr<IEmailManager> CreateEmailManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateDatabaseManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateMemberManager() = 0;
  // managerObject: the kept "Manager" object, the carrier of the photo manager's routines.
  [[nodiscard]] virtual Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) = 0;
  [[nodiscard]] virtual Platform::Task<> CreateSphereManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateProjectManager() = 0;
};

}  // namespace Kelvora::App
