/*
 * Builds the deliverable rows of the task picker. The project overload loads and sorts the active
 * deliverables and hands them to Base::Initialize; the row overload writes one deliverable's
 * texts, then awaits that row's nested task list, passing the refresh callback on to it.
 */
#include "Kelvora.App/UI/Popups/PopupDeliverableItemScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Platform/Core/Exceptions.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::Popups {

Platform::Task<> PopupDeliverableItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                        RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  // Keeps the component alive across the wait; Exists() then tells whether its object was
  // destroyed meanwhile.
  const auto self = shared_from_this();
  auto deliverables = co_await project->ProjectDeliverablesList()->TypedGetActive();
  if (!self->Exists()) co_return;
  // Deliverables with equal positions keep their loaded order.
  std::stable_sort(deliverables.begin(), deliverables.end(),
                   [](const auto& a, const auto& b) { return a->DisplayPosition() < b->DisplayPosition(); });
  co_await Base::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                            std::move(deliverables));
}

Platform::Task<> PopupDeliverableItemScript::Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) {
  const auto deliverable = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*deliverable));
  if (targetStartText) targetStartText->SetText(Extensions::ToShortDateString(deliverable->TargetStartDate()));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(deliverable->Status()));
  if (!tasksDisplay) co_return;
  // This row's own task list, built before the next deliverable row is made.
  const auto tasks = tasksDisplay;
  // Passes baseRow, not this row: the member role and the picked task are NotCopied and live on
  // the template.
  co_await tasks->Initialize(deliverable, std::move(refreshDisplay), baseRow);
}

}  // namespace Kelvora::App::UI::Popups
