/*
 * Fills and runs the editable rows of a task's action items. The public Initialize turns the list
 * into indices and hands them to the base class; the protected overload fills one row from its
 * index and hooks its handlers. That index serves for the filling only: Rename and Delete ask
 * Position for the row's present place, because a drag can move the row afterwards. OnEndDrag
 * applies the same move to the task's list, which keeps row places and entry indices equal.
 */
#include "Kelvora.App/UI/LW/ActionItemScript.h"

#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ActionItemScript::Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!task) throw Platform::ArgumentNullException("task");
  std::vector<int> items;
  const auto count = task->ActionItemsList()->Count();
  // Rows carry indices rather than entries: a task with three action items gives {0, 1, 2}.
  for (int i = 0; i < count; ++i) items.push_back(i);
  co_await ProjectItemScript::Initialize(std::move(task), std::move(infoField), std::move(refreshDisplay),
                                       std::move(items));
}

Platform::Task<> ActionItemScript::Initialize(ScriptPtr, RefreshAction refreshDisplay) {
  const auto self = std::static_pointer_cast<ActionItemScript>(shared_from_this());
  const auto task = Parent();
  const auto items = task->ActionItemsList()->Snapshot();
  // An index outside the fresh snapshot, such as 2 when two entries remain, leaves the row without
  // text, handlers or rights.
  if (Item() < 0 || Item() >= static_cast<int>(items.size())) co_return;
  const auto& item = items[static_cast<std::size_t>(Item())];
  // The handlers capture this handle and test it on each event, so an event that comes after the
  // row is gone does nothing.
  const Platform::ObjectHandle<ActionItemScript> row = self;
  if (nameField) {
    nameField->SetTextWithoutNotify(item.Name().value_or(""));
    *renameToken_ = nameField->OnEndValidEdit().Subscribe([row](const std::string& text) {
      if (const auto alive = row.Get()) alive->Rename(text);
    });
  }
  if (checkbox) {
    // Completion is entered through activities: a tick here would store nothing.
    checkbox->SetIsOnWithoutNotify(item.Done());
    checkbox->SetInteractable(false);
  }
  if (deleteButton) {
    // The last item stays, and a Done item was completed by logged work.
    const bool deletable = items.size() >= 2 && !item.Done();
    // With two items of which one is Done, only the open one shows its button, and the click is
    // hooked under the same condition.
    deleteButton->Owner()->SetActive(deletable);
    if (deletable)
      *deleteToken_ = deleteButton->OnClick().Subscribe([row, refreshDisplay] {
        if (const auto alive = row.Get()) alive->Delete(refreshDisplay);
      });
  }
  std::vector<std::shared_ptr<IPermissionedUI>> elements{self};
  auto permissions = Extensions::SetUIPermissions(task, std::move(elements));
  co_await std::move(permissions);
}

void ActionItemScript::SetPermissions(Client::PermissionsFlags flags) {
  if (nameField) nameField->SetPermissions(flags);
  // Rights change only whether the button reacts; whether it shows was decided in Initialize, so
  // neither setting undoes the other.
  if (deleteButton) deleteButton->SetInteractable(Client::HasFlag(flags, Client::PermissionsFlags::Delete));
}

// Counts the rows that stand before this one. Children without this component and rows already due
// for destruction are skipped, since they stand for no entry: in [A being destroyed, B, C], C is
// at 1.
int ActionItemScript::Position() const {
  const auto owner = Owner();
  const auto container = owner ? owner->Parent() : nullptr;
  if (!container) return -1;
  int position = 0;
  for (const auto& child : container->Children()) {
    if (child == owner) return position;
    if (!child->IsDestroyRequested() && child->GetComponent<ActionItemScript>()) ++position;
  }
  return -1;
}

void ActionItemScript::Rename(const std::string& name) {
  const auto list = Parent()->ActionItemsList();
  const int position = Position();
  // Covers both the -1 of a row outside the container and a place past the end of the list.
  if (position < 0 || position >= list->Count()) {
    Platform::Log::Warning(Platform::Format("{0}: the row has no action item at its place {1}.", Path(), position));
    return;
  }
  // The renamed entry is written back with Set at the same index.
  list->Set(position, list->Get(position).SetName(name));
}

void ActionItemScript::Delete(const RefreshAction& refreshDisplay) {
  const auto list = Parent()->ActionItemsList();
  const int position = Position();
  if (position < 0 || position >= list->Count()) return;
  list->RemoveAt(position);
  // Runs after the removal, so that the host rebuilds from the shortened list.
  if (refreshDisplay) refreshDisplay();
}

void ActionItemScript::OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo) {
  if (!eventInfo.DroppedObject) return;
  // The task comes from the dropped row, not from the component that listens.
  const auto dropped = eventInfo.DroppedObject->GetComponent<ActionItemScript>();
  if (!dropped || !dropped->Parent()) return;
  const auto list = dropped->Parent()->ActionItemsList();
  const int count = list->Count();
  // Both indices must lie in 0 to count - 1: with three items, a drop to 3 is logged and leaves
  // the list as it was.
  if (eventInfo.FromIndex < 0 || eventInfo.FromIndex >= count || eventInfo.ToIndex < 0 || eventInfo.ToIndex >= count) {
    Platform::Log::Warning(Platform::Format("{0}: a drop from {1} to {2} is outside the {3} action items.", Path(),
                                            eventInfo.FromIndex, eventInfo.ToIndex, count));
    return;
  }
  list->Move(eventInfo.FromIndex, eventInfo.ToIndex);
}

}  // namespace Kelvora::App::UI::LW
