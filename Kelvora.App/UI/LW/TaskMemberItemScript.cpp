/*
 * Lists the members responsible for a task and lets a row release its member. The public
 * Initialize matches the task's role ids against the project's active members and passes the
 * matches to the base class. The protected one sets up a single row: it shows the member, applies
 * permissions, and subscribes the click only when no activity stands in the way. Remove then works
 * from a handle, so it can finish after its row is gone.
 */
#include "Kelvora.App/UI/LW/TaskMemberItemScript.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectMembers;

Platform::Task<> TaskMemberItemScript::Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!task) throw Platform::ArgumentNullException("task");
  const auto deliverable = task->DbParent();
  const auto project = deliverable ? deliverable->DbParent() : nullptr;
  if (!project) throw Platform::InvalidOperationException("The task is not under a project.");
  const auto self = std::static_pointer_cast<TaskMemberItemScript>(shared_from_this());
  const auto listed = task->ResponsibleMRIDList()->Snapshot();
  // The set drops repeated ids: 7, 7, 9 selects roles 7 and 9. An id with no active project member
  // yields no row.
  const std::set<std::int64_t> responsible(listed.begin(), listed.end());
  auto ofTask = project->ProjectMembersList()->GetActive(
      [responsible](const DbProjectMembers& member) { return responsible.contains(member.MemberRoleID()); });
  auto members = co_await std::move(ofTask);
  // The object may be destroyed during the load; self keeps only the script itself alive for this
  // test.
  if (!self->Exists()) co_return;
  co_await MemberItemScript::Initialize(std::move(task), std::move(infoField), std::move(refreshDisplay),
                                        std::move(members));
}

void TaskMemberItemScript::SetPermissions(Client::PermissionsFlags flags) {
  if (deleteButton) deleteButton->SetInteractable(Client::HasFlag(flags, Client::PermissionsFlags::Delete));
}

Platform::Task<> TaskMemberItemScript::Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) {
  const auto self = std::static_pointer_cast<TaskMemberItemScript>(shared_from_this());
  co_await ShowMember(std::move(baseRow));
  if (!self->Exists()) co_return;
  const auto member = Item();
  std::vector<std::shared_ptr<IPermissionedUI>> rows{self};
  co_await Extensions::SetUIPermissions(member, std::move(rows));
  // Interactable carries the result of SetPermissions, so this test must follow the permission
  // step. Without Delete the activity query is skipped too.
  if (!self->Exists() || !deleteButton || !deleteButton->Interactable()) co_return;
  // A member who logged activity on the task stays responsible for it.
  const std::int64_t roleID = member->MemberRoleID();
  auto byMember = Parent()->ProjectActivityList()->GetActive(
      [roleID](const DbProjectActivity& activity) { return activity.MemberRoleID() == roleID; });
  const auto logged = co_await std::move(byMember);
  if (!self->Exists()) co_return;
  if (!logged.empty()) {
    deleteButton->SetInteractable(false);
    co_return;
  }
  // The row owns the subscription, so the callback holds a handle; a shared pointer there would
  // let the row keep itself alive.
  const Platform::ObjectHandle<TaskMemberItemScript> row = self;
  *deleteToken_ =
      deleteButton->OnClick().Subscribe([row, refreshDisplay] { Platform::Forget(Remove(row, refreshDisplay)); });
}

Platform::Task<> TaskMemberItemScript::Remove(Platform::ObjectHandle<TaskMemberItemScript> row,
                                              RefreshAction refreshDisplay) {
  auto alive = row.Get();
  if (!alive) co_return;
  const auto task = alive->Parent();
  const std::int64_t roleID = alive->Item()->MemberRoleID();
  // Task and role id are already copied out, so the row need not be held during the wait.
  alive.reset();
  auto removal = Extensions::RemoveMember(task, roleID);
  // An exception from this await skips the refresh, the row's destruction and the notification.
  co_await AppManager::Popups()->ShowLoading(std::move(removal));
  if (refreshDisplay) refreshDisplay();
  // The refresh may have rebuilt the list and destroyed this row, so it is looked up again.
  if (const auto still = row.Get())
    if (const auto owner = still->Owner()) Platform::Destroy(owner);
  AppManager::Popups()->Show<Popups::NotificationPopupScript>()->Initialize("Removed member from task");
}

}  // namespace Kelvora::App::UI::LW
