#include "Kelvora.Client/Tables/DbProjectDeliverables.h"

#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

#include "Kelvora.Client/ILogger.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

namespace {

// Active or InProgress: a row the cascade may complete.
bool IsOpen(DbStatusMasterKeys status) {
  return status == DbStatusMasterKeys::Active || status == DbStatusMasterKeys::InProgress;
}

bool AllDone(const std::vector<ActionItem>& items) {
  for (const auto& item : items) {
    if (!item.Done()) return false;
  }
  return true;
}

}  // namespace

// What one task's items add to the counters, as far as the cascade has counted them; read and
// written under the counter lock only.
struct DbProjectDeliverables::TaskCounts {
  std::int32_t total = 0;
  std::int32_t done = 0;
  // What the task held when it was hooked and the counters do not hold yet: a task that joins
  // the deliverable (is added to its list) brings it in once; a task loaded from the service is
  // in the stored counters already and never joins.
  std::int32_t unjoinedTotal = 0;
  std::int32_t unjoinedDone = 0;
  bool joined = false;
};

// The subscriptions of one task's lists, held by the deliverable, and the task's counts.
struct DbProjectDeliverables::TaskHook {
  std::weak_ptr<DbProjectTasks> task;
  std::vector<Platform::Subscription> subscriptions;
  std::shared_ptr<TaskCounts> counts;
};

DbProjectDeliverables::~DbProjectDeliverables() = default;

std::shared_ptr<DbProjectDeliverables> DbProjectDeliverables::Create(KelvoraClient& client, DbStatusMasterKeys status) {
  auto deliverable = DbRow::Create<DbProjectDeliverables>(status);
  deliverable->CreateDbLists(client);
  return deliverable;
}

std::shared_ptr<DbProjectDeliverables> DbProjectDeliverables::Self() {
  return std::static_pointer_cast<DbProjectDeliverables>(shared_from_this());
}

std::int32_t DbProjectDeliverables::DisplayPosition() const {
  auto parent = DbParent();
  return DisplayPositionIn(parent ? parent->ProjectDeliverablesOrderList().get() : nullptr, num);
}

void DbProjectDeliverables::SetDisplayPosition(std::int32_t value) {
  auto parent = DbParent();
  MoveDisplayPosition(parent ? parent->ProjectDeliverablesOrderList().get() : nullptr, num, value);
}

// ---- Cascade wiring --------------------------------------------------------------------------

void DbProjectDeliverables::InitializeDbLists() {
  std::weak_ptr<DbProjectDeliverables> weak = Self();
  const auto tasks = ProjectTasksList();
  listSubscriptions_.push_back(
      tasks->OnSetUpRow().Subscribe([weak](DbList<DbProjectTasks>&, const std::shared_ptr<DbProjectTasks>& task) {
        if (auto self = weak.lock(); self && task) self->OnSetUpTask(task);
      }));
  listSubscriptions_.push_back(
      tasks->OnChange().Subscribe([weak](DbList<DbProjectTasks>&, const std::shared_ptr<DbProjectTasks>& task) {
        if (auto self = weak.lock(); self && task) self->OnTaskAdded(task);
      }));
  listSubscriptions_.push_back(
      tasks->OnRemoveRow().Subscribe([weak](DbList<DbProjectTasks>&, const std::shared_ptr<DbProjectTasks>& task) {
        if (auto self = weak.lock(); self && task) self->OnTaskLeft(task);
      }));
}

