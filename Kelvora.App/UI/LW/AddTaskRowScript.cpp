/*
 * Turns a typed name or a popup pick into an assignment of one task to the member role. Initialize
 * gathers the tasks and wires the field: the list asks UpdateSuggestions for names, the validity
 * test stores the matched id in selectedTask_, and the end-edit handler finds that id in taskRows_
 * and starts Assign. PickTask reaches the same Assign when the popup closes with a task.
 */
#include "Kelvora.App/UI/LW/AddTaskRowScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectDeliverables;

Platform::Task<> AddTaskRowScript::Initialize(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                              std::shared_ptr<Client::Tables::DbProjectMaster> displayProject,
                                              std::function<void()> refreshTasksAction) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (!displayProject) throw Platform::ArgumentNullException("displayProject");
  // Keeps the members valid across the awaits below; whether the scene object is still there is a
  // separate matter, which Exists answers after them.
  const auto self = std::static_pointer_cast<AddTaskRowScript>(shared_from_this());
  const auto suggestions = field ? field->GetComponent<InputSuggestionScript>() : nullptr;
  if (!suggestions)
    throw Platform::InvalidOperationException(Platform::Format("The add row {0} has no suggestion list.", Path()));
  *memberRole_ = std::move(role);
  *project_ = displayProject;
  *refreshAction_ = std::move(refreshTasksAction);
  *tasks_ = AddRowSuggestions();
  // Emptied before the first await, so a repeated call does not offer the former project's tasks
  // while the new ones load.
  taskRows_->clear();

  const auto tasksOf = [](const std::shared_ptr<DbProjectDeliverables>& deliverable) {
    return deliverable->ProjectTasksList()->TypedGetActive();
  };
  auto every = Extensions::SelectMany(displayProject->ProjectDeliverablesList()->TypedGetActive(), tasksOf);
  const auto all = co_await std::move(every);
  // Members and field belong to the main thread, and the await above may resume on another.
  co_await Extensions::OnMainThread{};
  if (!self->Exists()) co_return;
  for (const auto& task : all) {
    const auto flags = co_await Extensions::GetPermissions(task);
    if (!self->Exists()) co_return;
    if (!Client::HasFlag(flags, Client::PermissionsFlags::Add)) continue;
    // Both containers keep the first entry of an id, so a task met twice is listed once.
    tasks_->Add(task->RowID(), Extensions::GetNumberedName(*task));
    taskRows_->emplace(task->RowID(), task);
  }

  // A handle instead of self: the row points to the field and the field stores these handlers, so
  // a captured self would form a cycle that keeps both in memory.
  const Platform::ObjectHandle<AddTaskRowScript> row(self);
  suggestions->Initialize(
      [row](const std::string& newText, const std::string& previousText) {
        const auto alive = row.Get();
        return alive ? alive->UpdateSuggestions(newText, previousText) : std::vector<std::string>{};
      },
      [row] {
        if (const auto alive = row.Get()) alive->PickTask();
      });
  tokens_->clear();
  tokens_->push_back(field->OnEndValidEdit().Subscribe([row](const std::string& text) {
    const auto alive = row.Get();
    if (!alive || text.empty()) return;
    // The id comes from the validity test below, which has to run on the text before this event
    // fires.
    const auto found = alive->taskRows_->find(alive->selectedTask_->value);
    if (found == alive->taskRows_->end()) return;
    Platform::Forget(Assign(row, found->second));
  }));
  field->AddValidityTest([row](const std::string& text) {
    const auto alive = row.Get();
    // An empty text passes and leaves the earlier id in selectedTask_; the empty check in the
    // end-edit handler keeps that id from being assigned again.
    if (!alive || text.empty()) return true;
    // Match looks only among the current suggestions, so even a task's full name is invalid until
    // UpdateSuggestions has run for it.
    alive->selectedTask_->value = alive->tasks_->Match(text);
    return alive->selectedTask_->value != -1;
  });
}

std::vector<std::string> AddTaskRowScript::UpdateSuggestions(const std::string& newText,
                                                             const std::string& previousText) {
  return tasks_->Update(newText, previousText, [this](std::int64_t id) { return Holds(id); });
}

bool AddTaskRowScript::Holds(std::int64_t taskID) const {
  const auto found = taskRows_->find(taskID);
  if (found == taskRows_->end() || !*memberRole_) return false;
  // One snapshot supplies both begin and end, which must come from the same list.
  const auto responsible = found->second->ResponsibleMRIDList()->Snapshot();
  return std::find(responsible.begin(), responsible.end(), (*memberRole_)->MemberRoleID()) != responsible.end();
}

void AddTaskRowScript::PickTask() {
  const Platform::ObjectHandle<AddTaskRowScript> row(std::static_pointer_cast<AddTaskRowScript>(shared_from_this()));
  Platform::Forget(ShowPopup(row));
}

Platform::Task<> AddTaskRowScript::ShowPopup(Platform::ObjectHandle<AddTaskRowScript> row) {
  const auto alive = row.Get();
  if (!alive || !*alive->memberRole_) co_return;
  const auto project = *alive->project_;
  const auto roleID = (*alive->memberRole_)->MemberRoleID();
  const auto popup = AppManager::Popups()->Show<Popups::TaskPopupScript>();
  // Subscribed before the list is built: a popup closed while it loads still answers (none).
  *alive->popupToken_ = popup->OnClose().Subscribe([row](const TaskPtr& task) {
    if (task) Platform::Forget(Assign(row, task));
  });
  co_await popup->Initialize(project, roleID);
}

// Static with a handle, so the call itself does not keep the row alive. The role is copied out
// before alive is released, as the row may be gone by the time the loading ends.
Platform::Task<> AddTaskRowScript::Assign(Platform::ObjectHandle<AddTaskRowScript> row, TaskPtr task) {
  auto alive = row.Get();
  if (!alive) co_return;
  const auto role = *alive->memberRole_;
  alive.reset();
  // The loading's result is dropped, so refresh and emptying follow whatever it is; an exception
  // leaving the await skips both.
  auto adding = Extensions::AddMember(std::move(task), role);
  (void)co_await AppManager::Popups()->ShowLoading(std::move(adding));
  alive = row.Get();
  if (!alive) co_return;
  // Runs a copy, so a refresh that calls Initialize can replace refreshAction_ without destroying
  // the function being run.
  if (const auto refresh = *alive->refreshAction_) refresh();
  // Checked after the refresh, which may have removed the field. The empty text is valid and
  // starts no further Assign.
  if (alive->field && alive->field->Platform::Object::Exists()) alive->field->SetText("");
}

}  // namespace Kelvora::App::UI::LW
