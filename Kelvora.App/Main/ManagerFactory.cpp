#include "Kelvora.App/Main/ManagerFactory.h"

#include <utility>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Email/EmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"

namespace Kelvora::App::Main {

std::shared_ptr<IEmailManager> ManagerFactory::CreateEmailManager() {
  return std::make_shared<AppManager::EmailManager>();
}
Platform::Task<> ManagerFactory::CreateDatabaseManager() { return AppManager::DatabaseManager::Create(); }
Platform::Task<> ManagerFactory::CreateMemberManager() { return AppManager::MemberManager::Create(); }
Platform::Task<> ManagerFactory::CreatePhotoManager(std::shared_ptr<Platform::GameObject> managerObject) {
  return AppManager::PhotoManager::Create(std::move(managerObject));
}
Platform::Task<> ManagerFactory::CreateSphereManager() { return AppManager::SphereManager::Create(); }
Platform::Task<> ManagerFactory::CreateProjectManager() { return AppManager::ProjectManager::Create(); }

}  // namespace Kelvora::App::Main
