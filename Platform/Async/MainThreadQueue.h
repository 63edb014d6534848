// MainThreadQueue: work and continuations waiting to run on the main thread.
//
//   Platform::MainThreadQueue::Instance().Post([] { label.SetText("done"); });
//   Platform::MainThreadQueue::Instance().Drain();   // the frame loop, once per frame, on the main thread
//
// It is the main thread's captured context: an await made on the main thread resumes here, so its code runs
// only when the queue is drained. Drain runs what was queued when it began; work posted meanwhile waits for
// the next drain. What a job throws goes to UnhandledFailures and the drain goes on.
// Thread rule: Post, Empty, Wake from any thread; Drain and WaitForWork only on the main thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "Platform/Async/Executor.h"
#include "Platform/Async/internal/Job.h"

namespace Platform {

class MainThreadQueue final : public Executor {
 public:
  // The process-wide queue; lives for the whole process.
  static MainThreadQueue& Instance();

  void Post(std::function<void()> work) override;
  void PostResume(std::coroutine_handle<> coroutine) override;

  // Runs the work queued now; returns how many jobs ran.
  std::size_t Drain();
  [[nodiscard]] bool Empty() const;

  // Blocks until work is queued, Wake() is called or `timeout` passes; true when work is queued.
  bool WaitForWork(std::chrono::steady_clock::duration timeout);
  // Ends one WaitForWork early (or the next one, when nobody is waiting).
  void Wake();

 private:
  MainThreadQueue() = default;
  void Enqueue(internal::Job job);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<internal::Job> jobs_;
  bool woken_ = false;
};

}  // namespace Platform
