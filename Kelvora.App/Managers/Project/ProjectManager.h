// AppManager::ProjectManager: the project service: the cached project rows, the catalogue of
// roles by relation category, and the moves to the deliverable and task screens.
//
//   auto manager = std::make_shared<AppManager::ProjectManager>(caches);  // the composition root
//   co_await manager->UpdateCaches();                     // start-up, after the database manager
//   auto projects = co_await manager->GetProjects({12, 40});
//   for (const auto& role : manager->SearchRoles(Keys::Business, "design")) ...
//   if (!manager->CheckRoleExists("reviewer", Keys::Business)) co_await manager->AddRole(role);
//   co_await manager->LoadScreen(deliverable);            // LWDeliverable (project, position)
//
// UpdateCaches loads its caches: every active catalogue role ("rm5", whole, never expiring), then
// the project rows saved by earlier runs (expiring); called again (a retry after an outage) it
// reloads them. GetProjects answers the cached rows of the ids in order, one per occurrence, then the
// missing ids' rows as one search answers them (each missing id asked once; unknown ids absent).
// A category's name map (role name lower-cased to key, in insertion order) is built from the role
// cache on first use and afterwards only extended by AddRole; where two roles of a category share
// a lower-cased name the first stays and the other is skipped with the warning "Role {0} of
// category {1}: the name \"{2}\" is already taken by role {3}.". SearchRoles(category, text)
// answers the role of exactly that key alone, else every role whose key contains the text
// (ordinal, case-sensitive); callers pass typed text lower-cased. CheckRoleExists compares
// exactly. CloseProject changes nothing yet: callers must not report a project as closed.
// CreateProject builds a new project's first rows in memory and sends them with one insert of
// the project; the activity operations track and end the signed-in member's running activity.
// Thread rule: any thread; the name maps are locked and read as snapshots (the role widgets
// read them on the main thread while AddRole extends them on a worker).
// The member and e-mail managers are read from their slots when an operation needs them; the
// cache loader (and through it the client) is given at construction.
// Ownership: held by the AppManager slot; the rows are the client's live rows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ProjectDefaults.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Managers/IRowCacheLoader.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::Client {
class IDbPendConnection;
}  // namespace Kelvora::Client
namespace Kelvora::Client::Tables {
class DbMemberProjects;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App {

class AppManager::ProjectManager final : public IProjectManager {
 public:
  // A null loader throws ArgumentNullException("caches").
  explicit ProjectManager(std::shared_ptr<IRowCacheLoader> caches);
  ~ProjectManager() override;

  // The start-up step: loads the caches (see the banner).
  [[nodiscard]] Platform::Task<> UpdateCaches();

  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::Tables::DbProjectMaster>>> GetProjects(
      std::vector<std::int64_t> projectIDs) override;

  [[nodiscard]] RoleList SearchRoles(Category category) override;
  [[nodiscard]] RoleList SearchRoles(Category category, const std::string& nameSearch) override;
  [[nodiscard]] bool CheckRoleExists(const std::string& roleName, Category category) override;
  [[nodiscard]] Platform::Task<> AddRole(std::shared_ptr<Client::Tables::DbRoleMaster> role) override;

  [[nodiscard]] Platform::Task<> LoadScreen(
      std::shared_ptr<Client::Tables::DbProjectDeliverables> deliverable) override;
  [[nodiscard]] Platform::Task<> LoadScreen(std::shared_ptr<Client::Tables::DbProjectTasks> task) override;

  // --- project creation and activity logging ---
  // Creation, joining and posting times come from the clock (default: DateTime::Now). For tests.
  using Clock = std::function<Platform::DateTime()>;
  void SetClock(Clock clock);
  [[nodiscard]] Platform::DateTime Now() const;

  // Turns a new project row (made on the client, Active, not yet inserted) into a working
  // project, one step after another: the owner as its first member (Active, invited and joined
  // now, holding the defaults' owner role, which the project's role list gains too), a
  // deliverable "Create Deliverables" with its default task, the defaults' permission copies,
  // the insert of the project with everything below it, the owner made responsible for the task
  // (AddMember) and the owner's active member-project row. A failing step ends it; earlier steps
  // stay (permission copies and, after the insert, the project). Null arguments throw
  // ArgumentNullException before anything happens.
  [[nodiscard]] Platform::Task<CreatedProject> CreateProject(std::shared_ptr<Client::Tables::DbMemberRoleMaster> owner,
                                                             std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                                             Data::ProjectDefaults defaults) override;

