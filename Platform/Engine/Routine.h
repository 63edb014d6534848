// Routine: a coroutine that the engine resumes frame by frame, owned by a component.
//
//   Routine Blink(double seconds) {                  // a member of a component
//     while (true) {
//       co_await WaitForSeconds(seconds);            // game time (scaled)
//       Toggle();
//     }
//   }
//   RoutineHandle blink = StartRoutine(Blink(0.5));  // runs now up to its first wait
//
// Waits: NextFrame, WaitForSeconds (game time), WaitForSecondsRealtime, WaitUntil(condition),
// NextFixedStep, and any Task<T> (resumes once the task has finished; yields its value or
// rethrows its failure inside the routine). A routine that suspends in frame N is resumed at
// the earliest in the routine phase of frame N+1 (fixed-step waits: at a later fixed step).
// A routine ends when it returns, when it is stopped, when its owner is destroyed, or when it
// throws: the failure is logged as an exception with the owner's path and the routine ends.
// Since it never resumes after its owner is destroyed, a routine that is a member of its owner
// may use `this` after every wait.
// A condition that captures a coroutine parameter by value is named before the co_await
// (`const auto done = [p] { ... }; co_await WaitUntil(done);`): g++ 12 releases such a capture of
// a lambda written inside the co_await expression once too often. For the same reason a result
// is awaited into a local before it goes into a braced list (`auto r = co_await t; v.push_back({k, r});`,
// never `v.push_back({k, co_await t})`): g++ 12 destroys the list's temporaries twice.
//
// Thread rule: main thread only; the engine resumes routines on the main thread only.
// Ownership: the engine keeps a started routine's frame; the Routine value only carries it to
// StartRoutine. A Routine that is never started is destroyed with the value.
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Platform {

namespace internal {
struct World;
struct RoutineState;
}  // namespace internal

struct NextFrame {};
struct NextFixedStep {};
struct WaitForSeconds {
  explicit WaitForSeconds(double s) : seconds(s) {}
  double seconds;
};
struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  double seconds;
};
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};

namespace internal {

enum class RoutineWaitKind { Started, NextFrame, GameTime, RealTime, Condition, FixedStep };

// What a suspended routine waits for; set by the awaiters, read by the engine.
struct RoutineWait {
  RoutineWaitKind kind = RoutineWaitKind::Started;
  std::int64_t frame = 0;      // frame in which it suspended
  std::int64_t fixedStep = 0;  // fixed step count when it suspended
  double until = 0;            // game or real time at which it is due
  std::function<bool()> condition;
};

// Fills in the wait from the engine's clocks (Routine.cpp).
void PrepareWait(RoutineWait& wait, RoutineWaitKind kind, double seconds = 0);

}  // namespace internal

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    WaitAwaiter(internal::RoutineWait* w, internal::RoutineWaitKind k, double s = 0, std::function<bool()> c = {})
        : wait(w), kind(k), seconds(s), condition(std::move(c)) {}
    internal::RoutineWait* wait;
    internal::RoutineWaitKind kind;
    double seconds;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) {
      internal::PrepareWait(*wait, kind, seconds);
      wait->condition = std::move(condition);
    }
    void await_resume() const noexcept {}
  };

  // Awaits a task-like value (IsCompleted, IsFaulted, Exception, Result) by polling it each frame,
  // so the routine is never resumed from outside the frame loop.
  template <typename TaskLike>
  struct TaskAwaiter {
    internal::RoutineWait* wait;
    TaskLike task;
    bool await_ready() const { return task.IsCompleted(); }
    void await_suspend(std::coroutine_handle<>) {
      internal::PrepareWait(*wait, internal::RoutineWaitKind::Condition);
      wait->condition = [t = task] { return t.IsCompleted(); };
    }
    decltype(auto) await_resume() const {
      if (task.IsFaulted()) std::rethrow_exception(task.Exception());
      if constexpr (requires { task.Result(); }) return task.Result();
    }
  };

  struct promise_type {
    internal::RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame) { return {&wait, internal::RoutineWaitKind::NextFrame}; }
    WaitAwaiter await_transform(NextFixedStep) { return {&wait, internal::RoutineWaitKind::FixedStep}; }
    WaitAwaiter await_transform(WaitForSeconds w) { return {&wait, internal::RoutineWaitKind::GameTime, w.seconds}; }
    WaitAwaiter await_transform(WaitForSecondsRealtime w) {
      return {&wait, internal::RoutineWaitKind::RealTime, w.seconds};
    }
    WaitAwaiter await_transform(WaitUntil w) {
      return {&wait, internal::RoutineWaitKind::Condition, 0, std::move(w.condition)};
    }
    template <typename TaskLike>
    requires requires(const TaskLike& t) {
      { t.IsCompleted() } -> std::convertible_to<bool>;
      { t.IsFaulted() } -> std::convertible_to<bool>;
      t.Exception();
    }
    TaskAwaiter<TaskLike> await_transform(TaskLike task) { return {&wait, std::move(task)}; }
  };

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

 private:
  friend struct internal::World;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle Release() { return std::exchange(handle_, nullptr); }
  Handle handle_;
};

// Refers to one started routine; tells whether it still runs and lets its owner stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  [[nodiscard]] bool IsRunning() const;

 private:
  friend struct internal::World;
  friend class Component;
  explicit RoutineHandle(std::weak_ptr<internal::RoutineState> state) : state_(std::move(state)) {}
  std::weak_ptr<internal::RoutineState> state_;
};

}  // namespace Platform
