/*
 * Pointer and selection handlers record flags, which CurrentSelectionState ranks together with
 * interactability, and StateColor picks the colour for the result. The selected object itself is
 * kept by EventSystem: Select and OnDisable ask it for a change, while the selected flag follows
 * OnSelect and OnDeselect.
 */
#include "Platform/Engine/UI/Selectable.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/EventSystem.h"

namespace Platform {

bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  // The walk starts at the control's own object. A disabled group is passed over, even one that
  // ignores its parents; an enabled one that does so is still tested itself before the walk stops.
  for (auto object = Owner(); object; object = object->Parent()) {
    auto group = object->GetComponent<CanvasGroup>();
    if (!group || !group->Enabled()) continue;
    if (!group->Interactable()) return false;
    if (group->IgnoreParentGroups()) break;
  }
  return true;
}

Color Selectable::StateColor() const {
  switch (CurrentSelectionState()) {
    case SelectionState::Highlighted:
      return colors_.HighlightedColor;
    case SelectionState::Pressed:
      return colors_.PressedColor;
    case SelectionState::Selected:
      return colors_.SelectedColor;
    case SelectionState::Disabled:
      return colors_.DisabledColor;
    case SelectionState::Normal:
      break;
  }
  return colors_.NormalColor;
}

std::shared_ptr<Selectable> Selectable::FindSelectableOnDown() const {
  auto below = selectOnDown_.lock();
  // One link is followed: a control that cannot take focus gives null, not the next one below it.
  if (!below || !below->IsActiveAndEnabled() || !below->IsInteractable()) return nullptr;
  return below;
}

void Selectable::Select() {
  auto owner = Owner();
  if (!owner || !owner->ActiveInHierarchy() || !Exists()) return;
  EventSystem::SetSelectedGameObject(owner);
}

bool Selectable::IsSelected() const {
  auto owner = Owner();
  return owner && EventSystem::CurrentSelectedGameObject() == owner;
}

SelectionState Selectable::CurrentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  // The order is the priority. A press dragged off the control shows Selected or Normal, and
  // Pressed again if the pointer returns while still down.
  if (pointer_->down && pointer_->inside) return SelectionState::Pressed;
  if (pointer_->selected) return SelectionState::Selected;
  if (pointer_->inside) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::OnPointerEnter(const PointerEventData&) { pointer_->inside = true; }
void Selectable::OnPointerExit(const PointerEventData&) { pointer_->inside = false; }
void Selectable::OnPointerDown(const PointerEventData&) { pointer_->down = true; }
void Selectable::OnPointerUp(const PointerEventData&) { pointer_->down = false; }
void Selectable::OnSelect(const PointerEventData&) { pointer_->selected = true; }
void Selectable::OnDeselect(const PointerEventData&) { pointer_->selected = false; }

void Selectable::OnDisable() {
  // Cleared here so that a control enabled again does not still look hovered or pressed.
  pointer_->inside = false;
  pointer_->down = false;
  if (IsSelected()) EventSystem::SetSelectedGameObject(nullptr);
}

}  // namespace Platform
