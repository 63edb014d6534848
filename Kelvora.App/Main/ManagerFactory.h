// ManagerFactory: the manager factory of the runnable app, its composition root: the one place
// that picks the managers' implementations and hands each what it needs. Its steps create the
// real managers over the service named by Settings::BaseApiUrl: the popup manager, an e-mail
// manager sending through the database client, the database manager (libcurl client; its cache
// loader goes to the member, sphere and project managers), the member manager, the photo
// manager, the sphere manager and the project manager. Each fills its slot and registers its
// handlers; the managers reach each other through the slots' interfaces. The photo manager works
// over the photo store the settings name (PhotoStore); its first load reads the role of
// Settings::SystemImagesMember from the service, which must exist.
// Each step retried after an outage loads again the caches of the manager it made.
//
//   AppManager::SetManagerFactory(std::make_shared<ManagerFactory>());
//
// Thread rule: as IManagerFactory's.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IManagerFactory.h"

namespace Platform {
class StorageClient;
}

namespace Kelvora::App::Main {

class ManagerFactory final : public IManagerFactory {
 public:
  [[nodiscard]] std::shared_ptr<IPopupManager> CreatePopupManager() override;
  [[nodiscard]] std::shared_ptr<IEmailManager> CreateEmailManager() override;
  [[nodiscard]] Platform::Task<> CreateDatabaseManager() override;
  [[nodiscard]] Platform::Task<> CreateMemberManager() override;
  [[nodiscard]] Platform::Task<> CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) override;
  [[nodiscard]] Platform::Task<> CreateSphereManager() override;
  [[nodiscard]] Platform::Task<> CreateProjectManager() override;

  // The photo store of a run: S3 in Settings::AwsRegion with credentials from the identity pool
  // Settings::S3IdentityPoolId, at the deployment's Settings::S3Endpoint and
  // Settings::S3IdentityEndpoint when it names a local store. An empty pool id throws
  // ArgumentException.
  [[nodiscard]] static std::shared_ptr<Platform::StorageClient> PhotoStore();

 private:
  // The managers this factory made, as what they are (a retried step reloads its own).
  std::shared_ptr<AppManager::DatabaseManager> database_;
  std::shared_ptr<AppManager::MemberManager> members_;
  std::shared_ptr<AppManager::PhotoManager> photos_;
  std::shared_ptr<AppManager::SphereManager> spheres_;
  std::shared_ptr<AppManager::ProjectManager> projects_;
};

}  // namespace Kelvora::App::Main
