// ControlEvent<Args...>: the event of a UI control. It is a Platform::Event with two kinds of
// handlers:
//   - subscriptions (Subscribe, a token): live handlers of one control instance; a copy of the
//     control (a template row copied per option, an object instantiated from an original)
//     starts without them, and gets those its own Awake/OnEnable make;
//   - persistent listeners (AddListener, bound to a target object or component): what a builder
//     sets on a template; they are copied with the control and, when the copy is part of a
//     copied tree, re-pointed like references, so a listener bound to an object inside the
//     tree calls that object's copy.
//
//   ControlEvent<bool> valueChanged;
//   Subscription token = valueChanged.Subscribe([](bool on) { ... });
//   valueChanged.AddListener(row, &Row::OnToggled);                 // void Row::OnToggled(bool)
//   valueChanged.AddListener(row, [](Row& r, bool on) { r.Show(on); });
//   valueChanged.Raise(true);      // persistent listeners in order, then the subscriptions
//
// A listener whose target no longer exists is skipped.
// Thread rule: subscriptions as Platform::Event; persistent listeners are added, removed and
// raised on the main thread only.
// Ownership: a listener refers to its target weakly.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Platform {

// A call bound to a target object or component, re-pointed with the references of a copy.
template <typename... Args>
class PersistentListener {
 public:
  // call is a member function of T or a callable taking (T&, Args...). Throws
  // ArgumentNullException("target") for a null target.
  template <typename T, typename Call>
  static PersistentListener Bind(const std::shared_ptr<T>& target, Call call) {
    static_assert(std::is_base_of_v<Object, T>, "a listener is bound to an engine object");
    static_assert(std::is_invocable_v<Call&, T&, Args...>, "the call takes the target and the event's arguments");
    if (!target) throw ArgumentNullException("target");
    PersistentListener listener;
    listener.target_ = std::static_pointer_cast<Object>(target);
    listener.call_ = [call = std::move(call)](Object& object, Args... args) mutable {
      if (auto* typed = dynamic_cast<T*>(&object)) std::invoke(call, *typed, std::forward<Args>(args)...);
    };
    return listener;
  }

  // The target while it exists, else null.
  [[nodiscard]] std::shared_ptr<Object> Target() const {
    auto target = target_.lock();
    return target && target->Exists() ? target : nullptr;
  }
  // Calls the target when it exists; answers whether it did.
  template <typename... CallArgs>
  bool Invoke(CallArgs&&... args) const {
    auto target = Target();
    if (!target) return false;
    call_(*target, std::forward<CallArgs>(args)...);
    return true;
  }
  void Remap(const ReferenceMap& map) { map.Remap(target_); }

 private:
  PersistentListener() = default;

  std::weak_ptr<Object> target_;
  std::function<void(Object&, Args...)> call_;
};

template <typename... Args>
class ControlEvent : public Event<Args...> {
 public:
  ControlEvent() = default;
  // A copy takes the persistent listeners, never the subscriptions.
  ControlEvent(const ControlEvent& other) : Event<Args...>(), listeners_(other.listeners_) {}
  ControlEvent& operator=(const ControlEvent& other) {
    listeners_ = other.listeners_;
    return *this;
  }

  template <typename T, typename Call>
  void AddListener(const std::shared_ptr<T>& target, Call call) {
    listeners_.push_back(PersistentListener<Args...>::Bind(target, std::move(call)));
  }
  void RemoveAllListeners() noexcept { listeners_.clear(); }
  [[nodiscard]] const std::vector<PersistentListener<Args...>>& Listeners() const noexcept { return listeners_; }

  // The persistent listeners (those present when the raise began), then the subscriptions.
  template <typename... CallArgs>
  void Raise(CallArgs&&... args) const {
    if (!listeners_.empty()) {
      auto listeners = listeners_;  // a listener may add or remove listeners
      for (const auto& listener : listeners) listener.Invoke(args...);
    }
    Event<Args...>::Raise(args...);
  }

  void Remap(const ReferenceMap& map) { map.Remap(listeners_); }

 private:
  std::vector<PersistentListener<Args...>> listeners_;
};

}  // namespace Platform