  // The member task found by the last UpdateCurrentActivity (null: none). Any thread (locked):
  // the header reads it on the main thread while UpdateCurrentActivity writes it on a worker.
  [[nodiscard]] std::shared_ptr<Client::Tables::DbMemberTasks> CurrentActivityTask() const override;
  // The signed-in role's first active member task that names a running activity becomes
  // CurrentActivityTask (none: null); answers it. Nobody signed in fails with the member
  // manager's InvalidOperationException.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>> UpdateCurrentActivity() override;
  // The running activity of CurrentActivityTask: null without a current task or while it names
  // no activity (right after a post or cancel); else its project, deliverable, task and activity,
  // each active (one that is missing or no longer active fails with the not-found failure of the
  // client or of its list). Resumes on the caller's thread after each wait.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbProjectActivity>> GetCurrentActivity() override;
  // Rolls the activity into its task and deliverable: an end time (now, to the minute, never
  // before the start) when it has none; time and costs; actual start dates; the completed action
  // items ticked (entries already done or unknown dropped from the activity's list) and the
  // delivery dates when that leaves the task without open items; the activity Logged; the member
  // task pointing at it (found by UpdateCurrentActivity) no longer running it, the id kept in its
  // ActivityIDList (no such member task: a warning); then the task's status falls back unless the
  // post ticked its last open item (the completion cascade completes it). A failing step ends
  // it; earlier changes stay.
  [[nodiscard]] Platform::Task<> PostActivity(std::shared_ptr<Client::Tables::DbProjectActivity> activity) override;
  // The activity Canceled (its row stays for reuse), dropped from the member task pointing at it
  // (not running, id out of ActivityIDList; none: a warning), then the task's status falls back.
  // Nothing it had logged reaches the task or deliverable.
  [[nodiscard]] Platform::Task<> CancelActivity(std::shared_ptr<Client::Tables::DbProjectActivity> activity) override;

  // --- project membership (ProjectManagerMembership.cpp; continue on workers) ---
  // Invites the member role into the project through a new request (the role becomes its
  // requestee) or suggestion (its suggestee 1); any other kind throws InvalidOperationException
  // "Unknown connection type." before anything changes. The connection is sent by the member
  // manager (a contact becomes a Pending member, whose id the rows then take); unless that sent
  // the invitee an invitation e-mail, the invitee gets a connection e-mail, copied for a
  // suggestion to the project owner's address (when the owner has one). Then the role's
  // project-member row and member-project row of the project, whatever their status, are
  // reused (invitation date now, joining and completion dates cleared, the roles replaced) or
  // made, both Invited. The steps run in that order; a failing step leaves the earlier ones.
  [[nodiscard]] Platform::Task<> InviteMember(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                              std::int64_t memberRoleID,
                                              std::shared_ptr<Client::IDbPendConnection> connection,
                                              std::vector<std::int64_t> roles) override;
  // Takes the member role out of the project: it leaves every active task (concurrently), its
  // own active photos of the project are deactivated, then its project-member row and its
  // member-project row end: Declined while still Invited, else Inactive. A missing row of either
  // side is passed over with a warning (the role still leaves the tasks), so a half-made
  // invitation can be declined. A project that is missing or no longer active fails with the
  // client's not-found failure before anything changes.
  [[nodiscard]] Platform::Task<> RemoveMember(std::int64_t projectID, std::int64_t memberRoleID) override;
  // The same for the member role (the row's parent) and project of the member-project row.
  [[nodiscard]] Platform::Task<> RemoveMember(
      std::shared_ptr<Client::Tables::DbMemberProjects> memberProjectsRow) override;
  // Every member's member-project row and member tasks of the project Inactive (the members
  // concurrently), then the project with every active row below it.
  [[nodiscard]] Platform::Task<> Deactivate(std::shared_ptr<Client::Tables::DbProjectMaster> project) override;
  // --- end of project membership ---

  // Completes at once and changes nothing.
  [[nodiscard]] Platform::Task<> CloseProject(std::shared_ptr<Client::Tables::DbProjectMaster> project) override;

  // The caches (null before the first load).
  [[nodiscard]] std::shared_ptr<Data::RowCache<Client::Tables::DbProjectMaster>> ProjectCache() const;
  [[nodiscard]] std::shared_ptr<Data::RowCache<Client::Tables::DbRoleMaster>> RoleCache() const;

 private:
  // One category's names in insertion order.
  struct NameMap {
    std::vector<std::pair<std::string, std::int64_t>> entries;
    std::unordered_map<std::string, std::int64_t> byName;
  };

  // The category's map, built on first use; a snapshot of its entries.
  [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> GetRoles(Category category);
  // Adds name → key unless the name is taken (then warns); call with mapsMutex_ held.
  static void AddName(NameMap& map, Category category, const Client::Tables::DbRoleMaster& role);
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRoleMaster>> RolesOf(
      const std::vector<std::pair<std::string, std::int64_t>>& entries) const;

  // What the activity operations share with their running coroutines: the clock and the current
  // member task.
  struct ActivityState {
    mutable std::mutex mutex;
    Clock clock;
    std::shared_ptr<Client::Tables::DbMemberTasks> currentActivityTask;
  };
  [[nodiscard]] static Platform::Task<std::shared_ptr<Client::Tables::DbMemberTasks>> UpdateCurrentActivity(
      std::shared_ptr<ActivityState> state);
  // The member task just found pointing at the activity stops running it (and, when `forget`,
  // loses it from its ActivityIDList); another or none is left alone with a warning.
  static void ClearCurrentActivity(const std::shared_ptr<Client::Tables::DbMemberTasks>& memberTask,
                                   const Client::Tables::DbProjectActivity& activity, bool forget);
  // An InProgress task with no activity still InProgress becomes Active; any other status stays.
  [[nodiscard]] static Platform::Task<> ResetTaskStatus(std::shared_ptr<Client::KelvoraClient> client,
                                                        std::shared_ptr<Client::Tables::DbProjectTasks> task);

  std::shared_ptr<IRowCacheLoader> caches_;
  mutable std::mutex cachesMutex_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbProjectMaster>> projectCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbRoleMaster>> roleCache_;
  std::mutex mapsMutex_;
  std::map<Category, NameMap> roleNamesByCategory_;
  std::shared_ptr<ActivityState> activity_;
};

}  // namespace Kelvora::App
