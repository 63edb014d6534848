// Free functions over tasks: Run, Delay, WhenAll, WhenAny, ReleaseContext, Forget.
//
//   auto size = co_await Platform::Run([] { return ReadFileSize(path); });      // fn runs on the pool
//   co_await Platform::Delay(std::chrono::milliseconds(250));
//   std::vector<Row> rows = co_await Platform::WhenAll(std::move(loads));       // waits for all, in order
//   std::size_t first = co_await Platform::WhenAny(tasks);                      // index of the first to finish
//   auto reply = co_await Platform::ReleaseContext(client.PostAsync(body));     // resumes on the pool
//   Platform::Forget(RefreshAsync());                                           // failures reach the sink
//
// Thread rule: all may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/TimeSpan.h"

namespace Platform {

namespace internal {

template <typename T>
struct IsTask : std::false_type {};
template <typename T>
struct IsTask<Task<T>> : std::true_type {
  using Value = T;
};

template <typename F>
using RunResult = std::invoke_result_t<F&>;

template <typename T>
struct IsTaskValue {
  using type = typename IsTask<T>::Value;
};

template <typename F>
using RunTaskValue = typename std::conditional_t<IsTask<RunResult<F>>::value, IsTaskValue<RunResult<F>>,
                                                 std::type_identity<RunResult<F>>>::type;

// Suspends and resumes on the pool.
struct SwitchToPool {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> coroutine) const { ThreadPool::Instance().PostResume(coroutine); }
  void await_resume() const noexcept {}
};

}  // namespace internal

// Runs `fn` on the pool; the task completes with what it returns (a value, nothing, or the result of the Task
// it returns) or fails with what it throws. `fn` is kept alive until then.
template <typename F>
Task<internal::RunTaskValue<F>> Run(F fn) {
  co_await internal::SwitchToPool{};
  if constexpr (internal::IsTask<internal::RunResult<F>>::value) {
    co_return co_await fn();
  } else if constexpr (std::is_void_v<internal::RunResult<F>>) {
    fn();
  } else {
    co_return fn();
  }
}

// Completes after `delay`, timed on the pool. Throws ArgumentOutOfRangeException for a negative delay.
Task<void> Delay(std::chrono::milliseconds delay);
Task<void> Delay(TimeSpan delay);

// Waits for every task, then completes with their values in order, or fails with the failure of the first
// failed task in the list (the others' failures count as observed).
template <typename T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
  struct All {
    std::vector<Task<T>> tasks;
    std::atomic<std::size_t> remaining;
    TaskCompletionSource<std::vector<T>> done;

    void Finish() {
      std::exception_ptr first;
      for (auto& t : tasks) {
        if (auto e = t.Exception(); e && !first) first = e;
      }
      if (first) {
        done.SetException(first);
        return;
      }
      try {
        std::vector<T> values;
        values.reserve(tasks.size());
        for (auto& t : tasks) {
          if constexpr (internal::kIsCopyable<T>) {
            values.push_back(t.Result());
          } else {
            values.push_back(t.SharedState()->TakeValue());
          }
        }
        done.SetResult(std::move(values));
      } catch (...) {
        done.TrySetException(std::current_exception());
      }
    }
  };
  for (const auto& t : tasks) {
    if (!t.Valid()) throw ArgumentException("The tasks argument included an invalid task.", "tasks");
  }
  if (tasks.empty()) return Task<std::vector<T>>::FromResult({});
  auto all = std::make_shared<All>();
  all->remaining.store(tasks.size());
  all->tasks = std::move(tasks);
  Task<std::vector<T>> result = all->done.GetTask();
  for (auto& t : all->tasks) {
    t.SharedState()->OnCompleted([all] {
      if (all->remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) all->Finish();
    });
  }
  return result;
}

Task<void> WhenAll(std::vector<Task<void>> tasks);

// Completes with the index of the first task to finish (succeeded or failed); the first in the list among
// those already finished. Does not observe the tasks' failures. Throws ArgumentException for an empty list.
template <typename T>
Task<std::size_t> WhenAny(std::vector<Task<T>> tasks) {
  if (tasks.empty()) throw ArgumentException("The tasks argument contains no tasks.", "tasks");
  for (const auto& t : tasks) {
    if (!t.Valid()) throw ArgumentException("The tasks argument included an invalid task.", "tasks");
  }
  TaskCompletionSource<std::size_t> first;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].SharedState()->OnCompleted([first, i] { first.TrySetResult(i); });
  }
  return first.GetTask();
}

// An awaitable over a task that always resumes on a pool worker: at once when the task is complete and the
// caller is already on the pool, otherwise posted to the pool.
template <typename T>
class [[nodiscard]] ReleasedTask final {
 public:
  explicit ReleasedTask(Task<T> task) noexcept : task_(std::move(task)) {}

  bool await_ready() const {
    if (!task_.Valid()) throw InvalidOperationException("The task is not valid.");
    return task_.IsCompleted() && CurrentContext() == &ThreadPool::Instance();
  }
  void await_suspend(std::coroutine_handle<> coroutine) const {
    auto& pool = ThreadPool::Instance();
    if (!task_.SharedState()->Await(coroutine, pool)) pool.PostResume(coroutine);
  }
  decltype(auto) await_resume() { return internal::ResultOf<T, true>(task_.SharedState()); }

 private:
  Task<T> task_;
};

template <typename T>
ReleasedTask<T> ReleaseContext(Task<T> task) {
  return ReleasedTask<T>(std::move(task));
}

// Lets a task run on with nobody awaiting it; if it fails, the failure reaches UnhandledFailures.
template <typename T>
void Forget(Task<T> task) {
  (void)task;
}

}  // namespace Platform
