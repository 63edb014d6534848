// IProjectManager: what the shell, the screens, the widgets, the domain operations and the other
// managers call of the project manager: the catalogue of roles, the projects, their members, the
// moves to the deliverable and task screens and the signed-in member's activity logging. The
// manager implements it and AppManager holds it in its slot; tests plug a fake into the slot.
//
//   auto projects = co_await AppManager::Projects()->GetProjects({12, 40});
//   for (const auto& role : AppManager::Projects()->SearchRoles(Category::Business, "design")) ...
//   co_await AppManager::Projects()->RemoveMember(projectID, memberRoleID);
//   co_await AppManager::Projects()->LoadScreen(deliverable);   // LWDeliverable (project, position)
//
// What each operation does, and how it fails, is told with the manager (ProjectManager).
// Thread rule: as each operation says; most run on any thread and continue on worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Task.h"

namespace Kelvora::Client {
class IDbPendConnection;
}  // namespace Kelvora::Client
namespace Kelvora::Client::Tables {
class DbMemberProjects;
class DbMemberRoleMaster;
class DbMemberTasks;
class DbProjectActivity;
class DbProjectDeliverables;
class DbProjectMaster;
class DbProjectTasks;
class DbRoleMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class IProjectManager {
 public:
  using Category = Client::Tables::DbRelationReputationCategories::Keys;
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;
  using RoleList = std::vector<std::shared_ptr<Client::Tables::DbRoleMaster>>;
  // A new project's default task and the owner's member task for it.
  using CreatedProject =
      std::pair<std::shared_ptr<Client::Tables::DbProjectTasks>, std::shared_ptr<Client::Tables::DbMemberTasks>>;

  virtual ~IProjectManager() = default;

  // --- the catalogue of roles, by relation category ---
  // Every role of the category; the one whose lower-cased name is the text alone, else those whose
  // name contains it; whether one is named exactly so; a new role inserted into its categories.
  [[nodiscard]] virtual RoleList SearchRoles(Category category) = 0;
  [[nodiscard]] virtual RoleList SearchRoles(Category category, const std::string& nameSearch) = 0;
  [[nodiscard]] virtual bool CheckRoleExists(const std::string& roleName, Category category) = 0;
  [[nodiscard]] virtual Platform::Task<> AddRole(std::shared_ptr<Client::Tables::DbRoleMaster> role) = 0;

  // --- projects ---
  // The rows of the ids: cached ones, then one search for the others (unknown ids absent).
  [[nodiscard]] virtual Platform::Task<std::vector<ProjectPtr>> GetProjects(std::vector<std::int64_t> projectIDs) = 0;
  // Turns a new project row into a working project with its owner, first deliverable and task.
  [[nodiscard]] virtual Platform::Task<CreatedProject> CreateProject(
      std::shared_ptr<Client::Tables::DbMemberRoleMaster> owner, ProjectPtr project,
      Data::ProjectDefaults defaults) = 0;
  // Completes at once and changes nothing.
  [[nodiscard]] virtual Platform::Task<> CloseProject(ProjectPtr project) = 0;
  // Every member out of the project, then the project Inactive with every active row below it.
  [[nodiscard]] virtual Platform::Task<> Deactivate(ProjectPtr project) = 0;

  // --- project membership ---
  // Invites the member role through a new request or suggestion (sent by the member manager).
  [[nodiscard]] virtual Platform::Task<> InviteMember(ProjectPtr project, std::int64_t memberRoleID,
                                                      std::shared_ptr<Client::IDbPendConnection> connection,
                                                      std::vector<std::int64_t> roles) = 0;
  // Takes the member role out of the project (by ids, or by its member-project row).
  [[nodiscard]] virtual Platform::Task<> RemoveMember(std::int64_t projectID, std::int64_t memberRoleID) = 0;
  [[nodiscard]] virtual Platform::Task<> RemoveMember(
      std::shared_ptr<Client::Tables::DbMemberProjects> memberProjectsRow) = 0;

  // --- the deliverable and task screens (main thread) ---
  [[nodiscard]] virtual Platform::Task<> LoadScreen(
      std::shared_ptr<Client::Tables::DbProjectDeliverables> deliverable) = 0;
  [[nodiscard]] virtual Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectTasks> task) = 0;

  // --- activity logging of the signed-in member ---
  // The signed-in member's task row whose activity is being timed (null: none). Any thread.
  [[nodiscard]] virtual std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const = 0;
  // Finds that task row again and answers it.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>> UpdateCurrentActivity() = 0;
  // The running activity row of CurrentActivityTask (null when there is no current task, or the
  // task no longer names an activity). Resumes on the caller's thread.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() = 0;
  // Rolls the activity into its task and deliverable, or cancels it.
  [[nodiscard]] virtual Platform::Task<> PostActivity(std::shared_ptr<Client::Tables::DbProjectActivity> activity) = 0;
  [[nodiscard]] virtual Platform::Task<> CancelActivity(
      std::shared_ptr<Client::Tables::DbProjectActivity> activity) = 0;

 protected:
  IProjectManager() = default;
  IProjectManager(const IProjectManager&) = delete;
  IProjectManager& operator=(const IProjectManager&) = delete;
};

}  // namespace Kelvora::App
