/*
 * Fills the deliverable level of the document tree. The public Initialize loads the project's
 * active deliverables, keeps those with linked documents and hands them to the base for its rows.
 * The protected one fills a single row from Item() and then starts the nested task list on the
 * same deliverable.
 */
#include "Kelvora.App/UI/LW/ProjectDocumentDeliverableItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Core/Exceptions.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectDeliverables;

Platform::Task<> ProjectDocumentDeliverableItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                                  RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  // The object may be destroyed while the load is pending; self keeps the memory valid so that
  // Exists() can still be asked.
  const auto self = shared_from_this();
  auto withDocs = project->ProjectDeliverablesList()->GetActive(
      [](const DbProjectDeliverables& deliverable) { return !deliverable.DocList()->Snapshot().empty(); });
  auto deliverables = co_await std::move(withDocs);
  if (!self->Exists()) co_return;
  co_await PermissionedItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                              std::move(deliverables));
}

Platform::Task<> ProjectDocumentDeliverableItemScript::Initialize(ScriptPtr, RefreshAction refreshDisplay) {
  const auto deliverable = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*deliverable));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(deliverable->Status()));
  AddLoadButton([deliverable]() { return AppManager::Projects()->LoadScreen(deliverable); });
  // Awaited, so failures of the nested lists come out here.
  if (taskDisplay) co_await taskDisplay->Initialize(deliverable, nullptr, std::move(refreshDisplay));
}

}  // namespace Kelvora::App::UI::LW