void DbProjectDeliverables::OnSetUpTask(const std::shared_ptr<DbProjectTasks>& task) {
  std::lock_guard hold(hooksLock_);
  if (auto found = hooks_.find(task.get()); found != hooks_.end()) {
    if (!found->second->task.expired()) return;  // hooked once per task object
    hooks_.erase(found);
  }
  std::erase_if(hooks_, [](const auto& entry) { return entry.second->task.expired(); });

  auto hook = std::make_shared<TaskHook>();
  hook->task = task;
  std::weak_ptr<DbProjectDeliverables> weakSelf = Self();
  std::weak_ptr<DbProjectTasks> weakTask = task;

  // The unions of member roles and documents, each fed from the task's list of the same name.
  const auto registerTaskList = [&](const std::shared_ptr<RegistrableList<std::int64_t>>& parentList,
                                    ListOfTask getList) {
    const auto& taskList = ((*task).*getList)();
    if (!parentList || !taskList) return;
    std::weak_ptr<RegistrableList<std::int64_t>> weakParentList = parentList;
    hook->subscriptions.push_back(
        taskList->OnChange().Subscribe([weakSelf, weakParentList, getList](const IdRecord& r) {
          auto self = weakSelf.lock();
          auto list = weakParentList.lock();
          if (self && list) self->OnTaskIdsChanged(r, list, getList);
        }));
  };
  registerTaskList(responsibleMRIDList, &DbProjectTasksBase::ResponsibleMRIDList);
  registerTaskList(docList, &DbProjectTasksBase::DocList);

  // The action items: what the task already holds is counted as its contribution; rows read
  // from the service are counted in the stored counters already, a task that joins brings it.
  const auto& items = task->ActionItemsList();
  if (items) {
    auto counts = std::make_shared<TaskCounts>();
    for (const auto& item : items->Snapshot()) {
      ++counts->total;
      if (item.Done()) ++counts->done;
    }
    counts->unjoinedTotal = counts->total;
    counts->unjoinedDone = counts->done;
    hook->counts = counts;
    hook->subscriptions.push_back(items->OnChange().Subscribe([weakSelf, weakTask, counts](const ItemRecord& r) {
      auto self = weakSelf.lock();
      auto changed = weakTask.lock();
      if (self && changed) self->OnActionItemsChanged(r, changed, *counts);
    }));
  }
  hooks_.emplace(task.get(), std::move(hook));
}

// ---- Counters --------------------------------------------------------------------------------

std::unique_lock<std::recursive_mutex> DbProjectDeliverables::LockCounters() const {
  if (auto project = DbParent()) return project->LockActionItemCounters();
  return std::unique_lock(ownCounterLock_);
}

void DbProjectDeliverables::AdjustCounters(TaskCounts& counts, std::int32_t totalDelta, std::int32_t doneDelta) {
  counts.total += totalDelta;
  counts.done += doneDelta;
  AdjustTotals(totalDelta, doneDelta);
}

void DbProjectDeliverables::AdjustTotals(std::int32_t totalDelta, std::int32_t doneDelta) {
  // Without its project row only this deliverable's counters move: the project's are left whole.
  auto project = DbParent();
  if (totalDelta != 0) {
    SetActionItemTotalQty(actionItemTotalQty + totalDelta);
    if (project) project->SetActionItemTotalQty(project->ActionItemTotalQty() + totalDelta);
  }
  if (doneDelta != 0) {
    SetActionItemDoneQty(actionItemDoneQty + doneDelta);
    if (project) project->SetActionItemDoneQty(project->ActionItemDoneQty() + doneDelta);
  }
}

void DbProjectDeliverables::OnActionItemsChanged(const ItemRecord& record, const std::shared_ptr<DbProjectTasks>& task,
                                                 TaskCounts& counts) {
  switch (record.Type()) {
    case ListEventType::Add:
    case ListEventType::Insert: {
      const bool done = record.Item().Done();
      {
        auto hold = LockCounters();
        AdjustCounters(counts, 1, done ? 1 : 0);
      }
      if (!done) StartCheckForUncompletion(task);
      return;
    }
    case ListEventType::Remove: {
      const bool done = record.Item().Done();
      {
        auto hold = LockCounters();
        AdjustCounters(counts, -1, done ? -1 : 0);
      }
      if (!done) StartCheckForCompletion(task);
      return;
    }
    case ListEventType::SetItem: {
      // The values of this change itself: a later change of the same element has its own record.
      const bool wasDone = record.OldItem().Done();
      const bool done = record.StoredItem().Done();  // this change's value, not a later one's
      if (wasDone == done) return;
      {
        auto hold = LockCounters();
        AdjustCounters(counts, 0, done ? 1 : -1);
      }
      if (done) {
        StartCheckForCompletion(task);
      } else {
        StartCheckForUncompletion(task);
      }
      return;
    }
    case ListEventType::SetList: {
      // The content this change left, counted against what the task contributed before, so
      // totals and done counts both come out right whatever later changes did to the list.
      const auto& items = record.StoredList();
      std::int32_t total = 0;
      std::int32_t done = 0;
      for (const auto& item : items) {
        ++total;
        if (item.Done()) ++done;
      }
      {
        auto hold = LockCounters();
        AdjustCounters(counts, total - counts.total, done - counts.done);
      }
      if (done == total) {
        StartCheckForCompletion(task);
      } else {
        StartCheckForUncompletion(task);
      }
      return;
    }
    case ListEventType::Count:  // the mutation's own record carries the change
    case ListEventType::Move:
      return;
  }
}

