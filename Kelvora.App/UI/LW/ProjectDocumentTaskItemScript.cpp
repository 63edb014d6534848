/*
 * Fills the middle level of the document tree, between a deliverable and its documents. The public
 * Initialize narrows the deliverable's active tasks to those whose DocList is not empty and gives
 * them to the base. The protected one fills one row and passes its task and the refresh action on
 * to the document list below.
 */
#include "Kelvora.App/UI/LW/ProjectDocumentTaskItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Core/Exceptions.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectTasks;

Platform::Task<> ProjectDocumentTaskItemScript::Initialize(ParentPtr deliverable, FieldPtr infoField,
                                                           RefreshAction refreshDisplay) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  const auto self = shared_from_this();
  auto withDocs = deliverable->ProjectTasksList()->GetActive(
      [](const DbProjectTasks& task) { return !task.DocList()->Snapshot().empty(); });
  auto tasks = co_await std::move(withDocs);
  if (!self->Exists()) co_return;
  // The arguments are moved only now, as the load above still needs deliverable.
  co_await PermissionedItemScript::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay),
                                              std::move(tasks));
}

Platform::Task<> ProjectDocumentTaskItemScript::Initialize(ScriptPtr, RefreshAction refreshDisplay) {
  const auto task = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*task));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(task->Status()));
  // The lambda holds its own pointer to the task, so a later tap does not have to ask the row for
  // its item.
  AddLoadButton([task]() { return AppManager::Projects()->LoadScreen(task); });
  if (docDisplay) co_await docDisplay->Initialize(task, nullptr, std::move(refreshDisplay));
}

}  // namespace Kelvora::App::UI::LW
