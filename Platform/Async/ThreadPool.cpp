#include "Platform/Async/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

namespace Platform {

namespace {

thread_local const ThreadPool* currentPool = nullptr;

// A thread the system refuses for lack of resources is tried again this often, this far apart.
constexpr int kStartAttempts = 100;
constexpr auto kStartRetryPause = std::chrono::milliseconds(10);

}  // namespace

ThreadPool::ThreadPool(std::size_t threadCount)
    : ThreadPool(threadCount, [](std::function<void()> body) { return std::thread(std::move(body)); }) {}

ThreadPool::ThreadPool(std::size_t threadCount, const ThreadStarter& start) {
  threadCount = std::max<std::size_t>(threadCount, 1);
  workers_.reserve(threadCount);
  try {
    for (std::size_t i = 0; i < threadCount; ++i) workers_.push_back(StartWorker(start));
  } catch (...) {
    // The destructor will not run; joinable threads left in workers_ would end the process.
    StopWorkers();
    throw;
  }
}

std::thread ThreadPool::StartWorker(const ThreadStarter& start) {
  for (int attempt = 1;; ++attempt) {
    try {
      return start([this] { WorkerLoop(); });
    } catch (const std::system_error& e) {
      if (e.code() != std::errc::resource_unavailable_try_again || attempt >= kStartAttempts) throw;
    }
    std::this_thread::sleep_for(kStartRetryPause);
  }
}

void ThreadPool::StopWorkers() noexcept {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

ThreadPool::~ThreadPool() {
  StopWorkers();
  // The remaining jobs are dropped outside the lock: destroying a frame may post again (and be refused).
  std::deque<internal::Job> ready;
  decltype(delayed_) delayed;
  {
    std::lock_guard lock(mutex_);
    ready.swap(ready_);
    delayed.swap(delayed_);
  }
}

ThreadPool& ThreadPool::Instance() {
  // Never destroyed: work may still be posted while statics are torn down.
  static ThreadPool* pool = new ThreadPool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8));
  return *pool;
}

void ThreadPool::Post(std::function<void()> work) { Enqueue(internal::Job(std::move(work))); }

void ThreadPool::ParallelFor(std::size_t count, const std::function<void(std::size_t index)>& work) {
  if (count == 0) return;
  // Shared with the helpers: one that starts after every index was taken finds none left and
  // touches nothing else, so it may run after this call has returned.
  struct Indexes {
    std::atomic<std::size_t> next{0};
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::vector<std::exception_ptr> failures;
    std::mutex mutex;
    std::condition_variable allRun;
    std::size_t finished = 0;
  };
  auto indexes = std::make_shared<Indexes>();
  indexes->count = count;
  indexes->work = &work;
  indexes->failures.resize(count);
  auto takeAll = [](Indexes& shared) {
    for (std::size_t index; (index = shared.next.fetch_add(1)) < shared.count;) {
      try {
        (*shared.work)(index);
      } catch (...) {
        shared.failures[index] = std::current_exception();
      }
      std::lock_guard lock(shared.mutex);
      if (++shared.finished == shared.count) shared.allRun.notify_all();
    }
  };
  const std::size_t helpers = std::min(count - 1, workers_.size());
  for (std::size_t i = 0; i < helpers; ++i) Post([indexes, takeAll] { takeAll(*indexes); });
  takeAll(*indexes);
  {
    std::unique_lock lock(indexes->mutex);
    indexes->allRun.wait(lock, [&] { return indexes->finished == count; });
  }
  for (const std::exception_ptr& failure : indexes->failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

void ThreadPool::PostResume(std::coroutine_handle<> coroutine) { Enqueue(internal::Job(coroutine)); }

void ThreadPool::Enqueue(internal::Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;  // the job is dropped as it leaves scope, outside the lock
    ready_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void ThreadPool::PostDelayed(std::function<void()> work, std::chrono::steady_clock::duration delay) {
  if (delay <= std::chrono::steady_clock::duration::zero()) {
    Post(std::move(work));
    return;
  }
  internal::Job job(std::move(work));
  auto now = std::chrono::steady_clock::now();
  // A delay too long to represent waits "forever" instead of wrapping round into the past.
  auto due = delay < std::chrono::steady_clock::time_point::max() - now ? now + delay
                                                                        : std::chrono::steady_clock::time_point::max();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    delayed_.push(Delayed{due, nextSequence_++, std::move(job)});
  }
  // Any sleeping worker re-reads the earliest due time.
  wake_.notify_one();
}

bool ThreadPool::IsIdle() const {
  std::lock_guard lock(mutex_);
  return ready_.empty() && delayed_.empty() && running_ == 0;
}

bool ThreadPool::IsPoolThread() const noexcept { return currentPool == this; }

void ThreadPool::WorkerLoop() {
  currentPool = this;
  SetCurrentContext(this);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto now = std::chrono::steady_clock::now();
    while (!delayed_.empty() && delayed_.top().due <= now) {
      ready_.push_back(std::move(delayed_.top().job));
      delayed_.pop();
    }
    if (ready_.size() > 1) wake_.notify_one();
    if (!ready_.empty()) {
      internal::Job job = std::move(ready_.front());
      ready_.pop_front();
      ++running_;
      lock.unlock();
      job.Run();
      job = internal::Job();
      lock.lock();
      --running_;
      continue;
    }
    if (delayed_.empty()) {
      wake_.wait(lock);
    } else {
      // A copy: the wait reads its deadline again on waking, when a post may have moved the queue's storage.
      const auto due = delayed_.top().due;
      wake_.wait_until(lock, due);
    }
  }
}

}  // namespace Platform
