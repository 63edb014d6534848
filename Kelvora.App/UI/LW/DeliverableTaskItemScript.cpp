/*
 * Fills the task rows of a deliverable and handles their reordering. The template overload loads
 * and sorts the active tasks for the base class, and the row overload adds the target start date
 * to what ShowTask displays. OnEndDrag stores the dropped task's new position before it refreshes
 * the names.
 */
#include "Kelvora.App/UI/LW/DeliverableTaskItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/UI/LW/OrderedRowDrop.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> DeliverableTaskItemScript::Initialize(ParentPtr deliverable, FieldPtr infoField,
                                                       RefreshAction refreshDisplay) {
  if (!deliverable) throw Platform::ArgumentNullException("deliverable");
  const auto self = shared_from_this();
  auto active = deliverable->ProjectTasksList()->TypedGetActive();
  // Sort is handed the list without a wait in between, so the single co_await below covers both
  // reading and ordering.
  auto sorted = Extensions::Sort(std::move(active));
  auto tasks = co_await std::move(sorted);
  // Stops if the row's object was destroyed during the wait; self keeps the component itself valid
  // for this check.
  if (!self->Exists()) co_return;
  co_await TaskItemScript::Initialize(std::move(deliverable), std::move(infoField), std::move(refreshDisplay),
                                      std::move(tasks));
}

Platform::Task<> DeliverableTaskItemScript::Initialize(ScriptPtr, RefreshAction) {
  if (targetStartText) targetStartText->SetText(Extensions::ToShortDateString(Item()->TargetStartDate()));
  ShowTask();
  co_return;
}

void DeliverableTaskItemScript::OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo) {
  if (!eventInfo.DroppedObject) return;
  const auto dropped = eventInfo.DroppedObject->GetComponent<DeliverableTaskItemScript>();
  if (!dropped || !dropped->Item()) return;
  // Without a position the task stays where it was and a warning is logged, but the rows are still
  // renumbered below.
  if (const auto position = DropPosition(*rows, *dropped, eventInfo.ToIndex)) {
    dropped->Item()->SetDisplayPosition(*position);
  } else {
    Platform::Log::Warning(Platform::Format("{0}: the dropped task {1} has no place in the order to move to.", Path(),
                                            dropped->Item()->RowID()));
  }
  for (const auto& row : *rows)
    if (row && row->Exists()) row->UpdateName();
}

}  // namespace Kelvora::App::UI::LW
