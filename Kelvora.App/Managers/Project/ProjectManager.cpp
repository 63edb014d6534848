/*
 * Serves project rows and roles from two caches and turns a deliverable or task row into a screen
 * change. UpdateCaches has to run first: GetProjects, and GetRoles for a category without a name
 * map, throw while their cache is null. Both searches and CheckRoleExists start from GetRoles; the
 * searches then have RolesOf turn the chosen ids back into rows. AddRole inserts through the
 * client before it extends the maps. One mutex guards the cache pointers and another the maps, and
 * neither is held across a co_await.
 */
#include "Kelvora.App/Managers/Project/ProjectManager.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbRoleMaster;

AppManager::ProjectManager::ProjectManager(std::shared_ptr<IRowCacheLoader> caches)
    : caches_(std::move(caches)), activity_(std::make_shared<ActivityState>()) {
  // Tests the member because the parameter has already been moved from.
  if (!caches_) throw Platform::ArgumentNullException("caches");
  // Set here so that a clock is in place even when SetClock is never called.
  activity_->clock = [] { return Platform::DateTime::Now(); };
}

AppManager::ProjectManager::~ProjectManager() = default;

Platform::Task<> AppManager::ProjectManager::UpdateCaches() {
  auto roles = co_await Client::Utilities::ReleaseContext(caches_->GetUpdatedCache<DbRoleMaster>(true, nullptr, true));
  {
    // The block ends the lock before the next co_await. Storing the roles now also means they stay
    // in place if the project load below fails.
    std::lock_guard lock(cachesMutex_);
    roleCache_ = std::move(roles);
  }
  auto projects =
      co_await Client::Utilities::ReleaseContext(caches_->GetUpdatedCache<DbProjectMaster>(false, nullptr, true));
  std::lock_guard lock(cachesMutex_);
  projectCache_ = std::move(projects);
}

// Copies the pointer under the lock, so a caller keeps its cache alive and unchanged in identity
// while UpdateCaches swaps in another.
std::shared_ptr<Data::RowCache<DbProjectMaster>> AppManager::ProjectManager::ProjectCache() const {
  std::lock_guard lock(cachesMutex_);
  return projectCache_;
}

std::shared_ptr<Data::RowCache<DbRoleMaster>> AppManager::ProjectManager::RoleCache() const {
  std::lock_guard lock(cachesMutex_);
  return roleCache_;
}

Platform::Task<std::vector<std::shared_ptr<DbProjectMaster>>> AppManager::ProjectManager::GetProjects(
    std::vector<std::int64_t> projectIDs) {
  const auto cache = ProjectCache();
  if (!cache) throw Platform::InvalidOperationException("The project cache has not been loaded.");
  std::vector<std::shared_ptr<DbProjectMaster>> result;
  std::vector<std::int64_t> missing;
  std::set<std::int64_t> asked;
  // Cached rows come first whatever the order asked. With only 12 cached, {40, 12, 40, 12} gives
  // row 12 twice, then row 40 once if the search finds it.
  for (const std::int64_t id : projectIDs) {
    if (auto cached = cache->TryGet(id)) {
      result.push_back(std::move(cached));
    } else if (asked.insert(id).second) {
      missing.push_back(id);
    }
  }
  // Leaves before the query when the cache answered everything, which includes an empty request.
  if (missing.empty()) co_return result;
  auto query = Client::WhereQuery::From(
      Client::Condition::Create(DbProjectMaster::RowIDColumn(), missing, Client::ConditionOp::Equal, false));
  auto found = co_await Client::Utilities::ReleaseContext(
      caches_->Client()->SearchRows<DbProjectMaster>(std::move(query), true));
  for (auto& row : found) result.push_back(std::move(row));
  co_return result;
}

void AppManager::ProjectManager::AddName(NameMap& map, Category category, const DbRoleMaster& role) {
  std::string name = Utilities::ToLower(role.Name().value_or(""));
  // The key is copied, not moved, because name is still needed for the entry or the warning below.
  // Roles 7 "Design" and 9 "DESIGN" both give "design": 7 keeps it and 9 is reported.
  const auto [at, added] = map.byName.try_emplace(name, role.RowID());
  if (added) {
    map.entries.emplace_back(std::move(name), role.RowID());
  } else if (at->second != role.RowID()) {
    // Reached only for a different role; meeting the same role again under its own name is silent,
    // so adding one twice does no harm.
    Platform::Log::Warning(Platform::Format("Role {0} of category {1}: the name \"{2}\" is already taken by role {3}.",
                                            role.RowID(), Platform::ToString(category), name, at->second));
  }
}

