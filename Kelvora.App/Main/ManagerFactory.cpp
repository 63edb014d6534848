/*
 * Builds the app's managers and hands them to AppManager through its setters. The member, sphere
 * and project managers take the database manager as their cache loader, so CreateDatabaseManager
 * has to run before their steps. A start-up step makes its manager on the first call, keeps it in
 * a field and then starts that manager's load, so calling the step again repeats the load on the
 * same object. The popup and e-mail managers have no such field: a second call makes a second
 * object.
 */
#include "Kelvora.App/Main/ManagerFactory.h"

#include <string>
#include <utility>

#include "Kelvora.App/Managers/Database/DatabaseManager.h"
#include "Kelvora.App/Managers/Email/EmailManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Managers/Photo/PhotoManager.h"
#include "Kelvora.App/Managers/Popup/PopupManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.App/Managers/Sphere/SphereManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Services/AmazonS3Client.h"
#include "Platform/Services/CognitoCredentials.h"
#include "Platform/Services/CurlHttpExchange.h"

namespace Kelvora::App::Main {

namespace {

// The cache loader of the managers made after the database manager.
std::shared_ptr<IRowCacheLoader> CachesOf(const std::shared_ptr<AppManager::DatabaseManager>& database,
                                          const char* manager) {
  // Runs while the constructor's argument is evaluated, so a step called too early throws before
  // its field is assigned. The field stays null and the same step can be called again later.
  if (!database) {
    throw Platform::InvalidOperationException(std::string("The ") + manager + " is made after the database manager.");
  }
  return database;
}

}  // namespace

std::shared_ptr<IPopupManager> ManagerFactory::CreatePopupManager() {
  return std::make_shared<AppManager::PopupManager>();
}

std::shared_ptr<IEmailManager> ManagerFactory::CreateEmailManager() {
  return std::make_shared<AppManager::EmailManager>();
}

Platform::Task<> ManagerFactory::CreateDatabaseManager() {
  if (!database_) {
    database_ = std::make_shared<AppManager::DatabaseManager>();
    AppManager::SetDatabase(database_);
    // Registration sits inside the null check: on a repeated step the handler is already in the
    // list and would otherwise be added twice.
    AppManager::Screens()->AddOtherCleanupHandler(database_);
  }
  return database_->UpdateCaches();
}

Platform::Task<> ManagerFactory::CreateMemberManager() {
  if (!members_) {
    members_ = std::make_shared<AppManager::MemberManager>(CachesOf(database_, "member manager"));
    AppManager::SetMembers(members_);
    const auto screens = AppManager::Screens();
    screens->AddOtherLoadHandler(members_);
    screens->AddOtherCleanupHandler(members_);
  }
  return members_->UpdateCaches();
}

Platform::Task<> ManagerFactory::CreatePhotoManager(std::shared_ptr<Platform::GameObject>) {
  // The store's answers resume on the main-thread queue, so the kept object needs no dispatcher
  // of its own; it is taken for the start-up step's shape.
  if (!photos_) {
    // PhotoStore runs before the assignment, so when it throws on an empty pool id, photos_ stays
    // null and the next call builds the store again.
    photos_ = std::make_shared<AppManager::PhotoManager>(PhotoStore());
    AppManager::SetPhotos(photos_);
    AppManager::Screens()->AddOtherLoadHandler(photos_);
  }
  return photos_->Load();
}

Platform::Task<> ManagerFactory::CreateSphereManager() {
  if (!spheres_) {
    spheres_ = std::make_shared<AppManager::SphereManager>(CachesOf(database_, "sphere manager"));
    AppManager::SetSpheres(spheres_);
  }
  return spheres_->UpdateCaches();
}

Platform::Task<> ManagerFactory::CreateProjectManager() {
  if (!projects_) {
    projects_ = std::make_shared<AppManager::ProjectManager>(CachesOf(database_, "project manager"));
    AppManager::SetProjects(projects_);
  }
  return projects_->UpdateCaches();
}

std::shared_ptr<Platform::StorageClient> ManagerFactory::PhotoStore() {
  // One exchange serves both the credentials and the storage client. The credentials get a copy of
  // the pointer, and the last line moves the remaining one into the client.
  auto http = std::make_shared<Platform::CurlHttpExchange>();
  const std::string region(Settings::AwsRegion);
  // A deployment with a local store names it and its identity service; otherwise both are the
  // storage service's own in the region.
  auto credentials = std::make_shared<Platform::CognitoCredentials>(
      http, Settings::S3IdentityPoolId(), region, Platform::CognitoOptions{Settings::S3IdentityEndpoint(), {}});
  Platform::AmazonS3Options options;
  options.Endpoint = {region, Settings::S3Endpoint()};
  return std::make_shared<Platform::AmazonS3Client>(std::move(http), std::move(credentials), std::move(options));
}

}  // namespace Kelvora::App::Main
