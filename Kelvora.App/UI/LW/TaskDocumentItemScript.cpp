#include "Kelvora.App/UI/LW/TaskDocumentItemScript.h"

#include <cstdint>
#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/Base/ListedRows.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> TaskDocumentItemScript::Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!task) throw Platform::ArgumentNullException("task");
  const auto deliverable = task->DbParent();
  const auto project = deliverable ? deliverable->DbParent() : nullptr;
  if (!project) throw Platform::InvalidOperationException("The task is not under a project.");
  const auto self = std::static_pointer_cast<TaskDocumentItemScript>(shared_from_this());
  // The read is made before the await: this compiler may destroy the temporaries of an awaited
  // expression that throws twice.
  auto reading = UI::LW::Base::GetListedRows(project->ProjectDocsList(), task->DocList()->Snapshot(),
                                             Platform::Format("task {0}", task->RowID()));
  auto docs = co_await std::move(reading);
  if (!self->Exists()) co_return;
  co_await DocumentItemScript::Initialize(std::move(task), std::move(infoField), std::move(refreshDisplay),
                                          std::move(docs));
}

void TaskDocumentItemScript::SetPermissions(Client::PermissionsFlags flags) {
  DocumentItemScript::SetPermissions(flags);
  if (deleteButton) deleteButton->SetInteractable(Client::HasFlag(flags, Client::PermissionsFlags::Delete));
}

Platform::Task<> TaskDocumentItemScript::Initialize(ScriptPtr, RefreshAction refreshDisplay) {
  if (deleteButton) {
    const Platform::ObjectHandle<TaskDocumentItemScript> row =
        std::static_pointer_cast<TaskDocumentItemScript>(shared_from_this());
    *deleteToken_ = deleteButton->OnClick().Subscribe(
        [row, refreshDisplay] { Platform::Forget(Remove(row, refreshDisplay)); });
  }
  co_await ShowDocument();
}

Platform::Task<> TaskDocumentItemScript::Remove(Platform::ObjectHandle<TaskDocumentItemScript> row,
                                                RefreshAction refreshDisplay) {
  auto alive = row.Get();
  if (!alive) co_return;
  const auto doc = alive->Item();
  const auto task = alive->Parent();
  alive.reset();
  // The name is an argument of the fixed text: braces a member typed stay as typed.
  const bool yes = co_await AppManager::Popups()->GetConfirm(
      "Remove Document", Platform::Format("Are you sure you want to remove {0}?", doc->Name().value_or("")));
  if (!yes) co_return;
  const std::int64_t id = doc->RowID();
  // Every link of the task to the document goes, not only the first.
  // One at a time, so the deliverable's union of its tasks' documents follows each removal.
  while (task->DocList()->Remove(id)) {
  }
  if (refreshDisplay) refreshDisplay();
  if (const auto still = row.Get())
    if (const auto owner = still->Owner()) Platform::Destroy(owner);
}

}  // namespace Kelvora::App::UI::LW
