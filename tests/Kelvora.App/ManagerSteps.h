// ManagerSteps: the real managers made and wired as the app's manager factory does it, for the
// tests that run them: each goes into its slot and, when an application object is there, among
// its other load and cleanup handlers. The first load is the test's (UpdateCaches or Load), so
// that each fixture waits its own way; a retried start-up step is that load called again.
//
//   auto database = Testing::Install(std::make_shared<AppManager::DatabaseManager>(transport));
//   Wait(database->UpdateCaches());
//   auto members = Testing::Install(std::make_shared<AppManager::MemberManager>(database));
//   Wait(members->UpdateCaches());
#pragma once

#include <memory>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"

namespace Kelvora::App::Testing {

inline std::shared_ptr<AppManager::DatabaseManager> Install(std::shared_ptr<AppManager::DatabaseManager> database) {
  AppManager::SetDatabase(database);
  if (AppManager::HasScreens()) AppManager::Screens()->AddOtherCleanupHandler(database);
  return database;
}

inline std::shared_ptr<AppManager::MemberManager> Install(std::shared_ptr<AppManager::MemberManager> members) {
  AppManager::SetMembers(members);
  if (AppManager::HasScreens()) {
    AppManager::Screens()->AddOtherLoadHandler(members);
    AppManager::Screens()->AddOtherCleanupHandler(members);
  }
  return members;
}

inline std::shared_ptr<AppManager::PhotoManager> Install(std::shared_ptr<AppManager::PhotoManager> photos) {
  AppManager::SetPhotos(photos);
  if (AppManager::HasScreens()) AppManager::Screens()->AddOtherLoadHandler(photos);
  return photos;
}

inline std::shared_ptr<AppManager::SphereManager> Install(std::shared_ptr<AppManager::SphereManager> spheres) {
  AppManager::SetSpheres(spheres);
  return spheres;
}

inline std::shared_ptr<AppManager::ProjectManager> Install(std::shared_ptr<AppManager::ProjectManager> projects) {
  AppManager::SetProjects(projects);
  return projects;
}

}  // namespace Kelvora::App::Testing
