#include "Kelvora.App/Main/ManagerFactory.h"

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/DatabaseManager.h"
#include "Kelvora.App/EmailManager.h"
#include "Kelvora.App/MemberManager.h"
#include "Kelvora.App/ProjectManager.h"
#include "Kelvora.App/SphereManager.h"

namespace Kelvora::App::Main {

std::shared_ptr<IEmailManager> ManagerFactory::CreateEmailManager() {
  return std::make_shared<AppManager::EmailManager>();
}
Platform::Task<> ManagerFactory::CreateDatabaseManager() { return AppManager::DatabaseManager::Create(); }
Platform::Task<> ManagerFactory::CreateMemberManager() { return AppManager::MemberManager::Create(); }
Platform::Task<> ManagerFactory::CreatePhotoManager(std::shared_ptr<Platform::GameObject>) {
  return Platform::Task<>::CompletedTask();
}
Platform::Task<> ManagerFactory::CreateSphereManager() { return AppManager::SphereManager::Create(); }
Platform::Task<> ManagerFactory::CreateProjectManager() { return AppManager::ProjectManager::Create(); }

}  // namespace Kelvora::App::Main
