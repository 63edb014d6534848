// ControlEvent<Args...>: the event of a UI control. It is a Platform::Event that a copy of the
// control does not share: copying a control (a template row copied per option, an object
// instantiated from an original) gives the copy an event without handlers.
//
//   ControlEvent<bool> valueChanged;
//   Subscription token = valueChanged.Subscribe([](bool on) { ... });
//
// Thread rule and tokens: those of Platform::Event.
#pragma once

#include "Platform/Core/Event.h"

namespace Platform {

template <typename... Args>
class ControlEvent : public Event<Args...> {
 public:
  ControlEvent() = default;
  ControlEvent(const ControlEvent&) : Event<Args...>() {}
  ControlEvent& operator=(const ControlEvent&) { return *this; }
};

}  // namespace Platform
