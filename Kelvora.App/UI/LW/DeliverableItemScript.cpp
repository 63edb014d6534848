/*
 * Fills the deliverable rows of a project and handles their reordering. The template overload
 * waits for the sorted deliverables and gives them to the base class, and the row overload writes
 * the texts of one row and sets up its tap. After a drop, OnEndDrag stores the new position first
 * and then goes through the shared rows to refresh their numbered names.
 */
#include "Kelvora.App/UI/LW/DeliverableItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/LW/DeliverableRowTexts.h"
#include "Kelvora.App/UI/LW/OrderedRowDrop.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> DeliverableItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                   RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  const auto self = shared_from_this();
  auto sorted = DeliverableRowTexts::ActiveInOrder(*project);
  auto deliverables = co_await std::move(sorted);
  // The row's object may have been destroyed while the load ran; nothing is built in that case.
  if (!self->Exists()) co_return;
  co_await PermissionedItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                              std::move(deliverables));
}

Platform::Task<> DeliverableItemScript::Initialize(ScriptPtr, RefreshAction) {
  const auto deliverable = Item();
  UpdateName();
  if (targetStartText) targetStartText->SetText(Extensions::ToShortDateString(deliverable->TargetStartDate()));
  DeliverableRowTexts::ShowProgress(*deliverable, completionText.get(), statusText.get());
  // The lambda keeps its own shared pointer, so the tap still has its deliverable after this
  // method has returned.
  AddLoadButton([deliverable]() { return AppManager::Projects()->LoadScreen(deliverable); });
  co_return;
}

void DeliverableItemScript::OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo) {
  if (!eventInfo.DroppedObject) return;
  const auto dropped = eventInfo.DroppedObject->GetComponent<DeliverableItemScript>();
  // Objects without this script, and rows that hold no deliverable, are ignored before anything is
  // changed.
  if (!dropped || !dropped->Item()) return;
  if (const auto position = DropPosition(*rows, *dropped, eventInfo.ToIndex)) {
    dropped->Item()->SetDisplayPosition(*position);
  } else {
    Platform::Log::Warning(Platform::Format("{0}: the dropped deliverable {1} has no place in the order to move to.",
                                            Path(), dropped->Item()->RowID()));
  }
  // One move can shift the numbers of other rows too, so the whole list is rewritten, skipping
  // rows that are null or destroyed.
  for (const auto& row : *rows)
    if (row && row->Exists()) row->UpdateName();
}

void DeliverableItemScript::UpdateName() {
  if (nameText && Item()) nameText->SetText(Extensions::GetNumberedName(*Item()));
}

}  // namespace Kelvora::App::UI::LW
