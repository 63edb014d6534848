// EventSystem: routes pointer, scroll, submit and cancel events to the UI handlers of objects,
// and keeps the one selected (focused) object.
//
//   EventSystem::Click(*button->Owner());             // down, up and click on the object
//   EventSystem::PointerEnter(*bar);                  // the object and its ancestors
//   EventSystem::SetSelectedGameObject(field->Owner());
//   auto focused = EventSystem::CurrentSelectedGameObject();
//
// The pointer is over one object at a time: entering an object exits the previously hovered
// objects that are not ancestors of the new one, and a click first moves the pointer there.
// Routing: an event goes only to objects active in the hierarchy, and only to handlers that are
// enabled components. Down, up, click, scroll, submit and cancel go to the first object, from
// the target up through its ancestors, that has a handler of that kind (all of that object's
// handlers of the kind get it). Enter and exit go to the target and every ancestor. A pointer
// down selects the first selectable control from the target upwards (or nothing), so the
// previous selection is deselected with that pointer's data.
//
// Thread rule: main thread only. Ownership: holds the selection weakly; a destroyed object is
// never selected.
#pragma once

#include <memory>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/EventHandlers.h"
#include "Platform/Engine/UI/PointerEventData.h"

namespace Platform {

class EventSystem final {
 public:
  EventSystem() = delete;

  [[nodiscard]] static std::shared_ptr<GameObject> CurrentSelectedGameObject();
  // Deselects the current object (IDeselectHandler) and selects object (ISelectHandler); null
  // only deselects. Selecting the current object again does nothing.
  static void SetSelectedGameObject(const std::shared_ptr<GameObject>& object, const PointerEventData& data = {});

  static void PointerEnter(GameObject& target, PointerEventData data = {});
  static void PointerExit(GameObject& target, PointerEventData data = {});
  static void PointerDown(GameObject& target, PointerEventData data = {});
  static void PointerUp(GameObject& target, PointerEventData data = {});
  static void PointerClick(GameObject& target, PointerEventData data = {});
  // Enter (moving the pointer there), down, up and click: a tap on the object.
  static void Click(GameObject& target, PointerEventData data = {});
  // A tap at a screen point (pixels, origin top left): lays out what changed, then clicks what
  // Layout::HitTest finds there, or clears the selection when nothing is there. Answers the
  // object hit, or null.
  static std::shared_ptr<GameObject> ClickAt(Vector2 screenPoint);
  static void Scroll(GameObject& target, PointerEventData data);
  static void Submit(GameObject& target, PointerEventData data = {});
  static void Cancel(GameObject& target, PointerEventData data = {});

  // The enabled components of object that implement Handler (empty when the object is not active).
  template <typename Handler>
  [[nodiscard]] static std::vector<std::shared_ptr<Handler>> HandlersOf(const GameObject& object) {
    std::vector<std::shared_ptr<Handler>> found;
    if (!object.Exists() || !object.ActiveInHierarchy()) return found;
    for (const auto& component : object.Components()) {
      if (!component->Enabled() || !component->Exists()) continue;
      if (auto handler = std::dynamic_pointer_cast<Handler>(component)) found.push_back(std::move(handler));
    }
    return found;
  }
};

}  // namespace Platform
