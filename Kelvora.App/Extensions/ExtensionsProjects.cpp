// The Extensions operations on project work: the default task and action item of new work rows,
// task members, and the activities a role logged in a project.
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App {

namespace {

using Client::DbRow;
using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;
using Platform::ReleaseContext;

// Callers use the result at once, so the database manager must have made its client before any of
// them runs.
std::shared_ptr<Client::KelvoraClient> AppClient() { return AppManager::Database()->Client(); }

// The active rows of the list whose key is one of `keys`, in list order.
template <typename T>
Platform::Task<std::vector<std::shared_ptr<T>>> ActiveOf(std::shared_ptr<Client::DbList<T>> list,
                                                         std::set<std::int64_t> keys) {
  // Built outside the await: the filter is a capturing lambda.
  auto matching = list->GetActive([keys = std::move(keys)](const T& row) { return keys.contains(row.RowID()); });
  co_return co_await ReleaseContext(std::move(matching));
}

// Serves both levels of the map in GetActivity: the keys are deliverable ids on the outer level
// and task ids on the inner one.
template <typename V>
std::set<std::int64_t> KeysOf(const std::map<std::int64_t, V>& map) {
  std::set<std::int64_t> keys;
  for (const auto& [key, value] : map) keys.insert(key);
  return keys;
}

}  // namespace

// The new task is filled completely, its action item included, before it joins the deliverable's
// list, because the list counts the item as the task joins.
Platform::Task<std::shared_ptr<DbProjectTasks>> Extensions::AddDefaultTask(
    std::shared_ptr<DbProjectDeliverables> deliverable, std::shared_ptr<DbProjectMaster> project) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  if (!project) throw Platform::ArgumentNullException("project");
  auto task = DbProjectTasks::Create(*AppClient(), DbStatusMasterKeys::Active);
  task->SetName(std::string("Create Tasks"));
  // The task spans the whole deliverable. The dates are copied once, so a later change of the
  // deliverable's dates is not carried over from here.
  task->SetTargetStartDate(deliverable->TargetStartDate());
  task->SetTargetDueDate(deliverable->TargetDueDate());
  AddDefaultActionItem(task, project, deliverable);
  co_await ReleaseContext(deliverable->ProjectTasksList()->Add(task));
  co_return task;
}

// Changes the task and at most the project's total; putting the task into a list is left to the
// caller. All three arguments are checked before the first change, so a null one leaves everything
// as it was. For a project with 4 items and a deliverable not yet attached to it, the total
// becomes 5 here; with the deliverable attached, this method leaves it at 4 and the task list does
// the counting.
void Extensions::AddDefaultActionItem(const std::shared_ptr<DbProjectTasks>& task,
                                      const std::shared_ptr<DbProjectMaster>& project,
                                      const std::shared_ptr<DbProjectDeliverables>& deliverable) {
  if (!task) throw Platform::ArgumentNullException("task");
  if (!project) throw Platform::ArgumentNullException("project");
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  task->AddActionItem("Complete Task");
  // The deliverable's task list counts the item for the deliverable (when the task joins it, or
  // now when it is there already) and for its project once the deliverable is attached to it.
  // Raising the deliverable's total here as well would count the item twice.
  if (deliverable->DbParent() != project) project->SetActionItemTotalQty(project->ActionItemTotalQty() + 1);
}

// An assignment is kept on both sides: as the role's id on the task and as a member task row in
// the role's list. If the role already has a row for the task, that row is returned, reactivated
// when needed, instead of a second one.
Platform::Task<std::shared_ptr<DbMemberTasks>> Extensions::AddMember(std::shared_ptr<DbProjectTasks> task,
                                                                     std::shared_ptr<DbMemberRoleMaster> memberRole) {
  if (!task) throw Platform::ArgumentNullException("task");
  if (!memberRole) throw Platform::ArgumentNullException("memberRole");
  // The project id comes from the parent, so a task without one is refused here, before either
  // side of the assignment has changed.
  const auto deliverable = task->DbParent();
  if (!deliverable) throw Platform::InvalidOperationException("The task is not held by its deliverable.");
  // The ids are read before the first await, so a new row gets them as they stood on entry.
  const std::int64_t taskID = task->RowID();
  const std::int64_t deliverableID = task->ParentID();
  const std::int64_t projectID = deliverable->ParentID();

  task->ResponsibleMRIDList()->Add(memberRole->MemberRoleID());
  // Get also returns inactive rows, unlike the GetActive in RemoveMember. That is how a row
  // deactivated by an earlier removal is found again.
  auto list = memberRole->MemberTasksList();
  // Built outside the await: the filter is a capturing lambda.
  auto ofTask = list->Get([taskID](const DbMemberTasks& row) { return row.TaskID() == taskID; });
  const auto rows = co_await ReleaseContext(std::move(ofTask));
  if (rows.empty()) {
    // The row carries all three ids because GetActivity filters member tasks by project and groups
    // them by deliverable and task from these fields alone.
    auto row = DbRow::Create<DbMemberTasks>(DbStatusMasterKeys::Active);
    row->SetProjectID(projectID);
    row->SetDeliverableID(deliverableID);
    row->SetTaskID(taskID);
    co_await ReleaseContext(list->Add(row));
    co_return row;
  }
  // Should several rows match, the first one is used and the others stay as they are.
  auto row = rows.front();
  if (!row->IsActive()) co_await ReleaseContext(Client::PermissionUtils::Activate(*AppClient(), row));
  co_return row;
}