std::vector<std::pair<std::string, std::int64_t>> AppManager::ProjectManager::GetRoles(Category category) {
  // Held for the whole build, so two threads cannot build the same category. RoleCache takes
  // cachesMutex_ inside it; code that needs both must keep this order to avoid a deadlock.
  std::lock_guard lock(mapsMutex_);
  if (const auto built = roleNamesByCategory_.find(category); built != roleNamesByCategory_.end()) {
    return built->second.entries;
  }
  const auto cache = RoleCache();
  // Thrown before anything is stored, so a later call, once the roles are loaded, can still build
  // the category.
  if (!cache) throw Platform::InvalidOperationException("The role cache has not been loaded.");
  NameMap map;
  const auto number = static_cast<std::int32_t>(category);
  for (const std::int64_t key : cache->Keys()) {
    auto role = cache->TryGet(key);  // a read: counts as a use of the entry
    if (!role || !role->CategoryList()) continue;
    const auto categories = role->CategoryList()->Snapshot();
    if (std::find(categories.begin(), categories.end(), number) != categories.end()) AddName(map, category, *role);
  }
  // Copied before the map is moved away; the caller then reads its own list without the lock.
  auto entries = map.entries;
  roleNamesByCategory_.emplace(category, std::move(map));
  return entries;
}

// Keeps the order of the entries but may return fewer: an id the cache does not answer is left
// out. Call it after GetRoles, since the cache pointer is not tested here.
std::vector<std::shared_ptr<DbRoleMaster>> AppManager::ProjectManager::RolesOf(
    const std::vector<std::pair<std::string, std::int64_t>>& entries) const {
  const auto cache = RoleCache();
  std::vector<std::shared_ptr<DbRoleMaster>> roles;
  roles.reserve(entries.size());
  for (const auto& entry : entries) {
    if (auto role = cache->TryGet(entry.second)) roles.push_back(std::move(role));
  }
  return roles;
}

std::vector<std::shared_ptr<DbRoleMaster>> AppManager::ProjectManager::SearchRoles(Category category) {
  return RolesOf(GetRoles(category));
}

std::vector<std::shared_ptr<DbRoleMaster>> AppManager::ProjectManager::SearchRoles(Category category,
                                                                                   const std::string& nameSearch) {
  const auto entries = GetRoles(category);
  std::vector<std::pair<std::string, std::int64_t>> matches;
  for (const auto& entry : entries) {
    // An exact hit drops the partial matches gathered so far: with "designer" before "design", the
    // text "design" answers only the second.
    if (entry.first == nameSearch) return RolesOf({entry});
    if (entry.first.find(nameSearch) != std::string::npos) matches.push_back(entry);
  }
  return RolesOf(matches);
}

bool AppManager::ProjectManager::CheckRoleExists(const std::string& roleName, Category category) {
  const auto entries = GetRoles(category);
  return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.first == roleName; });
}

Platform::Task<> AppManager::ProjectManager::AddRole(std::shared_ptr<DbRoleMaster> role) {
  if (!role) throw Platform::ArgumentNullException("role");
  // Comes before the maps are touched, so a failed insert leaves no name behind for a role that
  // was not stored.
  co_await Client::Utilities::ReleaseContext(caches_->Client()->Insert(role));
  if (!role->CategoryList()) co_return;
  std::lock_guard lock(mapsMutex_);
  for (const std::int32_t number : role->CategoryList()->Snapshot()) {
    const auto category = static_cast<Category>(number);
    // A category without a map is skipped on purpose: a map started here would hold this one role,
    // and GetRoles would take it for the complete list.
    if (auto built = roleNamesByCategory_.find(category); built != roleNamesByCategory_.end()) {
      AddName(built->second, category, *role);
    }
  }
}

Platform::Task<> AppManager::ProjectManager::LoadScreen(std::shared_ptr<DbProjectDeliverables> deliverable) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  auto project = deliverable->DbParent();
  if (!project) throw Platform::InvalidOperationException("The deliverable has no project.");
  // Arguments built before the await: g++ 12 miscompiles a braced list inside one.
  std::vector<Data::Arg> arguments;
  arguments.emplace_back(std::move(project));
  arguments.emplace_back(deliverable->DisplayPosition());
  co_await AppManager::Screens()->LoadScreen(ScreenName::LWDeliverable, std::move(arguments));
}

Platform::Task<> AppManager::ProjectManager::LoadScreen(std::shared_ptr<DbProjectTasks> task) {
  if (!task) throw Platform::ArgumentNullException("task");
  auto deliverable = task->DbParent();
  if (!deliverable) throw Platform::InvalidOperationException("The task has no deliverable.");
  // The task screen needs the project too, two levels up, so both parents are checked before any
  // argument is built.
  auto project = deliverable->DbParent();
  if (!project) throw Platform::InvalidOperationException("The deliverable has no project.");
  std::vector<Data::Arg> arguments;
  // Order matters: project, deliverable position, task position, the first two as for the
  // deliverable screen.
  arguments.emplace_back(std::move(project));
  arguments.emplace_back(deliverable->DisplayPosition());
  arguments.emplace_back(task->DisplayPosition());
  co_await AppManager::Screens()->LoadScreen(ScreenName::LWTask, std::move(arguments));
}

Platform::Task<> AppManager::ProjectManager::CloseProject(std::shared_ptr<DbProjectMaster> /*project*/) { co_return; }

}  // namespace Kelvora::App
