// EventTrigger: routes pointer events of a UI object to plain callbacks, one entry per event
// kind, so code can react to an object's pointer input without its own component type.
//
//   auto trigger = row->AddComponent<EventTrigger>();
//   trigger->Add(EventTriggerType::PointerEnter, [&](const PointerEventData&) { over = true; });
//   trigger->Add(EventTriggerType::Scroll, [view](const PointerEventData& d) { view->OnScroll(d); });
//
// Entries run in the order they were added; an event runs every entry of its kind.
// Thread rule: main thread only. Ownership: a component; the callbacks are copied with it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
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

  EventTrigger() = default;

  void Add(EventTriggerType type, Callback action) { entries_.push_back({type, std::move(action)}); }
  [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return entries_; }

  void OnPointerEnter(const PointerEventData& data) override { Run(EventTriggerType::PointerEnter, data); }
  void OnPointerExit(const PointerEventData& data) override { Run(EventTriggerType::PointerExit, data); }
  void OnPointerDown(const PointerEventData& data) override { Run(EventTriggerType::PointerDown, data); }
  void OnPointerUp(const PointerEventData& data) override { Run(EventTriggerType::PointerUp, data); }
  void OnPointerClick(const PointerEventData& data) override { Run(EventTriggerType::PointerClick, data); }
  void OnScroll(const PointerEventData& data) override { Run(EventTriggerType::Scroll, data); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<EventTrigger>(*this); }

 private:
  void Run(EventTriggerType type, const PointerEventData& data) {
    auto entries = entries_;  // an action may add entries
    for (const auto& entry : entries)
      if (entry.Type == type && entry.Action) entry.Action(data);
  }

  std::vector<Entry> entries_;
};

}  // namespace Platform
