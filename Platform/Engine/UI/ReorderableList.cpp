/*
 * Moves children of content_ by their sibling index, either in one step with Drop or through
 * BeginDrag, DragTo and EndDrag. A drag moves the element at once but keeps the start index, so
 * EndDrag can report the whole drag as one change and OnDisable can undo it without a report.
 */
#include "Platform/Engine/UI/ReorderableList.h"

#include <algorithm>

namespace Platform {

bool ReorderableList::MayDrag() const {
  return isDraggable_ && Exists() && IsActiveAndEnabled() && content_ && content_->Exists();
}

bool ReorderableList::Drop(int from, int to) {
  if (!MayDrag() || from < 0 || from >= static_cast<int>(content_->ChildCount())) return false;
  const auto element = content_->GetChild(static_cast<std::size_t>(from));
  element->SetSiblingIndex(static_cast<std::size_t>(std::max(to, 0)));
  // Reports the index read back after the move, not the one asked for, since a negative one is
  // clamped to 0. Unlike EndDrag, this also reports a drop that moved nothing.
  Raise(element, from, static_cast<int>(element->SiblingIndex()));
  return true;
}

int ReorderableList::ElementIndexOf(const GameObject& object) const {
  if (!content_) return -1;
  for (const GameObject* o = &object; o != nullptr;) {
    auto parent = o->Parent();
    // Climbs from a nested object to the direct child of content_ that holds it; content_ itself
    // and objects outside it end at -1.
    if (parent == content_) return static_cast<int>(o->SiblingIndex());
    o = parent.get();
  }
  return -1;
}

bool ReorderableList::BeginDrag(const GameObject& pressed) {
  const int index = MayDrag() ? ElementIndexOf(pressed) : -1;
  if (index < 0) return false;
  *dragged_ = content_->GetChild(static_cast<std::size_t>(index));
  *dragFrom_ = index;
  return true;
}

void ReorderableList::DragTo(int to) {
  auto element = dragged_->Get();
  if (!element || !MayDrag() || element->Parent() != content_) return;
  element->SetSiblingIndex(static_cast<std::size_t>(std::max(to, 0)));
}

void ReorderableList::EndDrag() {
  // The handle is emptied before Raise, so a handler that hides the list does not make OnDisable
  // move the element back.
  auto element = dragged_->Get();
  *dragged_ = ObjectHandle<GameObject>();
  if (!element || element->Parent() != content_) return;
  const int to = static_cast<int>(element->SiblingIndex());
  if (to != *dragFrom_) Raise(element, *dragFrom_, to);
}

void ReorderableList::OnDisable() {
  // A drag does not outlive its list being hidden: the element goes back to where it began, so
  // the order stays the one the last report left.
  auto element = dragged_->Get();
  *dragged_ = ObjectHandle<GameObject>();
  if (element && content_ && element->Parent() == content_)
    element->SetSiblingIndex(static_cast<std::size_t>(*dragFrom_));
}

void ReorderableList::Raise(const std::shared_ptr<GameObject>& element, int from, int to) {
  ReorderableListEventStruct info;
  info.DroppedObject = element;
  info.SourceObject = element;
  info.FromList = std::static_pointer_cast<ReorderableList>(shared_from_this());
  info.ToList = info.FromList;
  info.FromIndex = from;
  info.ToIndex = to;
  onDropped_.Raise(info);
}

}  // namespace Platform
