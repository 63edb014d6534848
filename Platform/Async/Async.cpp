/*
 * Builds timed and joined waits on TaskCompletionSource, without blocking a thread. The caller
 * gets the source's task at once, while a pool timer or completion callbacks hold the source and
 * finish it later.
 */
#include "Platform/Async/Async.h"

#include "Platform/Core/NumberText.h"

namespace Platform {

Task<void> Delay(std::chrono::milliseconds delay) {
  // This is a plain function, not a coroutine, so the exception leaves the call itself rather than
  // the task.
  if (delay.count() < 0) {
    throw ArgumentOutOfRangeException("delay", "The delay must not be negative.", ToInvariantString(delay.count()));
  }
  TaskCompletionSource<void> elapsed;
  Task<void> task = elapsed.GetTask();
  ThreadPool::Instance().PostDelayed([elapsed] { elapsed.SetResult(); }, delay);
  return task;
}

Task<void> Delay(TimeSpan delay) {
  // Whole milliseconds, rounded up so that the delay is never shorter than asked.
  std::int64_t ticks = delay.Ticks();
  // Division truncates toward zero: 1.5 ms gives 1 + 1 = 2, -0.5 ms gives 0 and is accepted, and
  // -1.5 ms gives -1 and throws.
  std::int64_t ms = ticks / TimeSpan::TicksPerMillisecond + (ticks % TimeSpan::TicksPerMillisecond > 0 ? 1 : 0);
  return Delay(std::chrono::milliseconds(ms));
}

Task<void> WhenAll(std::vector<Task<void>> tasks) {
  struct All {
    std::vector<Task<void>> tasks;
    std::atomic<std::size_t> remaining;
    TaskCompletionSource<void> done;
  };
  for (const auto& t : tasks) {
    if (!t.Valid()) throw ArgumentException("The tasks argument included an invalid task.", "tasks");
  }
  if (tasks.empty()) return Task<void>::CompletedTask();
  auto all = std::make_shared<All>();
  // The full count must be in place before the first callback is registered, since a task may
  // finish at any moment.
  all->remaining.store(tasks.size());
  all->tasks = std::move(tasks);
  Task<void> result = all->done.GetTask();
  for (auto& t : all->tasks) {
    t.SharedState()->OnCompleted([all] {
      if (all->remaining.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
      std::exception_ptr first;
      for (auto& task : all->tasks) {
        // Exception() is called even after a failure is found, so the other failures count as
        // observed.
        if (auto e = task.Exception(); e && !first) first = e;
      }
      if (first) {
        all->done.SetException(first);
      } else {
        all->done.SetResult();
      }
    });
  }
  return result;
}

}  // namespace Platform
