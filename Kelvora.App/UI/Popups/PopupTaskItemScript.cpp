/*
 * Builds the task rows under one deliverable and makes the eligible ones tappable. The overload
 * taking a parent row stores it, then the list is loaded, sorted and passed to Base::Initialize;
 * the row overload fills one task's texts and decides whether it can be picked. A tap writes the
 * task to the deliverable template and runs the refresh callback.
 */
#include "Kelvora.App/UI/Popups/PopupTaskItemScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/Popups/PopupDeliverableItemScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/UI/Button.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::Popups {

using Client::Tables::DbProjectTasks;

Platform::Task<> PopupTaskItemScript::Initialize(ParentPtr deliverable, FieldPtr infoField,
                                                 RefreshAction refreshDisplay) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  // Keeps this component alive while the tasks load, so Exists() can be asked afterwards.
  const auto self = shared_from_this();
  auto tasks = co_await deliverable->ProjectTasksList()->TypedGetActive();
  if (!self->Exists()) co_return;
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const auto& a, const auto& b) { return a->DisplayPosition() < b->DisplayPosition(); });
  co_await Base::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay), std::move(tasks));
}

Platform::Task<> PopupTaskItemScript::Initialize(ParentPtr deliverable, RefreshAction refreshDisplay,
                                                 const std::shared_ptr<PopupDeliverableItemScript>& parentRow) {
  *deliverableRow_ = parentRow;
  // The parent row must be stored before this call, since the rows read it through baseRow while
  // they are built.
  return Initialize(std::move(deliverable), FieldPtr(), std::move(refreshDisplay));
}

Platform::Task<> PopupTaskItemScript::Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) {
  const auto self = std::static_pointer_cast<PopupTaskItemScript>(shared_from_this());
  const auto task = Item();
  if (nameText) nameText->SetText(Extensions::GetNumberedName(*task));
  if (targetStartText) targetStartText->SetText(Extensions::ToShortDateString(task->TargetStartDate()));
  if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(task->Status()));
  if (criticalText) criticalText->SetText(task->IsCriticalPath() ? "!" : "");
  const auto button = GetComponent<Platform::Button>();
  // Read from baseRow because deliverableRow_ is NotCopied, so a copied row does not carry it.
  const auto list = baseRow->DeliverableRow();
  const auto responsible = task->ResponsibleMRIDList()->Snapshot();
  // With responsible IDs 4 and 9 and member role 9 the task counts as held; without a deliverable
  // template it never does.
  const bool held = list && std::find(responsible.begin(), responsible.end(), list->MemberRoleID()) != responsible.end();
  if (held) {
    if (button) button->SetInteractable(false);
    if (nameText) nameText->SetFontStyle(Platform::FontStyle::Italic);
    if (assignedObj) assignedObj->SetActive(true);
    // A held task needs neither the permission lookup nor a click handler.
    co_return;
  }
  if (assignedObj) assignedObj->SetActive(false);
  // The typed path offers only the tasks the viewer may add to; a tap here holds to that right.
  const auto flags = co_await Extensions::GetPermissions(task);
  // The row may have been destroyed during the lookup. Until the subscription below is made, a tap
  // picks nothing.
  if (!self->Exists() || !button) co_return;
  if (!Client::HasFlag(flags, Client::PermissionsFlags::Add)) {
    button->SetInteractable(false);
    co_return;
  }
  // Both captures are weak, so the button's handler does not keep the template above it or the
  // task alive; if either is gone, the tap does nothing.
  const std::weak_ptr<PopupDeliverableItemScript> picker = list;
  const std::weak_ptr<DbProjectTasks> picked = task;
  *clickToken_ = button->OnClick().Subscribe([picker, picked, refreshDisplay] {
    const auto template_ = picker.lock();
    const auto chosen = picked.lock();
    if (!template_ || !chosen) return;
    // Stored before the refresh runs, so the callback can already read the choice from Selected().
    template_->SetSelected(chosen);
    if (refreshDisplay) refreshDisplay();
  });
}

}  // namespace Kelvora::App::UI::Popups
