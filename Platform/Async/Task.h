// g++ 12 miscompiles co_await in an if/switch condition (`if (auto v = co_await f())` is fine) and co_await in an
// expression that also builds a capturing lambda, a braced aggregate or a ?: of class type: await into a local.
// Task<T>: the result of an asynchronous operation, and the return type of coroutines.
//   Platform::Task<int> CountAsync() {
//     auto rows = co_await client.SearchAsync(query);   // suspends; resumes on this thread's context
//     co_return static_cast<int>(rows.size());
//   }
//   Platform::Task<> SaveAsync() { co_await CountAsync(); }
// A coroutine returning Task runs at once, up to its first suspension (eager). A Task is a copyable handle to
// shared state: any number of coroutines may await it, and each gets the value (a copy; a move-only value is
// taken by the awaiter of an rvalue task and read by const reference otherwise) or the same exception.
// Awaiting a completed task continues at once. Otherwise the awaiter is resumed, never inside the call that
// completes the task, on the context captured when it suspended: the MainThreadQueue on the main thread,
// the ThreadPool when the thread has no context (see ReleaseContext in Async.h to resume on the pool).
// A failure that no one awaits or reads is reported to UnhandledFailures when the last handle goes away.
// Thread rule: handles may be copied, awaited and queried from any thread.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "Platform/Async/Executor.h"
#include "Platform/Async/internal/TaskState.h"
#include "Platform/Core/Exceptions.h"

namespace Platform {

template <typename T = void>
class Task;

namespace internal {

// Awaits a task handle. An rvalue task hands its reference to the awaiter. An lvalue task is read in place
// when already complete, and copied on suspension, so reassigning the awaited variable meanwhile is harmless.
template <typename T, bool Rvalue>
class TaskAwaiter final {
 public:
  using State = TaskState<T>;

  explicit TaskAwaiter(const std::shared_ptr<State>& source) noexcept requires(!Rvalue) : source_(&source) {}
  explicit TaskAwaiter(std::shared_ptr<State>&& source) noexcept requires Rvalue : held_(std::move(source)),
                                                                                   source_(&held_) {}
  TaskAwaiter(const TaskAwaiter&) = delete;
  TaskAwaiter& operator=(const TaskAwaiter&) = delete;

  bool await_ready() const {
    if (!*source_) throw InvalidOperationException("The task is not valid.");
    return (*source_)->IsCompleted();
  }
  bool await_suspend(std::coroutine_handle<> coroutine) {
    if constexpr (!Rvalue) held_ = *source_;
    return held_->Await(coroutine, AwaitContext());
  }
  decltype(auto) await_resume() { return ResultOf<T, Rvalue>(held_ ? held_ : *source_); }

 private:
  std::shared_ptr<State> held_;
  const std::shared_ptr<State>* source_;
};

template <typename T>
class TaskPromiseBase {
 public:
  TaskPromiseBase() : state_(std::make_shared<TaskState<T>>()) {}
  TaskPromiseBase(const TaskPromiseBase&) = delete;
  TaskPromiseBase& operator=(const TaskPromiseBase&) = delete;
  // A frame destroyed before it finished (its awaited task was abandoned) abandons its own task.
  ~TaskPromiseBase() {
    if (state_) state_->Abandon();
  }

  Task<T> get_return_object() noexcept;
  std::suspend_never initial_suspend() const noexcept { return {}; }
  // Runs after the coroutine's locals are destroyed, so awaiters see everything the body did.
  std::suspend_never final_suspend() noexcept {
    TaskStateBase::Complete(std::move(state_), [] {});
    return {};
  }
  void unhandled_exception() noexcept { state_->error_ = std::current_exception(); }

 protected:
  std::shared_ptr<TaskState<T>> state_;
};

template <typename T>
class TaskPromise final : public TaskPromiseBase<T> {
 public:
  template <typename U = T>
  requires std::is_constructible_v<T, U&&>
  void return_value(U&& value) { this->state_->value_.emplace(std::forward<U>(value)); }
};

template <>
class TaskPromise<void> final : public TaskPromiseBase<void> {
 public:
  void return_void() noexcept { state_->value_.emplace(); }
};

// What Task<T> and Task<void> share.
template <typename T>
class TaskBase {
 public:
  using State = TaskState<T>;

  TaskBase() = default;
  explicit TaskBase(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

  // False for a default-constructed task.
  [[nodiscard]] bool Valid() const noexcept { return static_cast<bool>(state_); }
  [[nodiscard]] bool IsCompleted() const noexcept { return state_ && state_->IsCompleted(); }
  [[nodiscard]] bool IsFaulted() const noexcept { return state_ && state_->IsFaulted(); }
  // The failure of a faulted task (which counts as observing it); null otherwise.
  [[nodiscard]] std::exception_ptr Exception() const noexcept {
    return IsCompleted() ? state_->ObserveError() : std::exception_ptr();
  }

  TaskAwaiter<T, false> operator co_await() const& noexcept { return TaskAwaiter<T, false>(state_); }
  TaskAwaiter<T, true> operator co_await() && noexcept { return TaskAwaiter<T, true>(std::move(state_)); }

  // For the runtime's own helpers.
  [[nodiscard]] const std::shared_ptr<State>& SharedState() const noexcept { return state_; }

 protected:
  const State& CompletedState() const {
    if (!state_) throw InvalidOperationException("The task is not valid.");
    if (!state_->IsCompleted()) throw InvalidOperationException("The task has not completed yet.");
    return *state_;
  }

  std::shared_ptr<State> state_;
};

}  // namespace internal

template <typename T>
class [[nodiscard]] Task final : public internal::TaskBase<T> {
 public:
  using promise_type = internal::TaskPromise<T>;
  using internal::TaskBase<T>::TaskBase;

  // The value; rethrows the failure; InvalidOperationException when not completed.
  [[nodiscard]] const T& Result() const { return this->CompletedState().Value(); }

  static Task FromResult(T value) {
    auto state = std::make_shared<internal::TaskState<T>>();
    internal::TaskStateBase::Complete(state, [&] { state->value_.emplace(std::move(value)); });
    return Task(std::move(state));
  }
  static Task FromException(std::exception_ptr failure) {
    if (!failure) throw ArgumentNullException("failure");
    auto state = std::make_shared<internal::TaskState<T>>();
    internal::TaskStateBase::Complete(state, [&] { state->error_ = std::move(failure); });
    return Task(std::move(state));
  }
};

template <>
class [[nodiscard]] Task<void> final : public internal::TaskBase<void> {
 public:
  using promise_type = internal::TaskPromise<void>;
  using internal::TaskBase<void>::TaskBase;

  // Returns when succeeded; rethrows the failure; InvalidOperationException when not completed.
  void Result() const { CompletedState().ThrowIfFaulted(); }

  static Task CompletedTask() {
    auto state = std::make_shared<internal::TaskState<void>>();
    internal::TaskStateBase::Complete(state, [&] { state->value_.emplace(); });
    return Task(std::move(state));
  }
  static Task FromException(std::exception_ptr failure) {
    if (!failure) throw ArgumentNullException("failure");
    auto state = std::make_shared<internal::TaskState<void>>();
    internal::TaskStateBase::Complete(state, [&] { state->error_ = std::move(failure); });
    return Task(std::move(state));
  }
};

template <typename T>
Task<T> internal::TaskPromiseBase<T>::get_return_object() noexcept {
  return Task<T>(state_);
}

}  // namespace Platform
