// The project manager's project creation and activity logging: a new project's first rows, and
// the running activity of the signed-in member with its post and cancel.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::Tables::ActionItem;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectTasks;
using Platform::ReleaseContext;

// The active child of that key, or the list's not-found failure (a cached child answers
// whatever its status, so the list's active rows are asked). Resumes in the caller's context.
template <typename T>
Platform::Task<std::shared_ptr<T>> ActiveChild(std::shared_ptr<Client::DbList<T>> list, std::int64_t rowID) {
  // Built outside the await: the filter is a capturing lambda.
  auto matching = list->GetActive([rowID](const T& row) { return row.RowID() == rowID; });
  const auto rows = co_await std::move(matching);
  if (rows.empty()) {
    throw Platform::KeyNotFoundException(
        Platform::Format("A {0} with the given {1} was not found.", Platform::TypeName<T>(), "rowID"));
  }
  co_return rows.front();
}

}  // namespace

void AppManager::ProjectManager::SetClock(Clock clock) {
  std::lock_guard lock(activity_->mutex);
  activity_->clock = std::move(clock);
}

Platform::DateTime AppManager::ProjectManager::Now() const {
  std::lock_guard lock(activity_->mutex);
  return activity_->clock();
}

// --- project creation ---

Platform::Task<AppManager::ProjectManager::CreatedProject> AppManager::ProjectManager::CreateProject(
    std::shared_ptr<DbMemberRoleMaster> owner, std::shared_ptr<DbProjectMaster> project,
    Data::ProjectDefaults defaults) {
  if (!owner) throw Platform::ArgumentNullException("owner");
  if (!project) throw Platform::ArgumentNullException("project");
  const auto client = caches_->Client();
  const auto now = Now();

  // The owner as the first member. The row's construction time would do as its invitation
  // time; the clock's is the same moment as its joining.
  auto member = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Active);
  member->SetMemberRoleID(owner->MemberRoleID());
  member->SetDateInvited(now);
  member->SetDateJoined(now);
  member->RoleIDList()->Add(defaults.OwnerRoleID());
  project->RoleIDList()->Add(defaults.OwnerRoleID());
  // The project is not on the service yet: its lists keep these rows for its insert.
  co_await ReleaseContext(project->ProjectMembersList()->Add(member));

  auto deliverable = DbProjectDeliverables::Create(*client, DbStatusMasterKeys::Active);
  deliverable->SetName(std::string("Create Deliverables"));
  auto task = co_await ReleaseContext(Extensions::AddDefaultTask(deliverable, project));
  co_await ReleaseContext(project->ProjectDeliverablesList()->Add(deliverable));

  // The insert is refused without the project's own permission set.
  co_await ReleaseContext(defaults.Apply(project));
  co_await ReleaseContext(client->Insert(project));

  auto memberTask = co_await ReleaseContext(Extensions::AddMember(task, owner));
  auto memberProject = DbRow::Create<DbMemberProjects>(DbStatusMasterKeys::Active);
  memberProject->SetProjectID(project->RowID());
  memberProject->SetProjectMembersRowID(member->RowID());
  co_await ReleaseContext(owner->MemberProjectsList()->Add(memberProject));
  co_return CreatedProject(std::move(task), std::move(memberTask));
}

// --- the running activity ---

std::shared_ptr<DbMemberTasks> AppManager::ProjectManager::CurrentActivityTask() const {
  std::lock_guard lock(activity_->mutex);
  return activity_->currentActivityTask;
}

Platform::Task<std::shared_ptr<DbMemberTasks>> AppManager::ProjectManager::UpdateCurrentActivity() {
  return UpdateCurrentActivity(activity_);
}