// ---- Checks ----------------------------------------------------------------------------------

void DbProjectDeliverables::Start(Platform::Task<> step, const char* what) {
  Platform::Forget([](Platform::Task<> running, const char* name) -> Platform::Task<> {
    try {
      co_await std::move(running);
    } catch (...) {
      const auto failure = std::current_exception();
      if (auto logger = KelvoraClient::Logger()) {
        std::string message = "unknown failure";
        try {
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          message = e.what();
        } catch (...) {
        }
        logger->Log(Platform::Format("Completion cascade: {0} failed: {1}", name, message));
      }
      Platform::UnhandledFailures::Report(failure);
    }
  }(std::move(step), what));
}

Platform::Task<> DbProjectDeliverables::Activate(std::shared_ptr<IPermissioned> row, DbStatusMasterKeys status) {
  // The permission-aware status change: the row's status, its lists' active rows keep theirs,
  // and the permission sets below it follow the children's activeness.
  // The client the lists were built on (InvalidOperationException once it is destroyed).
  return PermissionUtils::Activate(*DbListsClient()->Lock(), std::move(row), status);
}

void DbProjectDeliverables::StartCheckForCompletion(const std::shared_ptr<DbProjectTasks>& task) {
  Start(CheckForCompletion(Self(), task), "the completion check");
}

void DbProjectDeliverables::StartCheckForUncompletion(const std::shared_ptr<DbProjectTasks>& task) {
  Start(CheckForUncompletion(Self(), task), "the reopening check");
}

Platform::Task<> DbProjectDeliverables::CheckForCompletion(std::shared_ptr<DbProjectDeliverables> self,
                                                           std::shared_ptr<DbProjectTasks> task) {
  Platform::Task<> completing;
  {
    // The items are read under the counter lock: an item added meanwhile is counted under it
    // first, or seen here.
    auto hold = self->LockCounters();
    const auto items = task->ActionItemsList() ? task->ActionItemsList()->Snapshot() : std::vector<ActionItem>();
    if (IsOpen(task->Status()) && AllDone(items)) {
      // A delivery date set by whoever ticked the last items (the end of the activity that did)
      // stays; otherwise the task is delivered now.
      if (!task->DateDelivered()) task->SetDateDelivered(Platform::DateTime::Now());
      completing = self->Activate(task, DbStatusMasterKeys::Completed);
    }
  }
  if (completing.Valid()) co_await Utilities::ReleaseContext(std::move(completing));

  // Only the two counters decide, not the tasks' statuses.
  Platform::Task<> delivering;
  {
    auto hold = self->LockCounters();
    if (IsOpen(self->Status()) && self->actionItemDoneQty == self->actionItemTotalQty) {
      if (!self->DateDelivered()) self->SetDateDelivered(Platform::DateTime::Now());
      delivering = self->Activate(self, DbStatusMasterKeys::Completed);
    }
  }
  if (delivering.Valid()) co_await Utilities::ReleaseContext(std::move(delivering));
}

Platform::Task<> DbProjectDeliverables::CheckForUncompletion(std::shared_ptr<DbProjectDeliverables> self,
                                                             std::shared_ptr<DbProjectTasks> task) {
  Platform::Task<> reopening;
  {
    auto hold = self->LockCounters();
    if (task->Status() == DbStatusMasterKeys::Completed) {
      task->SetDateDelivered(std::nullopt);
      reopening = self->Activate(task, DbStatusMasterKeys::Active);
    }
  }
  if (reopening.Valid()) co_await Utilities::ReleaseContext(std::move(reopening));

  Platform::Task<> reopeningSelf;
  {
    auto hold = self->LockCounters();
    if (self->Status() == DbStatusMasterKeys::Completed) {
      self->SetDateDelivered(std::nullopt);
      reopeningSelf = self->Activate(self, DbStatusMasterKeys::Active);
    }
  }
  if (reopeningSelf.Valid()) co_await Utilities::ReleaseContext(std::move(reopeningSelf));
}

