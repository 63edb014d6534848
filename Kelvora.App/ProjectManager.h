// AppManager::ProjectManager: the project service: the cached project rows, the catalogue of
// roles by relation category, and the moves to the deliverable and task screens.
//
//   co_await AppManager::ProjectManager::Create();        // start-up, after the database manager
//   auto projects = co_await manager->GetProjects({12, 40});
//   for (const auto& role : manager->SearchRoles(Keys::Business, "design")) ...
//   if (!manager->CheckRoleExists("reviewer", Keys::Business)) co_await manager->AddRole(role);
//   co_await manager->LoadScreen(deliverable);            // LWDeliverable (project, position)
//
// Create makes the one manager (into AppManager::Projects) and loads its caches: every active
// catalogue role ("rm5", whole, never expiring), then the project rows saved by earlier runs
// (expiring). Called again (a retry after an outage) it reloads the caches of the manager made
// first. GetProjects answers the cached rows of the ids in order, one per occurrence, then the
// missing ids' rows as one search answers them (each missing id asked once; unknown ids absent).
// A category's name map (role name lower-cased to key, in insertion order) is built from the role
// cache on first use and afterwards only extended by AddRole; where two roles of a category share
// a lower-cased name the first stays and the other is skipped with the warning "Role {0} of
// category {1}: the name \"{2}\" is already taken by role {3}.". SearchRoles(category, text)
// answers the role of exactly that key alone, else every role whose key contains the text
// (ordinal, case-sensitive); callers pass typed text lower-cased. CheckRoleExists compares
// exactly. CloseProject changes nothing yet: callers must not report a project as closed.
// Thread rule: any thread; the name maps are locked and read as snapshots (the role widgets
// read them on the main thread while AddRole extends them on a worker).
// Ownership: held by the AppManager slot; the rows are the client's live rows.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/IProjectManager.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Task.h"

namespace Kelvora::App {

class AppManager::ProjectManager final : public IProjectManager {
  struct Passkey {};

 public:
  using Category = Client::Tables::DbRelationReputationCategories::Keys;

  ProjectManager(Passkey, std::shared_ptr<DatabaseManager> database);
  ~ProjectManager() override;

  // The start-up step: the manager made (once) and its caches loaded. Throws
  // InvalidOperationException when the slot holds another project manager or no database
  // manager exists.
  [[nodiscard]] static Platform::Task<> Create();

  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbProjectMaster>>> GetProjects(
      std::vector<std::int64_t> projectIDs);

  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRoleMaster>> SearchRoles(Category category);
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRoleMaster>> SearchRoles(Category category,
                                                                                       const std::string& nameSearch);
  [[nodiscard]] bool CheckRoleExists(const std::string& roleName, Category category);
  [[nodiscard]] Platform::Task<> AddRole(std::shared_ptr<Client::Tables::DbRoleMaster> role);

  [[nodiscard]] Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectDeliverables> deliverable);
  [[nodiscard]] Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectTasks> task);

  // The signed-in member's task whose activity is timed: none until activity logging tracks
  // one, so GetCurrentActivity answers none too.
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const override { return nullptr; }
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() override {
    return Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>>::FromResult(nullptr);
  }

  // Completes at once and changes nothing.
  [[nodiscard]] Platform::Task<> CloseProject(std::shared_ptr<Client::Tables::DbProjectMaster> project);

  // The caches (null before the first load).
  [[nodiscard]] std::shared_ptr<Data::RowCache<Client::Tables::DbProjectMaster>> ProjectCache() const;
  [[nodiscard]] std::shared_ptr<Data::RowCache<Client::Tables::DbRoleMaster>> RoleCache() const;

 private:
  // One category's names in insertion order.
  struct NameMap {
    std::vector<std::pair<std::string, std::int64_t>> entries;
    std::unordered_map<std::string, std::int64_t> byName;
  };

  [[nodiscard]] Platform::Task<> UpdateCaches();
  // The category's map, built on first use; a snapshot of its entries.
  [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> GetRoles(Category category);
  // Adds name → key unless the name is taken (then warns); call with mapsMutex_ held.
  static void AddName(NameMap& map, Category category, const Client::Tables::DbRoleMaster& role);
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRoleMaster>> RolesOf(
      const std::vector<std::pair<std::string, std::int64_t>>& entries) const;

  std::shared_ptr<DatabaseManager> database_;
  mutable std::mutex cachesMutex_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbProjectMaster>> projectCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbRoleMaster>> roleCache_;
  std::mutex mapsMutex_;
  std::map<Category, NameMap> roleNamesByCategory_;
};

}  // namespace Kelvora::App