// Undoes AddMember on both sides. The row is deactivated, not deleted, so assigning the role again
// can bring it back.
Platform::Task<> Extensions::RemoveMember(std::shared_ptr<DbProjectTasks> task, std::int64_t memberRoleID) {
  if (!task) throw Platform::ArgumentNullException("task");
  // Remove doubles as the test: when the id was not on the task, the role is not even loaded.
  if (!task->ResponsibleMRIDList()->Remove(memberRoleID)) co_return;
  auto members = AppManager::Members();
  const std::int64_t taskID = task->RowID();
  auto role = co_await ReleaseContext(members->GetRole(memberRoleID));
  // Asking for active rows alone means an already inactive row is not deactivated a second time.
  auto ofTask =
      role->MemberTasksList()->GetActive([taskID](const DbMemberTasks& row) { return row.TaskID() == taskID; });
  const auto rows = co_await ReleaseContext(std::move(ofTask));
  // Having no active row is no error; the id is already off the task.
  if (rows.empty()) co_return;
  co_await ReleaseContext(Client::PermissionUtils::Deactivate(*AppClient(), rows.front()));
}

// Works in two passes: it first collects from the role's member tasks which activities were
// logged, then walks the project down to load them. Each level keeps active rows only, so an
// activity below an inactive deliverable or task is left out. The result follows the order of the
// project's lists.
Platform::Task<std::vector<std::shared_ptr<DbProjectActivity>>> Extensions::GetActivity(
    std::shared_ptr<DbMemberRoleMaster> role, std::int64_t projectID) {
  if (!role) throw Platform::ArgumentNullException("role");
  auto ofProject = role->MemberTasksList()->GetActive(
      [projectID](const DbMemberTasks& row) { return row.ProjectID() == projectID; });
  const auto memberTasks = co_await ReleaseContext(std::move(ofProject));
  // deliverable -> task -> the activities the role logged on it; two member tasks of one task
  // both count.
  std::map<std::int64_t, std::map<std::int64_t, std::set<std::int64_t>>> logged;
  // Two member tasks of deliverable 7 and task 3 with activities 1, 2 and 2, 5 merge into the one
  // set 1, 2, 5, so activity 2 is returned once.
  for (const auto& memberTask : memberTasks) {
    auto& ids = logged[memberTask->DeliverableID()][memberTask->TaskID()];
    for (const auto id : memberTask->ActivityIDList()->Snapshot()) ids.insert(id);
  }

  auto client = AppClient();
  // The project is loaded even when the role logged nothing, so an inactive project ends in the
  // exception below and not in an empty result.
  auto project = co_await ReleaseContext(client->GetRow<DbProjectMaster>(projectID, true));
  // A row the client holds answers whatever its status.
  if (!project->IsActive()) {
    throw Platform::KeyNotFoundException(Platform::Format("A {0} with the given {1} was not found.",
                                                          Client::RowType::Of<DbProjectMaster>().Name(), "pKey"));
  }
  std::vector<std::shared_ptr<DbProjectActivity>> activities;
  const auto deliverables = co_await ActiveOf(project->ProjectDeliverablesList(), KeysOf(logged));
  for (const auto& deliverable : deliverables) {
    // The lookup adds no entry, since ActiveOf returned only deliverables whose ids are keys of
    // the map.
    const auto& tasksLogged = logged[deliverable->RowID()];
    const auto tasks = co_await ActiveOf(deliverable->ProjectTasksList(), KeysOf(tasksLogged));
    for (const auto& task : tasks) {
      // The task was selected by the keys of this same map, so the find hits and needs no check
      // against end.
      const auto found = tasksLogged.find(task->RowID());
      const auto rows = co_await ActiveOf(task->ProjectActivityList(), found->second);
      activities.insert(activities.end(), rows.begin(), rows.end());
    }
  }
  co_return activities;
}

}  // namespace Kelvora::App
