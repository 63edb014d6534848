// IManagerFactory: how start-up creates the managers; the one place that picks their
// implementations (the app's is Main::ManagerFactory, tests have their own). Set with
// AppManager::SetManagerFactory before AppManager::Initialize.
//
//   AppManager::SetManagerFactory(std::make_shared<ManagerFactory>());
//   co_await AppManager::Initialize();
//
// CreatePopupManager and CreateEmailManager are called by the application object's constructor
// and answer those managers (which the constructor stores in their slots). The other five are
// called by Initialize on the main thread, one after another, each after the last one's task
// ended: each builds its manager over the interfaces it needs (the slots of the managers made
// before it, or what the factory kept of them), fills its slot, registers its handlers with
// AddOtherLoadHandler / AddOtherCleanupHandler and answers the task of its first cache load.
// After a service outage Initialize calls the same step again: when its manager already exists,
// the step only loads its cache again (it never builds a second manager).
// Thread rule: as above. Ownership: held by AppManager from SetManagerFactory on.
#pragma once

#include <memory>

#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Platform/Async/Task.h"

namespace Platform {
class GameObject;
}

namespace Kelvora::App {

class IManagerFactory {
 public:
  virtual ~IManagerFactory() = default;
  [[nodiscard]] virtual std::shared_ptr<IPopupManager> CreatePopupManager() = 0;
  [[nodiscard]] virtual std::shared_ptr<IEmailManager> CreateEmailManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateDatabaseManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateMemberManager() = 0;
  // managerObject: the kept "Manager" object, the carrier of the photo manager's routines.
  [[nodiscard]] virtual Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) = 0;
  [[nodiscard]] virtual Platform::Task<> CreateSphereManager() = 0;
  [[nodiscard]] virtual Platform::Task<> CreateProjectManager() = 0;
};

}  // namespace Kelvora::App
