// ReorderableList: a list whose elements (the children of its content object) the user may
// drag to another place. A drop moves the element first, then raises OnElementDropped with what
// moved, from where to where.
//
//   auto list = panel->AddComponent<ReorderableList>();
//   list->SetContent(rowsObject);                       // the rows are its children
//   list->SetIsDraggable(rows > 1);
//   list->OnElementDropped().AddListener(row, &Row::OnEndDrag);
//   list->Drop(1, 0);                                   // the second element becomes the first
//
// While the list is not draggable, or not active and enabled, a drag or drop does nothing. A
// drag in progress (BeginDrag, DragTo, EndDrag: the page's pointer) moves the element as the
// pointer goes and reports once, when it ends; an element left where it began reports nothing,
// and one whose list is hidden mid-drag goes back unreported.
// Thread rule: main thread only. Ownership: a component; it refers to its content object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"

namespace Platform {

class ReorderableList;

// What a drop reports. Elements move, so the dropped object is the source object and no clone
// is made; both lists are the one the element was dragged in.
struct ReorderableListEventStruct {
  std::shared_ptr<GameObject> DroppedObject;
  std::shared_ptr<GameObject> SourceObject;
  std::shared_ptr<ReorderableList> FromList;
  std::shared_ptr<ReorderableList> ToList;
  int FromIndex = -1;
  int ToIndex = -1;
  bool IsAClone = false;
};

class ReorderableList : public Component {
 public:
  ReorderableList() = default;

  // The object whose children are the elements.
  [[nodiscard]] const std::shared_ptr<GameObject>& Content() const noexcept { return content_; }
  void SetContent(std::shared_ptr<GameObject> content) { content_ = std::move(content); }
  [[nodiscard]] bool IsDraggable() const noexcept { return isDraggable_; }
  void SetIsDraggable(bool draggable) noexcept { isDraggable_ = draggable; }

  [[nodiscard]] ControlEvent<const ReorderableListEventStruct&>& OnElementDropped() noexcept { return onDropped_; }

  // Moves the element at index `from` to index `to` (clamped to the last place) and raises the
  // event once. Answers false, changing nothing, while the list may not be dragged or when
  // `from` is no element.
  bool Drop(int from, int to);

  // --- a drag by the pointer ---
  // Starts dragging the element that is, or holds, `pressed`; false when there is none or the
  // list may not be dragged.
  bool BeginDrag(const GameObject& pressed);
  [[nodiscard]] bool IsDragging() const { return dragged_->Exists(); }
  [[nodiscard]] std::shared_ptr<GameObject> DraggedElement() const { return dragged_->Get(); }
  // Moves the dragged element to index `to` (clamped).
  void DragTo(int to);
  // Ends the drag, raising the event when the element ended elsewhere than it began.
  void EndDrag();
  // The index of the element that is, or holds, `object`, or -1.
  [[nodiscard]] int ElementIndexOf(const GameObject& object) const;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<ReorderableList>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(content_, onDropped_);
  }
  void OnDisable() override;

 private:
  [[nodiscard]] bool MayDrag() const;
  void Raise(const std::shared_ptr<GameObject>& element, int from, int to);

  std::shared_ptr<GameObject> content_;
  bool isDraggable_ = true;
  ControlEvent<const ReorderableListEventStruct&> onDropped_;
  NotCopied<ObjectHandle<GameObject>> dragged_;
  NotCopied<int> dragFrom_;
};

}  // namespace Platform