Platform::Task<std::shared_ptr<DbMemberTasks>> AppManager::ProjectManager::UpdateCurrentActivity(
    std::shared_ptr<ActivityState> state) {
  const auto role = AppManager::Members()->Current();
  auto running =
      role->MemberTasksList()->GetActive([](const DbMemberTasks& row) { return row.CurrentActivityID().has_value(); });
  const auto rows = co_await ReleaseContext(std::move(running));
  std::shared_ptr<DbMemberTasks> found;
  if (!rows.empty()) found = rows.front();
  {
    std::lock_guard lock(state->mutex);
    state->currentActivityTask = found;
  }
  co_return found;
}

Platform::Task<std::shared_ptr<DbProjectActivity>> AppManager::ProjectManager::GetCurrentActivity() {
  const auto memberTask = CurrentActivityTask();
  if (!memberTask) co_return nullptr;
  // Right after a post or cancel the member task runs nothing until the next update.
  const auto activityID = memberTask->CurrentActivityID();
  if (!activityID) co_return nullptr;
  const auto client = caches_->Client();

  // Plain awaits: each step resumes on the caller's thread.
  auto loading = client->GetRow<DbProjectMaster>(memberTask->ProjectID(), true);
  const auto project = co_await std::move(loading);
  if (!project->IsActive()) {
    // The client answers a row it holds whatever its status.
    throw Platform::KeyNotFoundException(Platform::Format("A {0} with the given {1} was not found.",
                                                          Client::RowType::Of<DbProjectMaster>().Name(), "pKey"));
  }
  const auto deliverable = co_await ActiveChild(project->ProjectDeliverablesList(), memberTask->DeliverableID());
  const auto task = co_await ActiveChild(deliverable->ProjectTasksList(), memberTask->TaskID());
  co_return co_await ActiveChild(task->ProjectActivityList(), *activityID);
}

Platform::Task<> AppManager::ProjectManager::PostActivity(std::shared_ptr<DbProjectActivity> activity) {
  if (!activity) throw Platform::ArgumentNullException("activity");
  const auto task = activity->DbParent();
  if (!task) throw Platform::InvalidOperationException("The activity is not held by its task.");
  const auto deliverable = task->DbParent();
  if (!deliverable) throw Platform::InvalidOperationException("The task is not held by its deliverable.");
  const auto state = activity_;
  const auto client = caches_->Client();
  // Logged time is end minus start: an earlier end would take time off the totals.
  if (activity->EndTime() && *activity->EndTime() - activity->StartTime() < Platform::TimeSpan()) {
    throw Platform::ArgumentException(Platform::Format("The activity ends at {0:G}, before it starts at {1:G}.",
                                                       *activity->EndTime(), activity->StartTime()),
                                      "activity");
  }

  if (!activity->EndTime()) {
    auto end = Extensions::ToMinute(Now());
    // Posted within its first minute, the cut end would lie before the start: no time is logged.
    end = std::max(end, activity->StartTime());
    activity->SetEndTime(end);
  }
  const auto end = *activity->EndTime();
  const auto duration = end - activity->StartTime();
  task->SetLoggedTime(task->LoggedTime() + duration);
  task->SetLoggedCosts(task->LoggedCosts() + activity->LoggedCosts());
  deliverable->SetLoggedTime(deliverable->LoggedTime() + duration);
  deliverable->SetLoggedCosts(deliverable->LoggedCosts() + activity->LoggedCosts());
  if (!task->ActualStartDate()) {
    task->SetActualStartDate(activity->StartTime());
    if (!deliverable->ActualStartDate()) deliverable->SetActualStartDate(activity->StartTime());
  }

  // Logged before any item is ticked: the completion cascade that a tick may start walks the
  // task's activities and writes back the status it reads, which must not be the running one.
  activity->SetStatus(DbStatusMasterKeys::Logged);

  // Whether this post ticked the task's last open item: the completion cascade, which runs as
  // the items change, completes the task then, and the status must not fall back afterwards.
  bool tickedLast = false;
  const auto& completed = activity->ActionItemsCompletedList();
  if (completed && completed->Count() > 0) {
    // Which items this post ticks, chosen before any is: the delivery dates are written first,
    // so that the cascade, which completes the task and the deliverable as the last items are
    // ticked, keeps the activity's end as their delivery date.
    const auto& items = task->ActionItemsList();
    auto after = items->Snapshot();
    std::vector<std::int32_t> ticks;
    for (std::int32_t i = completed->Count() - 1; i >= 0; --i) {
      const std::int32_t id = completed->Get(i);
      const auto found =
          std::find_if(after.begin(), after.end(), [id](const ActionItem& item) { return item.ID() == id; });
      if (found != after.end() && !found->Done()) {
        *found = found->SetDone(true);
        ticks.push_back(static_cast<std::int32_t>(found - after.begin()));
      } else {
        completed->RemoveAt(i);
      }
    }
    const bool allDone = std::all_of(after.begin(), after.end(), [](const ActionItem& item) { return item.Done(); });
    tickedLast = !ticks.empty() && allDone;
    if (!task->DateDelivered() && allDone) {
      task->SetDateDelivered(end);
      const auto ticked = static_cast<std::int32_t>(ticks.size());
      if (deliverable->ActionItemDoneQty() + ticked == deliverable->ActionItemTotalQty()) {
        deliverable->SetDateDelivered(end);
      }
    }
    for (const auto index : ticks) items->Set(index, items->Get(index).SetDone(true));
  }

  co_await ReleaseContext(Client::PermissionUtils::Activate(*client, activity, DbStatusMasterKeys::Logged));
  const auto memberTask = co_await ReleaseContext(UpdateCurrentActivity(state));
  ClearCurrentActivity(memberTask, *activity, false);
  if (!tickedLast) co_await ReleaseContext(ResetTaskStatus(client, task));
}

