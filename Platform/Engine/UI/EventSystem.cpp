/*
 * Delivers pointer, scroll, submit, cancel and selection events to components. Enter and exit
 * concern whole chains of ancestors, while the other pointer events, scroll, submit and cancel
 * stop at the nearest object upwards that handles them. Selection and hover are shared, weakly
 * held state, updated before the handlers run so that a handler sees the new state. Click runs
 * enter, down, up and click in that order, and ClickAt first finds the target by a hit test.
 */
#include "Platform/Engine/UI/EventSystem.h"

#include <algorithm>
#include <vector>

#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Platform {

namespace {

// Held weakly, so being selected does not keep an object alive.
std::weak_ptr<GameObject>& Selected() {
  static std::weak_ptr<GameObject> selected;
  return selected;
}

// The object the pointer is over (its chain of ancestors counts as hovered too).
std::weak_ptr<GameObject>& Hovered() {
  static std::weak_ptr<GameObject> hovered;
  return hovered;
}

std::vector<std::shared_ptr<GameObject>> ChainOf(const std::shared_ptr<GameObject>& target) {
  std::vector<std::shared_ptr<GameObject>> chain;
  for (auto object = target; object; object = object->Parent()) chain.push_back(object);
  return chain;
}

bool Contains(const std::vector<std::shared_ptr<GameObject>>& chain, const std::shared_ptr<GameObject>& object) {
  return std::find(chain.begin(), chain.end(), object) != chain.end();
}

// The object must already be owned by a shared_ptr, as shared_from_this requires.
std::shared_ptr<GameObject> SharedOf(GameObject& object) {
  return std::static_pointer_cast<GameObject>(object.shared_from_this());
}

// The first object from target upwards with a handler of the kind; all its handlers get the event.
template <typename Handler, typename Call>
void ExecuteHierarchy(GameObject& target, const Call& call) {
  // An inactive target drops the event altogether; it is not offered to the ancestors.
  if (!target.Exists() || !target.ActiveInHierarchy()) return;
  for (auto object = SharedOf(target); object; object = object->Parent()) {
    auto handlers = EventSystem::HandlersOf<Handler>(*object);
    if (handlers.empty()) continue;
    for (const auto& handler : handlers) call(*handler);
    // Stops at the first object that has handlers, so a click on a label inside a button reaches
    // the button but not a click handler above it.
    return;
  }
}

// The target and every ancestor, target first.
template <typename Handler, typename Call>
void ExecuteChain(GameObject& target, const Call& call) {
  if (!target.Exists() || !target.ActiveInHierarchy()) return;
  std::vector<std::shared_ptr<GameObject>> chain;
  // The chain is collected before the first call, so a handler that moves an object to another
  // parent does not change which objects are visited.
  for (auto object = SharedOf(target); object; object = object->Parent()) chain.push_back(object);
  for (const auto& object : chain)
    for (const auto& handler : EventSystem::HandlersOf<Handler>(*object)) call(*handler);
}

// CurrentTarget stays the object the event was aimed at, even when an ancestor handles it. The
// data is taken by value, so the caller's copy is unchanged.
PointerEventData Targeted(GameObject& target, PointerEventData data) {
  data.CurrentTarget = SharedOf(target);
  return data;
}

}  // namespace

std::shared_ptr<GameObject> EventSystem::CurrentSelectedGameObject() {
  auto selected = Selected().lock();
  // An object can be destroyed while something still holds a pointer to it, so a successful lock
  // is not enough; such a selection is cleared here.
  if (selected && !selected->Exists()) {
    Selected().reset();
    return nullptr;
  }
  return selected;
}

void EventSystem::SetSelectedGameObject(const std::shared_ptr<GameObject>& object, const PointerEventData& data) {
  auto previous = CurrentSelectedGameObject();
  if (previous == object) return;
  // Stored before any handler runs, so that a selection made inside OnDeselect replaces this one
  // instead of being overwritten by it.
  Selected() = object;
  // The previous object hears of the deselection even when it is being deactivated.
  if (previous) {
    for (const auto& component : previous->Components()) {
      if (auto handler = std::dynamic_pointer_cast<IDeselectHandler>(component); handler && component->Exists())
        handler->OnDeselect(data);
    }
  }
  // If a deselect handler selected something else, this object is no longer the selection and must
  // not be told that it is.
  if (object && Selected().lock() == object) {
    for (const auto& handler : HandlersOf<ISelectHandler>(*object)) handler->OnSelect(data);
  }
}

