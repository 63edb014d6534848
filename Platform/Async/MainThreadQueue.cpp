/*
 * Collects jobs from any thread under a mutex and runs them in batches, in queue order, when Drain
 * is called.
 */
#include "Platform/Async/MainThreadQueue.h"

#include <utility>

namespace Platform {

MainThreadQueue& MainThreadQueue::Instance() {
  // Never destroyed: continuations may still be posted while statics are torn down.
  static MainThreadQueue* queue = new MainThreadQueue();
  return *queue;
}

void MainThreadQueue::Post(std::function<void()> work) { Enqueue(internal::Job(std::move(work))); }

void MainThreadQueue::PostResume(std::coroutine_handle<> coroutine) { Enqueue(internal::Job(coroutine)); }

void MainThreadQueue::Enqueue(internal::Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

std::size_t MainThreadQueue::Drain() {
  std::deque<internal::Job> batch;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole batch lets jobs run without the lock, so a job can post more work without
    // deadlock.
    batch.swap(jobs_);
  }
  std::size_t count = 0;
  for (auto& job : batch) {
    job.Run();
    // Frees what the job captured before the next one runs, not at the end of the batch.
    job = internal::Job();
    ++count;
  }
  return count;
}

bool MainThreadQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return jobs_.empty();
}

bool MainThreadQueue::WaitForWork(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex_);
  // The predicate ignores spurious wake-ups and catches a Wake() made before the wait began.
  changed_.wait_for(lock, timeout, [this] { return !jobs_.empty() || woken_; });
  // Clearing the flag makes one or more earlier Wake() calls end just one wait.
  woken_ = false;
  return !jobs_.empty();
}

void MainThreadQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

}  // namespace Platform
