/*
 * Builds the rows of a project's deliverables, each with a nested task list. The public Initialize
 * fetches the deliverables already in order and passes them to the base; the protected one fills a
 * row's texts, wires its tap and then starts the nested list with the row's deliverable as parent.
 */
#include "Kelvora.App/UI/LW/ProjectTaskDeliverableItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/DeliverableRowTexts.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ProjectTaskDeliverableItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                              RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  // Held across the load so that Exists() can be asked after it, before the base builds anything.
  const auto self = shared_from_this();
  auto sorted = DeliverableRowTexts::ActiveInOrder(*project);
  auto deliverables = co_await std::move(sorted);
  if (!self->Exists()) co_return;
  co_await PermissionedItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                              std::move(deliverables));
}

Platform::Task<> ProjectTaskDeliverableItemScript::Initialize(ScriptPtr, RefreshAction) {
  // A copy of the pointer, not a reference: the tap action captures it, and the nested load below
  // may suspend.
  const auto deliverable = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*deliverable));
  if (targetStartText) targetStartText->SetText(Extensions::ToShortDateString(deliverable->TargetStartDate()));
  DeliverableRowTexts::ShowProgress(*deliverable, completionText.get(), statusText.get());
  AddLoadButton([deliverable]() { return AppManager::Projects()->LoadScreen(deliverable); });
  // Comes last, so the row's texts and tap are in place before the nested tasks load.
  if (taskDisplay) co_await taskDisplay->Initialize(deliverable, nullptr, nullptr);
}

}  // namespace Kelvora::App::UI::LW
