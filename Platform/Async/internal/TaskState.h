// TaskState: the shared state behind Task<T> handles, completion sources and coroutine promises.
//
// One producer (a coroutine's promise or a completion source) stores the value or failure once, then
// completes the state. Awaiting coroutines are never resumed inside the completing call: each is posted
// to the executor captured when it suspended. Internal callbacks (SyncWait, WhenAll, WhenAny) run inline
// after the state's lock is released and must not run user code.
// A producer that goes away without completing abandons the state: its suspended awaiters can never
// resume, so their frames are destroyed (which abandons their own tasks in turn), instead of leaking.
// The last reference to a failed state whose failure nobody observed reports it to UnhandledFailures.
// Thread rule: all members are safe to call from any thread; the value and failure are read only once
// IsCompleted() is true.
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Async/Executor.h"
#include "Platform/Core/Exceptions.h"

namespace Platform::internal {

class TaskStateBase {
 public:
  TaskStateBase() = default;
  TaskStateBase(const TaskStateBase&) = delete;
  TaskStateBase& operator=(const TaskStateBase&) = delete;
  ~TaskStateBase();

  [[nodiscard]] bool IsCompleted() const noexcept { return completed_.load(std::memory_order_acquire); }
  [[nodiscard]] bool IsFaulted() const noexcept { return IsCompleted() && error_ != nullptr; }
  // The stored failure (null on success), marking it observed. Only once completed.
  [[nodiscard]] std::exception_ptr ObserveError() const noexcept {
    if (error_) observed_.store(true, std::memory_order_relaxed);
    return error_;
  }
  // Rethrows the stored failure, marking it observed. Only once completed.
  void ThrowIfFaulted() const {
    if (error_) {
      observed_.store(true, std::memory_order_relaxed);
      std::rethrow_exception(error_);
    }
  }

  // Registers a suspended coroutine to be posted to `executor` on completion; false when already completed
  // (the caller then continues at once).
  bool Await(std::coroutine_handle<> coroutine, Executor& executor);
  // Runs `callback` once completed: inline in the completing call, or now when already completed.
  // Dropped unrun when the state is abandoned.
  void OnCompleted(std::function<void()> callback);
  // The producer is gone without completing; destroys the frames waiting on this state.
  void Abandon() noexcept;

  // Completes the state whose value or failure is already stored; false when already completed.
  // Releases `self` before the awaiters are posted, so a sole awaiter may find itself the only owner.
  template <typename Store>
  static bool Complete(std::shared_ptr<TaskStateBase> self, Store&& store);

  // Written once by the producer before completion.
  std::exception_ptr error_;

 private:
  struct Continuation {
    std::coroutine_handle<> coroutine;
    Executor* executor = nullptr;
    std::function<void()> callback;
  };

  static void Dispatch(std::vector<Continuation>& continuations) noexcept;

  mutable std::mutex mutex_;
  std::atomic<bool> completed_{false};
  bool abandoned_ = false;
  mutable std::atomic<bool> observed_{false};
  std::vector<Continuation> continuations_;
};

template <typename Store>
bool TaskStateBase::Complete(std::shared_ptr<TaskStateBase> self, Store&& store) {
  std::vector<Continuation> continuations;
  {
    std::lock_guard lock(self->mutex_);
    if (self->completed_.load(std::memory_order_relaxed) || self->abandoned_) return false;
    store();
    self->completed_.store(true, std::memory_order_release);
    continuations.swap(self->continuations_);
  }
  self.reset();
  Dispatch(continuations);
  return true;
}

template <typename T>
class TaskState final : public TaskStateBase {
 public:
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  // The value, or the stored failure rethrown. Only once completed.
  const Stored& Value() const {
    ThrowIfFaulted();
    if (!value_) throw InvalidOperationException("The task's result has already been taken.");
    return *value_;
  }
  // Moves the value out (for results that cannot be copied, or when the caller is the only owner).
  Stored TakeValue() {
    ThrowIfFaulted();
    if (taken_.exchange(true, std::memory_order_acq_rel) || !value_) {
      throw InvalidOperationException("The task's result has already been taken.");
    }
    return std::move(*value_);
  }

  // Written once by the producer before completion.
  std::optional<Stored> value_;

 private:
  std::atomic<bool> taken_{false};
};

// Whether a result can be copied to each awaiter. std::vector and std::optional declare copy constructors
// even for move-only elements, so they are looked through.
template <typename T>
struct IsCopyable : std::bool_constant<std::is_copy_constructible_v<T>> {};
template <typename T, typename A>
struct IsCopyable<std::vector<T, A>> : IsCopyable<T> {};
template <typename T>
struct IsCopyable<std::optional<T>> : IsCopyable<T> {};
template <typename T>
inline constexpr bool kIsCopyable = IsCopyable<T>::value;

// The awaited result: copied for copyable types (moved when the awaiter holds the only reference and awaits an
// rvalue), taken from the state for move-only types awaited as rvalues, and by const reference otherwise.
template <typename T, bool Rvalue>
decltype(auto) ResultOf(const std::shared_ptr<TaskState<T>>& state) {
  if constexpr (std::is_void_v<T>) {
    state->ThrowIfFaulted();
  } else if constexpr (kIsCopyable<T>) {
    if constexpr (Rvalue) {
      if (state.use_count() == 1) {
        // The count is read relaxed; the fence orders the move after whatever another holder did
        // with the value before it let go of its reference (its release of the count). The thread
        // sanitizer takes no fences, so its builds do without.
#if !defined(__SANITIZE_THREAD__)
        std::atomic_thread_fence(std::memory_order_acquire);
#endif
        return state->TakeValue();
      }
    }
    return T(state->Value());
  } else if constexpr (Rvalue) {
    return state->TakeValue();
  } else {
    return state->Value();
  }
}

}  // namespace Platform::internal
