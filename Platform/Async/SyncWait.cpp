/*
 * Blocks a thread until a task completes or a polled condition holds, with a limit measured on the
 * steady clock. A thread that drains the main queue alternates between running queued work and
 * sleeping until more arrives, while other threads sleep on a condition variable. The deadline is
 * fixed once at the start, so time spent running queued work counts against the timeout.
 */
#include "Platform/Async/SyncWait.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {

namespace {

using Clock = std::chrono::steady_clock;

// How often PumpMainUntil re-checks a condition that no queued work announces.
constexpr auto kPumpSlice = std::chrono::milliseconds(1);

bool DrainsMainQueue() { return MainThread::IsCurrent() || CurrentContext() == &MainThreadQueue::Instance(); }

}  // namespace

void internal::WaitForCompletion(const std::shared_ptr<TaskStateBase>& state, std::chrono::milliseconds timeout) {
  if (state->IsCompleted()) return;
  struct Signal {
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
  };
  // Shared with the callback, which may still run after this call has thrown and its stack frame
  // is gone.
  auto signal = std::make_shared<Signal>();
  const bool onMain = DrainsMainQueue();
  state->OnCompleted([signal, onMain] {
    {
      std::lock_guard lock(signal->mutex);
      signal->completed = true;
    }
    signal->done.notify_all();
    // A draining waiter sleeps in WaitForWork, not on the condition variable, so it has to be
    // woken there.
    if (onMain) MainThreadQueue::Instance().Wake();
  });
  const auto deadline = Clock::now() + timeout;
  auto timedOut = [&] {
    return TimeoutException(
        Format("The task did not complete within {0} ms.", static_cast<long long>(timeout.count())));
  };
  if (onMain) {
    auto& queue = MainThreadQueue::Instance();
    for (;;) {
      queue.Drain();
      if (state->IsCompleted()) return;
      auto now = Clock::now();
      // Checked after the drain, so even a timeout of 0 runs queued work once and can succeed.
      if (now >= deadline) throw timedOut();
      queue.WaitForWork(deadline - now);
    }
  }
  std::unique_lock lock(signal->mutex);
  if (!signal->done.wait_until(lock, deadline, [&] { return signal->completed; })) throw timedOut();
}

bool PumpMainUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto& queue = MainThreadQueue::Instance();
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    queue.Drain();
    if (condition()) return true;
    auto now = Clock::now();
    if (now >= deadline) return false;
    // With 0.4 ms left the sleep is capped at 0.4 ms, not the full slice.
    queue.WaitForWork(std::min<Clock::duration>(kPumpSlice, deadline - now));
  }
}

}  // namespace Platform
