// DbProjectDeliverables: one row of table "pd", a planned result of a project and the parent of
// its tasks. Besides its texts, dates, costs and times it keeps what its tasks make of it: the
// union of their member roles and documents, the count of their action items and of those done
// (with the project's counters of the same), and their display order. The completion cascade
// that keeps these and completes or reopens tasks and the deliverable is wired when the task
// list is built (on first use, once CreateDbLists ran).
//
//   auto deliverable = DbProjectDeliverables::Create(client, DbStatusMasterKeys::Active);
//   co_await project->ProjectDeliverablesList()->Add(deliverable);
//   co_await deliverable->ProjectTasksList()->Add(task);   // the task's lists are watched
//   task->AddActionItem("Draft");                           // totals +1 here and on the project
//
// Counters: every adjustment of the deliverable's and the project's action-item counters is
// taken from the list's change record (an added, removed or replaced item; a replaced whole
// list is recounted against what the task contributed before) and made under the project's one
// counter lock, so changes from several threads to tasks of one project lose no adjustment. A
// task added to the task list brings the items it holds then into the counters, and takes them
// out again when it leaves the list (its insert after the deliverable's failed); a task loaded
// from the service is in the stored counters already. A deliverable without its project row
// adjusts its own counters only.
// Completion checks, reopening and the unions run as fire-and-forget operations; a failure in
// one is logged through the client's logger and reported to Platform::UnhandledFailures.
// Tasks and the deliverable are completed and reopened through PermissionUtils::Activate, so
// the permission sets below them follow.
//
// Rows are made through Create / DbRow::CreateForReading and held as std::shared_ptr; the parent
// project is held weakly; the deliverable holds its subscriptions to its tasks' lists. Thread
// rule: any thread; the row's scalar columns are not locked, the cascade's decisions and writes
// are made under the counter lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbOrderedChild.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/Generated/DbProjectDeliverablesBase.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"

namespace Kelvora::Client {
class KelvoraClient;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {

class DbProjectDeliverables final : public DbProjectDeliverablesBase,
                                    public virtual IDbChildOf<DbProjectMaster>,
                                    public virtual IDbOrderedChild,
                                    public virtual IDbParent,
                                    public virtual IOptionallyPermissioned {
 public:
  explicit DbProjectDeliverables(Passkey key) : DbProjectDeliverablesBase(key) {}
  ~DbProjectDeliverables() override;

  // A new deliverable: the status, Initialize, name and short description empty, last change
  // now, then its task list built on `client` (and the cascade wired).
  [[nodiscard]] static std::shared_ptr<DbProjectDeliverables> Create(KelvoraClient& client, DbStatusMasterKeys status);

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectDeliverablesBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectDeliverablesBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override {
    DbProjectDeliverablesBase::SetPermissionsID(value);
  }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectDeliverablesBase::SetDbParent(value); }

  // The index of this deliverable's number in the project's projectDeliverablesOrderList: -1
  // when it is not there, 0 without a parent project.
  [[nodiscard]] std::int32_t DisplayPosition() const override;
  // Moves the number in that order list to `value` (Move's out-of-range errors for a missing
  // number or a bad position); nothing without a parent project.
  void SetDisplayPosition(std::int32_t value) override;

 private:
  struct TaskCounts;
  struct TaskHook;
  using ItemRecord = RegistrableList<ActionItem>::ChangedEventInfo;
  using IdRecord = RegistrableList<std::int64_t>::ChangedEventInfo;
  using ListOfTask = const std::shared_ptr<RegistrableList<std::int64_t>>& (DbProjectTasksBase::*)() const;

  [[nodiscard]] std::shared_ptr<DbProjectDeliverables> Self();
  // Subscribes the set-up handler and the task-list handler to ProjectTasksList, once it is built.
  void InitializeDbLists() override;
  void OnSetUpTask(const std::shared_ptr<DbProjectTasks>& task);
  // A task joined the list (added): hooked when it was not yet, its items counted in once.
  void OnTaskAdded(const std::shared_ptr<DbProjectTasks>& task);
  // A task left the list (its insert failed): its items counted out, its hook dropped.
  void OnTaskLeft(const std::shared_ptr<DbProjectTasks>& task);
  [[nodiscard]] std::shared_ptr<TaskCounts> CountsOf(const DbProjectTasks& task);
  void OnActionItemsChanged(const ItemRecord& record, const std::shared_ptr<DbProjectTasks>& task, TaskCounts& counts);
  void OnTaskIdsChanged(const IdRecord& record, const std::shared_ptr<RegistrableList<std::int64_t>>& parentList,
                        ListOfTask getList);

  // The lock under which the counters are adjusted and the cascade decides: the project's
  // counter lock, or this row's own while it has no project.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockCounters() const;
  // Adds to the task's contribution, this row's counters and the project's (lock held).
  void AdjustCounters(TaskCounts& counts, std::int32_t totalDelta, std::int32_t doneDelta);
  // Adds to this row's counters and the project's only (lock held).
  void AdjustTotals(std::int32_t totalDelta, std::int32_t doneDelta);

  void StartCheckForCompletion(const std::shared_ptr<DbProjectTasks>& task);
  void StartCheckForUncompletion(const std::shared_ptr<DbProjectTasks>& task);
  static Platform::Task<> CheckForCompletion(std::shared_ptr<DbProjectDeliverables> self,
                                             std::shared_ptr<DbProjectTasks> task);
  static Platform::Task<> CheckForUncompletion(std::shared_ptr<DbProjectDeliverables> self,
                                               std::shared_ptr<DbProjectTasks> task);
  static Platform::Task<> ReopenForAddedTask(std::shared_ptr<DbProjectDeliverables> self,
                                             std::shared_ptr<DbProjectTasks> task);
  static Platform::Task<> RebuildUnion(std::shared_ptr<DbProjectDeliverables> self,
                                       std::shared_ptr<RegistrableList<std::int64_t>> parentList, ListOfTask getList);
  // The cascade's status change of a task or of this row, on the client the lists were built on.
  [[nodiscard]] Platform::Task<> Activate(std::shared_ptr<IPermissioned> row, DbStatusMasterKeys status);
  // Runs a fire-and-forget step; its failure is logged and reported, never lost.
  static void Start(Platform::Task<> step, const char* what);

  std::vector<Platform::Subscription> listSubscriptions_;
  mutable std::recursive_mutex ownCounterLock_;
  std::mutex hooksLock_;
  std::unordered_map<const DbProjectTasks*, std::shared_ptr<TaskHook>> hooks_;
};

}  // namespace Kelvora::Client::Tables
