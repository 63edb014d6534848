// SyncWait and PumpMainUntil: blocking waits for tests and the app's top level.
//
//   int n = Platform::SyncWait(CountAsync());                        // 10 s, then TimeoutException
//   EXPECT_TRUE(Platform::PumpMainUntil([&] { return done; }, 2s));  // as the main thread in a test
//
// SyncWait blocks the calling thread until the task finishes, then returns its value or rethrows its
// failure. On the main thread (or any thread whose context is the MainThreadQueue) it drains the queue while
// waiting, so continuations that need the main thread still run. It never hangs: after `timeout` it throws
// TimeoutException, and the task runs on unobserved.
// Thread rule: any thread; on a thread other than the main one, the task must not need the main queue.
#pragma once

#include <chrono>
#include <functional>
#include <type_traits>
#include <utility>

#include "Platform/Async/Task.h"

namespace Platform {

namespace internal {
// Blocks until `state` completes (draining the main queue when called there); TimeoutException after `timeout`.
void WaitForCompletion(const std::shared_ptr<TaskStateBase>& state, std::chrono::milliseconds timeout);
}  // namespace internal

template <typename T>
T SyncWait(Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  if (!task.Valid()) throw InvalidOperationException("The task is not valid.");
  internal::WaitForCompletion(task.SharedState(), timeout);
  if constexpr (std::is_void_v<T>) {
    task.Result();
  } else {
    return internal::ResultOf<T, true>(task.SharedState());
  }
}

// Drains the main queue on the calling thread until `condition` holds (true) or `timeout` passes (false).
// The condition is checked before each drain and after it.
bool PumpMainUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace Platform
