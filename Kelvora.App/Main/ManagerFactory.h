// ManagerFactory: the manager factory of the runnable app. Its steps create the real managers
// over the service named by Settings::BaseApiUrl: the database manager (libcurl client), the
// member manager, the photo manager, the sphere manager, the project manager, and an e-mail
// manager sending through the database client. The photo manager works over the photo store
// the settings name (Settings::S3PhotoBucket and S3IdentityPoolId, and the deployment's
// S3Endpoint and S3IdentityEndpoint for a local store); its first load reads the role of
// Settings::SystemImagesMember from the service, which must exist.
// Each step retried after an outage reloads the manager it created (the managers' Create).
//
//   AppManager::SetManagerFactory(std::make_shared<ManagerFactory>());
//
// Thread rule: as IManagerFactory's.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IManagerFactory.h"

namespace Kelvora::App::Main {

class ManagerFactory final : public IManagerFactory {
 public:
  [[nodiscard]] std::shared_ptr<IEmailManager> CreateEmailManager() override;
  [[nodiscard]] Platform::Task<> CreateDatabaseManager() override;
  [[nodiscard]] Platform::Task<> CreateMemberManager() override;
  [[nodiscard]] Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) override;
  [[nodiscard]] Platform::Task<> CreateSphereManager() override;
  [[nodiscard]] Platform::Task<> CreateProjectManager() override;
};

}  // namespace Kelvora::App::Main
