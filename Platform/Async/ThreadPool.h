// ThreadPool: a fixed set of worker threads running posted and delayed work.
//
//   Platform::ThreadPool::Instance().Post([] { ... });
//   Platform::ThreadPool::Instance().PostDelayed([] { ... }, std::chrono::milliseconds(500));
//
// Continuations of awaits made with no context, or through ReleaseContext, run here, and so do timers and
// Delay. Each worker's captured context is its pool, so awaits made on a worker resume on the pool.
// What posted work throws goes to UnhandledFailures. Work still queued when a pool is destroyed is dropped
// (a dropped coroutine resumption destroys its frame). A worker the system cannot start for a moment (out of
// threads or memory) is tried again for about a second; if it still cannot start, the constructor stops the
// workers already running and throws the std::system_error.
// ParallelFor runs one piece of work per index on the calling thread and the idle workers at once.
// Thread rule: every member may be called from any thread. Instance() lives for the whole process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

#include "Platform/Async/Executor.h"
#include "Platform/Async/internal/Job.h"

namespace Platform {

class ThreadPool final : public Executor {
 public:
  // Creates one thread running the given body (std::thread's constructor unless a test passes another).
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit ThreadPool(std::size_t threadCount);
  ThreadPool(std::size_t threadCount, const ThreadStarter& start);
  // Stops the workers after the work they are running; drops the rest.
  ~ThreadPool() override;

  // The process-wide pool (between 2 and 8 workers, by the machine's cores).
  static ThreadPool& Instance();

  void Post(std::function<void()> work) override;
  void PostResume(std::coroutine_handle<> coroutine) override;
  // Runs `work` on the pool once `delay` has passed (at once for zero or negative delays).
  void PostDelayed(std::function<void()> work, std::chrono::steady_clock::duration delay);

  // Runs work(0) ... work(count - 1) at once on the calling thread and on workers that are free,
  // and returns when all have run; then rethrows what the lowest index threw, if any did. The
  // caller takes indexes itself until none is left, so a call from a worker never waits for work
  // queued behind busy workers: it waits only for indexes already running elsewhere.
  void ParallelFor(std::size_t count, const std::function<void(std::size_t index)>& work);

  // Nothing queued, running or delayed.
  [[nodiscard]] bool IsIdle() const;
  [[nodiscard]] std::size_t ThreadCount() const noexcept { return workers_.size(); }
  // Whether the calling thread is one of this pool's workers.
  [[nodiscard]] bool IsPoolThread() const noexcept;

 private:
  struct Delayed {
    std::chrono::steady_clock::time_point due;
    std::uint64_t sequence;
    // mutable: priority_queue only exposes top() as const, and the job is moved out as it is popped.
    mutable internal::Job job;
    bool operator>(const Delayed& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  std::thread StartWorker(const ThreadStarter& start);
  // Makes the workers return after the work they are running, and joins them.
  void StopWorkers() noexcept;
  void Enqueue(internal::Job job);
  void WorkerLoop();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<internal::Job> ready_;
  std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
  std::uint64_t nextSequence_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace Platform
