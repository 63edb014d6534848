/*
 * Turns a member role's task index into deliverable rows, each with a nested task list. The index
 * rows are grouped into a map from deliverable id to task ids, the deliverables named by its keys
 * are loaded and sorted, and the base class receives the result. Each row then takes its share of
 * the template's map and hands it down, so the nested level does not read the index again. The
 * project must be set before any of the loading calls.
 */
#include "Kelvora.App/UI/LW/MemberTaskDeliverableItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/DeliverableRowTexts.h"
#include "Kelvora.App/UI/LW/Base/ListedRows.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbMemberTasks;

Platform::Task<> MemberTaskDeliverableItemScript::Initialize(ParentPtr role, FieldPtr infoField,
                                                             RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (!Project()) throw Platform::InvalidOperationException("The deliverable list has no project.");
  const auto self = shared_from_this();
  // Taken out as a plain number so that the filter holds neither this component nor the project
  // while the read is pending.
  const auto projectID = Project()->RowID();
  auto reading = role->MemberTasksList()->GetActive(
      [projectID](const DbMemberTasks& row) { return row.ProjectID() == projectID; });
  const auto index = co_await std::move(reading);
  if (!self->Exists()) co_return;
  DeliverableTaskIDs ids;
  // The first index row of a deliverable creates its list and later ones append to it: (7, 12),
  // (9, 40), (7, 15) become {7: [12, 15], 9: [40]}.
  for (const auto& row : index) ids[row->DeliverableID()].push_back(row->TaskID());
  *deliverableTaskIDs = std::move(ids);
  co_await InitializeInternal(std::move(role), std::move(infoField), std::move(refreshDisplay));
}

// The map is stored before the role and project are checked, so a call that fails on them has
// already replaced the previous map.
Platform::Task<> MemberTaskDeliverableItemScript::Initialize(ParentPtr role, DeliverableTaskIDs deliverableTaskIDDict) {
  *deliverableTaskIDs = std::move(deliverableTaskIDDict);
  return InitializeInternal(std::move(role), nullptr, nullptr);
}

Platform::Task<> MemberTaskDeliverableItemScript::InitializeInternal(ParentPtr role, FieldPtr infoField,
                                                                     RefreshAction refreshDisplay) {
  if (!role) throw Platform::ArgumentNullException("role");
  const auto project = Project();
  if (!project) throw Platform::InvalidOperationException("The deliverable list has no project.");
  const auto self = shared_from_this();
  std::vector<std::int64_t> ids;
  // Map keys are unique, so a deliverable with several tasks is requested once; their ascending id
  // order does not matter, as the rows are sorted after the load.
  for (const auto& [id, tasks] : *deliverableTaskIDs) ids.push_back(id);
  // A stale index row (its deliverable deleted or deactivated) is skipped: the rest shows.
  auto reading = UI::LW::Base::GetListedRows(project->ProjectDeliverablesList(), std::move(ids),
                                     Platform::Format("the task index of member role {0}", role->MemberRoleID()));
  auto sorting = Extensions::Sort(std::move(reading));
  auto deliverables = co_await std::move(sorting);
  if (!self->Exists()) co_return;
  co_await PermissionedItemScript::Initialize(std::move(role), std::move(infoField), std::move(refreshDisplay),
                                              std::move(deliverables));
}

Platform::Task<> MemberTaskDeliverableItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  const auto deliverable = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*deliverable));
  DeliverableRowTexts::ShowProgress(*deliverable, completionText.get(), statusText.get());
  AddLoadButton([deliverable]() { return AppManager::Projects()->LoadScreen(deliverable); });
  if (!tasksDisplay) co_return;
  tasksDisplay->SetDeliverable(deliverable);
  // The lookup goes to baseRow, the template, because deliverableTaskIDs is a NotCopied field that
  // is filled there and not on this row. A deliverable without an entry gets an empty task list.
  const auto found = baseRow->deliverableTaskIDs->find(deliverable->RowID());
  *tasksDisplay->taskIDs = found != baseRow->deliverableTaskIDs->end() ? found->second : std::vector<std::int64_t>{};
  co_await tasksDisplay->InitializeInternal(Parent(), nullptr, nullptr);
}

}  // namespace Kelvora::App::UI::LW
