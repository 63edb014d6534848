// EmptyManagerFactory: the manager factory of the runnable app until the domain managers exist.
// Its data steps create nothing but a member manager with nobody signed in (no member data, so
// no sign-in: SignedIn is false, Current throws InvalidOperationException "Attempted to access
// signed-in member when no member is signed in."); no database, photo, sphere or project
// manager is ever set. Its e-mail manager cannot send: every send fails with
// InvalidOperationException "The e-mail manager has not been created.", and no text is read as
// an address.
//
//   AppManager::SetManagerFactory(std::make_shared<EmptyManagerFactory>());
//
// Thread rule: as IManagerFactory's.
#pragma once

#include <memory>

#include "Kelvora.App/IManagerFactory.h"

namespace Kelvora::App::Main {

class EmptyManagerFactory final : public IManagerFactory {
 public:
  [[nodiscard]] std::shared_ptr<IEmailManager> CreateEmailManager() override;
  [[nodiscard]] Platform::Task<> CreateDatabaseManager() override;
  [[nodiscard]] Platform::Task<> CreateMemberManager() override;
  [[nodiscard]] Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) override;
  [[nodiscard]] Platform::Task<> CreateSphereManager() override;
  [[nodiscard]] Platform::Task<> CreateProjectManager() override;
};

}  // namespace Kelvora::App::Main
