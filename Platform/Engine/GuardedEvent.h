// GuardedEvent<Args...>: an Event whose handlers fail one at a time. What one handler throws
// goes to the event's error reporter, and the handlers after it still run. The engine's own
// events (scene loaded, log message) are of this kind, so one failing subscriber cannot take
// the others' notification away.
//
//   GuardedEvent<const Scene&> loaded([](std::exception_ptr e) { Log::Exception(e, "loaded"); });
//   Subscription token = loaded.Subscribe([](const Scene& s) { ... });
//   loaded.Raise(scene);
//
// Thread rule and subscription tokens: those of Platform::Event.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "Platform/Core/Event.h"

namespace Platform {

template <typename... Args>
class GuardedEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using ErrorReporter = std::function<void(std::exception_ptr)>;

  explicit GuardedEvent(ErrorReporter onError) : onError_(std::move(onError)) {}
  GuardedEvent(const GuardedEvent&) = delete;
  GuardedEvent& operator=(const GuardedEvent&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler handler) {
    return event_.Subscribe([handler = std::move(handler), onError = onError_](Args... args) {
      try {
        handler(args...);
      } catch (...) {
        onError(std::current_exception());
      }
    });
  }

  template <typename... CallArgs>
  void Raise(CallArgs&&... args) const {
    event_.Raise(std::forward<CallArgs>(args)...);
  }

  [[nodiscard]] std::size_t HandlerCount() const { return event_.HandlerCount(); }
  [[nodiscard]] bool HasHandlers() const { return event_.HasHandlers(); }

 private:
  Event<Args...> event_;
  ErrorReporter onError_;
};

}  // namespace Platform
