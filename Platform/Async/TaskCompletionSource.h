// TaskCompletionSource<T>: a Task completed from outside a coroutine (HTTP replies, dialogs, pickers, timers).
//
//   Platform::TaskCompletionSource<std::string> picked;
//   dialog.OnPicked([picked](std::string item) { picked.SetResult(std::move(item)); });
//   std::string item = co_await picked.GetTask();
//
// Copies share one task (a copy is a handle, so completing through a const copy is fine). Completing it twice with Set*
// throws InvalidOperationException; the Try* forms answer false instead. Awaiters are posted to their contexts, never
// resumed inside SetResult/SetException, so a completer may hold its own locks. When the last copy goes away
// uncompleted, the task can never finish: the coroutines suspended on it are destroyed (their locals' destructors run)
// rather than leaked. Thread rule: any member may be called from any thread.
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"

namespace Platform {

namespace internal {

inline constexpr const char* kAlreadyCompletedMessage =
    "An attempt was made to transition a task to a final state when it had already completed.";

template <typename T>
class CompletionSourceBase {
 public:
  CompletionSourceBase() : core_(std::make_shared<Core>()) {}

  [[nodiscard]] Task<T> GetTask() const { return Task<T>(core_->state); }

  void SetException(std::exception_ptr failure) const {
    if (!TrySetException(std::move(failure))) throw InvalidOperationException(kAlreadyCompletedMessage);
  }
  bool TrySetException(std::exception_ptr failure) const {
    if (!failure) throw ArgumentNullException("failure");
    auto& state = core_->state;
    return TaskStateBase::Complete(state, [&] { state->error_ = std::move(failure); });
  }

 protected:
  template <typename... Args>
  bool TrySetValue(Args&&... args) const {
    auto& state = core_->state;
    return TaskStateBase::Complete(state, [&] { state->value_.emplace(std::forward<Args>(args)...); });
  }

 private:
  // Shared by the copies of one source; the last copy to go abandons an uncompleted task.
  struct Core {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core() { state->Abandon(); }
  };
  std::shared_ptr<Core> core_;
};

}  // namespace internal

template <typename T = void>
class TaskCompletionSource final : public internal::CompletionSourceBase<T> {
 public:
  void SetResult(T value) const {
    if (!TrySetResult(std::move(value))) throw InvalidOperationException(internal::kAlreadyCompletedMessage);
  }
  bool TrySetResult(T value) const { return this->TrySetValue(std::move(value)); }
};

template <>
class TaskCompletionSource<void> final : public internal::CompletionSourceBase<void> {
 public:
  void SetResult() const {
    if (!TrySetResult()) throw InvalidOperationException(internal::kAlreadyCompletedMessage);
  }
  bool TrySetResult() const { return TrySetValue(); }
};

}  // namespace Platform
