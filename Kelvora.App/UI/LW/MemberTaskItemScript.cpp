/*
 * Lists the tasks of one deliverable that a member role is assigned. The ids come from the role's
 * index or from the caller, are kept in taskIDs, and then take the same path through load, sort
 * and base class. SetDeliverable must come first, since the tasks are looked up in that
 * deliverable's own list. Each finished row chooses its tap action by whether an activity is being
 * timed.
 */
#include "Kelvora.App/UI/LW/MemberTaskItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/Base/ListedRows.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbMemberTasks;

Platform::Task<> MemberTaskItemScript::Initialize(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (!Deliverable()) throw Platform::InvalidOperationException("The task list has no deliverable.");
  const auto self = shared_from_this();
  const auto deliverableID = Deliverable()->RowID();
  auto reading = role->MemberTasksList()->GetActive(
      [deliverableID](const DbMemberTasks& row) { return row.DeliverableID() == deliverableID; });
  const auto index = co_await std::move(reading);
  if (!self->Exists()) co_return;
  // Gathered in a local and stored only after the existence check above, so a list destroyed
  // during the read keeps its earlier ids. Duplicates in the index are passed on as they are.
  std::vector<std::int64_t> ids;
  for (const auto& row : index) ids.push_back(row->TaskID());
  *taskIDs = std::move(ids);
  co_await InitializeInternal(std::move(role), std::move(infoField), std::move(refreshDisplay));
}

Platform::Task<> MemberTaskItemScript::Initialize(ParentPtr role, std::vector<std::int64_t> taskIDList) {
  *taskIDs = std::move(taskIDList);
  return InitializeInternal(std::move(role), nullptr, nullptr);
}

Platform::Task<> MemberTaskItemScript::InitializeInternal(ParentPtr role, FieldPtr infoField,
                                                          RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  const auto deliverable = Deliverable();
  if (!deliverable) throw Platform::InvalidOperationException("The task list has no deliverable.");
  const auto self = shared_from_this();
  // A stale index row (its task deleted or deactivated) is skipped: the rest of the tree shows.
  auto reading = UI::LW::Base::GetListedRows(deliverable->ProjectTasksList(), *taskIDs,
                                     Platform::Format("the task index of member role {0}", role->MemberRoleID()));
  // Sort takes the pending read itself, so the one co_await below covers both the search and the
  // ordering.
  auto sorting = Extensions::Sort(std::move(reading));
  auto tasks = co_await std::move(sorting);
  if (!self->Exists()) co_return;
  co_await TaskItemScript::Initialize(std::move(role), std::move(infoField), std::move(refreshDisplay),
                                      std::move(tasks));
}

Platform::Task<> MemberTaskItemScript::Initialize(ScriptPtr, RefreshAction) {
  ShowTask();
  // With an activity running, the row keeps what ShowTask gave it and the replacement below is
  // skipped.
  if (AppManager::Projects()->CurrentActivityTask()) co_return;
  // Nothing is being timed: the tap starts an activity on the task instead.
  ClearLoadButtons();
  // Both the load buttons and the click listeners are cleared before the new action is added;
  // otherwise a tap could still run the earlier action, and clearing later could remove the new
  // one. A row without a button skips this step.
  if (const auto button = GetComponentInChildren<Platform::Button>()) button->OnClick().RemoveAllListeners();
  AddLoadButton(ScreenName::LWEnterActivity, {Data::Arg(Item())});
}

}  // namespace Kelvora::App::UI::LW