Platform::Task<> AppManager::ProjectManager::CancelActivity(std::shared_ptr<DbProjectActivity> activity) {
  if (!activity) throw Platform::ArgumentNullException("activity");
  const auto task = activity->DbParent();
  if (!task) throw Platform::InvalidOperationException("The activity is not held by its task.");
  const auto state = activity_;
  const auto client = caches_->Client();

  co_await ReleaseContext(Client::PermissionUtils::Deactivate(*client, activity, DbStatusMasterKeys::Canceled));
  const auto memberTask = co_await ReleaseContext(UpdateCurrentActivity(state));
  ClearCurrentActivity(memberTask, *activity, true);
  co_await ReleaseContext(ResetTaskStatus(client, task));
}

void AppManager::ProjectManager::ClearCurrentActivity(const std::shared_ptr<DbMemberTasks>& memberTask,
                                                      const DbProjectActivity& activity, bool forget) {
  if (!memberTask || memberTask->CurrentActivityID() != activity.RowID()) {
    Platform::Log::Warning(Platform::Format(
        "No member task of the signed-in role runs activity {0}; no member task was changed.", activity.RowID()));
    return;
  }
  memberTask->SetCurrentActivityID(std::nullopt);
  if (forget) memberTask->ActivityIDList()->Remove(activity.RowID());
}

Platform::Task<> AppManager::ProjectManager::ResetTaskStatus(std::shared_ptr<Client::KelvoraClient> client,
                                                             std::shared_ptr<DbProjectTasks> task) {
  if (task->Status() != DbStatusMasterKeys::InProgress) co_return;
  auto running = task->ProjectActivityList()->GetActive(
      [](const DbProjectActivity& row) { return row.Status() == DbStatusMasterKeys::InProgress; });
  const auto rows = co_await ReleaseContext(std::move(running));
  // Completed by the cascade meanwhile, or still being worked on: it keeps its status.
  if (!rows.empty() || task->Status() != DbStatusMasterKeys::InProgress) co_return;
  co_await ReleaseContext(Client::PermissionUtils::Activate(*client, task));
}

}  // namespace Kelvora::App