void EventSystem::PointerEnter(GameObject& target, PointerEventData data) {
  if (!target.Exists() || !target.ActiveInHierarchy()) return;
  data = Targeted(target, data);
  // Both chains are needed to find the difference: moving from a label to an icon in the same
  // panel exits the label and enters the icon, while the panel, present in both chains, hears
  // nothing.
  auto next = ChainOf(SharedOf(target));
  auto previous = Hovered().lock();
  auto left = previous ? ChainOf(previous) : std::vector<std::shared_ptr<GameObject>>{};
  Hovered() = SharedOf(target);
  // Moving the pointer leaves what is no longer under it, then enters what newly is.
  for (const auto& object : left)
    if (!Contains(next, object))
      for (const auto& handler : HandlersOf<IPointerExitHandler>(*object)) handler->OnPointerExit(data);
  for (const auto& object : next)
    if (!Contains(left, object))
      for (const auto& handler : HandlersOf<IPointerEnterHandler>(*object)) handler->OnPointerEnter(data);
}

void EventSystem::PointerExit(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  // Hover is cleared only if it still names this target, so a late exit from an old object does
  // not wipe a newer hover.
  if (Hovered().lock().get() == &target) Hovered().reset();
  ExecuteChain<IPointerExitHandler>(target, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
}

void EventSystem::PointerDown(GameObject& target, PointerEventData data) {
  if (!target.Exists() || !target.ActiveInHierarchy()) return;
  data = Targeted(target, data);
  // The press moves the selection to the selectable under the pointer, or clears it.
  std::shared_ptr<GameObject> toSelect;
  // The nearest object with a usable Selectable wins. If there is none up to the root, toSelect
  // stays null and the selection is cleared.
  for (auto object = SharedOf(target); object && !toSelect; object = object->Parent()) {
    if (!HandlersOf<Selectable>(*object).empty()) toSelect = object;
  }
  // Runs before the down handlers, which therefore already see the new selection.
  SetSelectedGameObject(toSelect, data);
  ExecuteHierarchy<IPointerDownHandler>(target, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::PointerUp(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  ExecuteHierarchy<IPointerUpHandler>(target, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
}

void EventSystem::PointerClick(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  ExecuteHierarchy<IPointerClickHandler>(target, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
}

std::shared_ptr<GameObject> EventSystem::ClickAt(Vector2 screenPoint) {
  // Brings the layout up to date first, so the hit test works on current rectangles.
  Layout::Rebuild();
  auto object = Layout::HitTest(screenPoint);
  PointerEventData data;
  data.Position = screenPoint;
  if (object) {
    Click(*object, data);
  } else {
    // A click that hits nothing still clears the selection, like a press on an object with no
    // selectable above it.
    SetSelectedGameObject(nullptr, data);
  }
  return object;
}

void EventSystem::Click(GameObject& target, PointerEventData data) {
  // Holds the target through all four steps, since a handler may drop the last other reference to
  // it. Each step checks again that the target is active, so one deactivated by its down handler
  // gets no click.
  auto keep = SharedOf(target);
  PointerEnter(target, data);
  PointerDown(target, data);
  PointerUp(target, data);
  PointerClick(target, data);
}

void EventSystem::Scroll(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  ExecuteHierarchy<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::Submit(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  ExecuteHierarchy<ISubmitHandler>(target, [&](ISubmitHandler& h) { h.OnSubmit(data); });
}

void EventSystem::Cancel(GameObject& target, PointerEventData data) {
  data = Targeted(target, data);
  ExecuteHierarchy<ICancelHandler>(target, [&](ICancelHandler& h) { h.OnCancel(data); });
}

}  // namespace Platform
