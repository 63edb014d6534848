// EventTrigger: routes pointer events of a UI object to callbacks, one entry per event kind,
// so code can react to an object's pointer input without its own component type.
//
//   auto trigger = row->AddComponent<EventTrigger>();
//   trigger->Add(EventTriggerType::PointerEnter, [&](const PointerEventData&) { over = true; });
//   trigger->AddListener(EventTriggerType::Scroll, view, &ScrollRect::OnScroll);
//
// An event runs every entry of its kind: the persistent listeners, then the live entries, each
// in the order they were added. An entry made with Add is a live handler of this instance: a
// copy of the trigger starts without it. An entry made with AddListener is a persistent
// listener bound to a target (see ControlEvent): it is copied with the trigger and re-pointed
// to the target's copy when the target lies inside the copied tree.
// Thread rule: main thread only. Ownership: a component; listeners refer to their targets weakly.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/EventHandlers.h"

namespace Platform {

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Scroll };
PLATFORM_ENUM_NAMES(EventTriggerType, PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Scroll)

class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IScrollHandler {
 public:
  using Callback = std::function<void(const PointerEventData&)>;
  struct Entry {
    EventTriggerType Type;
    Callback Action;
  };
  struct ListenerEntry {
    EventTriggerType Type;
    PersistentListener<const PointerEventData&> Listener;
  };

  EventTrigger() = default;

  void Add(EventTriggerType type, Callback action) { entries_->push_back({type, std::move(action)}); }
  // call is a member function of T or a callable taking (T&, const PointerEventData&).
  template <typename T, typename Call>
  void AddListener(EventTriggerType type, const std::shared_ptr<T>& target, Call call) {
    listeners_.push_back({type, PersistentListener<const PointerEventData&>::Bind(target, std::move(call))});
  }
  [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return *entries_; }
  [[nodiscard]] const std::vector<ListenerEntry>& Listeners() const noexcept { return listeners_; }

  void OnPointerEnter(const PointerEventData& data) override { Run(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(const PointerEventData& data) override { Run(EventTriggerType::PointerExit, data); }
  void OnPointerDown(const PointerEventData& data) override { Run(EventTriggerType::PointerDown, data); }
  void OnPointerUp(const PointerEventData& data) override { Run(EventTriggerType::PointerUp, data); }
  void OnPointerClick(const PointerEventData& data) override { Run(EventTriggerType::PointerClick, data); }
  void OnScroll(const PointerEventData& data) override { Run(EventTriggerType::Scroll, data); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<EventTrigger>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    for (auto& entry : listeners_) map.Remap(entry.Listener);
  }

 private:
  // The persistent listeners first, then the live entries (each list as it was when the event
  // came: an action may add entries).
  void Run(EventTriggerType type, const PointerEventData& data) {
    auto listeners = listeners_;
    for (const auto& entry : listeners)
      if (entry.Type == type) entry.Listener.Invoke(data);
    auto entries = *entries_;
    for (const auto& entry : entries)
      if (entry.Type == type && entry.Action) entry.Action(data);
  }

  std::vector<ListenerEntry> listeners_;
  NotCopied<std::vector<Entry>> entries_;
};

}  // namespace Platform