// ---- Task list and unions ----------------------------------------------------------------------

std::shared_ptr<DbProjectDeliverables::TaskCounts> DbProjectDeliverables::CountsOf(const DbProjectTasks& task) {
  std::lock_guard hold(hooksLock_);
  const auto found = hooks_.find(&task);
  if (found == hooks_.end() || found->second->task.expired()) return nullptr;
  return found->second->counts;
}

void DbProjectDeliverables::OnTaskAdded(const std::shared_ptr<DbProjectTasks>& task) {
  // A task added while the deliverable is not on the service yet is hooked as it joins.
  auto counts = CountsOf(*task);
  if (!counts) {
    OnSetUpTask(task);
    counts = CountsOf(*task);
  }
  if (counts) {
    auto hold = LockCounters();
    if (!counts->joined) {
      counts->joined = true;
      AdjustTotals(counts->unjoinedTotal, counts->unjoinedDone);
      counts->unjoinedTotal = 0;
      counts->unjoinedDone = 0;
    }
  }
  Start(ReopenForAddedTask(Self(), task), "reopening for an added task");
}

void DbProjectDeliverables::OnTaskLeft(const std::shared_ptr<DbProjectTasks>& task) {
  auto counts = CountsOf(*task);
  if (counts) {
    auto hold = LockCounters();
    if (counts->joined) AdjustCounters(*counts, -counts->total, -counts->done);
    counts->joined = false;
  }
  std::lock_guard hold(hooksLock_);
  hooks_.erase(task.get());
}

Platform::Task<> DbProjectDeliverables::ReopenForAddedTask(std::shared_ptr<DbProjectDeliverables> self,
                                                           std::shared_ptr<DbProjectTasks> task) {
  Platform::Task<> reopening;
  {
    auto hold = self->LockCounters();
    if (task->Status() != DbStatusMasterKeys::Completed && self->Status() == DbStatusMasterKeys::Completed) {
      self->SetDateDelivered(std::nullopt);
      reopening = self->Activate(self, DbStatusMasterKeys::Active);
    }
  }
  if (reopening.Valid()) co_await Utilities::ReleaseContext(std::move(reopening));
}

void DbProjectDeliverables::OnTaskIdsChanged(const IdRecord& record,
                                             const std::shared_ptr<RegistrableList<std::int64_t>>& parentList,
                                             ListOfTask getList) {
  switch (record.Type()) {
    case ListEventType::Add:
    case ListEventType::Insert: {
      const std::int64_t value = record.Item();
      // The test and the append under one hold, so two tasks adding one id add it once.
      std::lock_guard hold(parentList->SyncRoot());
      if (!parentList->Contains(value)) parentList->Add(value);
      return;
    }
    case ListEventType::Remove:
    case ListEventType::SetList:
    case ListEventType::SetItem:
      Start(RebuildUnion(Self(), parentList, getList), "rebuilding a union of the tasks' lists");
      return;
    case ListEventType::Move:
    case ListEventType::Count:
      return;
  }
}

Platform::Task<> DbProjectDeliverables::RebuildUnion(std::shared_ptr<DbProjectDeliverables> self,
                                                     std::shared_ptr<RegistrableList<std::int64_t>> parentList,
                                                     ListOfTask getList) {
  auto tasks = co_await Utilities::ReleaseContext(self->ProjectTasksList()->TypedGetActive());
  std::vector<std::int64_t> values;
  std::unordered_set<std::int64_t> seen;
  for (const auto& task : tasks) {
    const auto& list = ((*task).*getList)();
    if (!list) continue;
    for (const auto value : list->Snapshot()) {
      if (seen.insert(value).second) values.push_back(value);
    }
  }
  parentList->SetItems(values);
}

}  // namespace Kelvora::Client::Tables
