/*
 * Exercises the executors beneath the async runtime: a thread pool with immediate, delayed and
 * coroutine-resuming posts, its ParallelFor, its startup and shutdown, and the main thread's
 * queue. Many tests build a small pool of their own, often with one worker, to control what runs
 * when. Jobs report through atomics, promises or locked data, and the test waits for a signal or
 * for the pool to be idle before it checks. Jobs capture locals by reference, so those locals must
 * outlive the pool.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Platform/Async/Executor.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::MainThreadQueue;
using Platform::ThreadPool;

class AsyncExecutors : public AsyncFixture {};

TEST_F(AsyncExecutors, DelayedPostsRunInDueOrderAndCountAsBusy) {
  std::mutex m;
  std::vector<int> order;
  // One worker: with two, jobs that come due close together may record in either order. The pool is declared
  // after what its jobs touch, so it stops its worker before those go.
  ThreadPool pool(1);
  // Each job copies `n`, since the parameter is gone by the time the job runs, and shares the list
  // and its mutex by reference.
  auto record = [&](int n) {
    return [&, n] {
      std::lock_guard lock(m);
      order.push_back(n);
    };
  };
  // Each post is due well after the previous one even when this thread is held up between them.
  pool.PostDelayed(record(3), 100ms);
  pool.PostDelayed(record(2), 50ms);
  pool.PostDelayed(record(1), 0ms);
  // A post that is not yet due must count as work, or waiting for idle would return before the
  // jobs had run.
  EXPECT_FALSE(pool.IsIdle());
  EXPECT_TRUE(Platform::PumpMainUntil([&] { return pool.IsIdle(); }, 5s));
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(AsyncExecutors, PostsThatWakeAWorkerWaitingForADueTimeAllRun) {
  std::atomic<int> ran{0};
  ThreadPool pool(1);
  pool.PostDelayed([&] { ++ran; }, 20ms);
  // Once this has run, the worker sleeps until the delayed post is due...
  std::promise<void> reached;
  pool.Post([&] { reached.set_value(); });
  reached.get_future().wait();
  // ...and each of these wakes it while the growing queue moves its storage.
  for (int i = 0; i < 64; ++i) pool.PostDelayed([&] { ++ran; }, 10ms);
  EXPECT_TRUE(Platform::PumpMainUntil([&] { return pool.IsIdle(); }, 5s));
  // The 20 ms post and the 64 later ones make 65; a lost wake-up or a job lost while the queue
  // grew would leave fewer.
  EXPECT_EQ(ran.load(), 65);
}

TEST_F(AsyncExecutors, ADelayedPostWaitsAtLeastItsDelay) {
  ThreadPool pool(1);
  // The clock is read before posting, so a job that waits its full delay cannot measure as less
  // than 40 ms.
  auto start = std::chrono::steady_clock::now();
  // The time is kept as a raw tick count so that an atomic number can carry it over from the
  // worker. The start is reduced to ticks since the same epoch before the two are subtracted.
  std::atomic<std::chrono::steady_clock::time_point::rep> ranAt{0};
  pool.PostDelayed([&] { ranAt = std::chrono::steady_clock::now().time_since_epoch().count(); }, 40ms);
  while (!pool.IsIdle()) std::this_thread::sleep_for(1ms);
  auto waited = std::chrono::steady_clock::duration(ranAt.load()) - start.time_since_epoch();
  EXPECT_GE(waited, 40ms);
}

// Placed in a coroutine's frame, this reports the frame's destruction, whether or not the
// coroutine ran to its end.
struct DestroyFlag {
  std::atomic<bool>* destroyed;
  ~DestroyFlag() { *destroyed = true; }
};

// The coroutine always suspends here, and its handle goes to the pool, which is to resume it on a
// worker.
struct ResumeVia {
  ThreadPool* pool;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { pool->PostResume(h); }
  void await_resume() const noexcept {}
};

// If the pool drops the handle, the line after the await never runs, and the destructor of `flag`
// is the only sign of what became of the frame.
Platform::Task<> SuspendOnto(ThreadPool* pool, std::atomic<bool>* destroyed, std::atomic<bool>* resumed) {
  DestroyFlag flag{destroyed};
  co_await ResumeVia{pool};
  *resumed = true;
}

TEST_F(AsyncExecutors, APoolDestroyedWithPendingWorkDropsItAndDestroysQueuedFrames) {
  std::atomic<int> ran{0};
  std::atomic<bool> frameDestroyed{false};
  std::atomic<bool> resumed{false};
  {
    ThreadPool pool(1);
    // The only worker is held until the pool's destructor has begun, which shows as a post being refused
    // (dropped at once instead of queued); so what follows stays queued until then.
    pool.Post([&pool] {
      for (;; std::this_thread::sleep_for(1ms)) {
        // An accepted job would sit in the queue holding the second reference, because the only
        // worker is busy in this loop. A count of 1 therefore means that the pool has dropped the
        // job.
        auto probe = std::make_shared<int>();
        pool.Post([probe] {});
        if (probe.use_count() == 1) return;
      }
    });
    pool.PostDelayed([&] { ++ran; }, 10s);
    // Locals go in reverse order, so `pending` is destroyed before the pool, while the handle is
    // still in the pool's queue.
    Platform::Task<> pending = SuspendOnto(&pool, &frameDestroyed, &resumed);
    EXPECT_FALSE(frameDestroyed);
  }
  EXPECT_EQ(ran.load(), 0);
  // Destroyed but not resumed: the frame's locals were cleaned up without running the rest of the
  // coroutine.
  EXPECT_TRUE(frameDestroyed);
  EXPECT_FALSE(resumed);
}

TEST_F(AsyncExecutors, AnUnrepresentablyLongDelayNeverComesDue) {
  std::atomic<bool> ran{false};
  std::promise<bool> ranBeforeALaterPost;
  {
    ThreadPool pool(1);
    pool.PostDelayed([&] { ran = true; }, std::chrono::steady_clock::duration::max());
    // Had its due time wrapped round into the past, the post above would come due first.
    pool.PostDelayed([&] { ranBeforeALaterPost.set_value(ran.load()); }, 10ms);
    // get() waits for the 10 ms post, which reports whether the endless one had run by then.
    EXPECT_FALSE(ranBeforeALaterPost.get_future().get());
    // The endless post keeps the pool busy for good, so this test cannot wait for idle; leaving
    // the block discards the post.
    EXPECT_FALSE(pool.IsIdle());
  }
  EXPECT_FALSE(ran);
}

TEST_F(AsyncExecutors, AWorkerRefusedForAMomentIsStartedOnALaterTry) {
  int refusals = 0;
  // Takes the place of thread creation: the first two calls fail with the "try again" error, and
  // later calls start real threads.
  auto start = [&](std::function<void()> body) {
    if (refusals < 2) {
      ++refusals;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread(std::move(body));
  };
  ThreadPool pool(2, start);
  // Both refusals were used up inside the constructor, which kept trying until it had its two
  // workers.
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(pool.ThreadCount(), 2u);
  std::promise<void> ran;
  pool.Post([&] { ran.set_value(); });
  ran.get_future().wait();
}

TEST_F(AsyncExecutors, APoolWhoseWorkerCannotStartStopsTheStartedOnesAndThrows) {
  int starts = 0;
  std::atomic<int> finished{0};
  auto start = [&](std::function<void()> body) {
    // This error is not the "try again" kind, so it is not retried: `starts` stays at 2 and a
    // third worker is not attempted.
    if (++starts == 2) throw std::system_error(std::make_error_code(std::errc::operation_not_permitted));
    // The count rises only after the worker's body has returned, so it shows that the worker
    // really stopped.
    return std::thread([&finished, body = std::move(body)] {
      body();
      ++finished;
    });
  };
  EXPECT_THROW({ ThreadPool pool(3, start); }, std::system_error);
  EXPECT_EQ(starts, 2);
  // The first worker was stopped and joined before the constructor threw.
  EXPECT_EQ(finished.load(), 1);
}

TEST_F(AsyncExecutors, DrainRunsOnlyWhatWasQueuedWhenItBegan) {
  auto& queue = MainThreadQueue::Instance();
  std::vector<int> order;
  queue.Post([&] {
    order.push_back(1);
    // Posted during a drain, this job is left for the next one, so the first Drain returns 2.
    // Without that limit, a job that keeps posting itself would stop Drain from returning.
    queue.Post([&] { order.push_back(3); });
  });
  queue.Post([&] { order.push_back(2); });
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(queue.Empty());
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST_F(AsyncExecutors, PoolWorkersAreTheirOwnContext) {
  auto& pool = ThreadPool::Instance();
  Platform::TaskCompletionSource<bool> answer;
  // The job holds its own copy of the source, and setting the result there completes the task that
  // the test waits on.
  pool.Post([&pool, answer] { answer.SetResult(Platform::CurrentContext() == &pool && pool.IsPoolThread()); });
  EXPECT_TRUE(Platform::SyncWait(answer.GetTask()));
  EXPECT_FALSE(pool.IsPoolThread());
  EXPECT_EQ(Platform::CurrentContext(), &MainThreadQueue::Instance());
  {
    // The replacement lasts until the end of the block, after which the main queue is the current
    // context again.
    Platform::ScopedContext none(nullptr);
    EXPECT_EQ(Platform::CurrentContext(), nullptr);
  }
  EXPECT_EQ(Platform::CurrentContext(), &MainThreadQueue::Instance());
}

TEST_F(AsyncExecutors, ParallelForRunsEveryIndexOnceAndOnFreeWorkersAtOnce) {
  ThreadPool pool(2);
  // Two indexes that each wait for the other to start: they finish only when run at once.
  std::mutex mutex;
  std::condition_variable met;
  int started = 0;
  bool together = true;
  pool.ParallelFor(2, [&](std::size_t) {
    std::unique_lock lock(mutex);
    ++started;
    met.notify_all();
    // Waiting gives up the mutex, so the other index can enter and raise `started` to 2. The 30 s
    // limit turns indexes run one after the other into a failure instead of a hang, and `&&
    // together` keeps a false result from being overwritten.
    together = met.wait_for(lock, std::chrono::seconds(30), [&] { return started == 2; }) && together;
  });
  EXPECT_TRUE(together);

  // The counters are atomic because indexes may run on several threads. Each must end at exactly
  // 1, neither skipped nor repeated.
  std::vector<std::atomic<int>> runs(200);
  pool.ParallelFor(runs.size(), [&](std::size_t index) { runs[index].fetch_add(1); });
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
  pool.ParallelFor(0, [](std::size_t) { ADD_FAILURE() << "no index to run"; });
}

TEST_F(AsyncExecutors, ParallelForFromAWorkerFinishesWhileTheOtherWorkersAreBusy) {
  ThreadPool pool(2);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> blocked;
  // Ties up one of the two workers until `release` is set. The wait on `blocked` makes sure that
  // it is taken before the second job is posted.
  pool.Post([&, released] {
    blocked.set_value();
    released.wait();
  });
  blocked.get_future().wait();
  // The only free worker calls ParallelFor; its helpers queue behind the blocked one.
  std::promise<int> sum;
  pool.Post([&] {
    std::atomic<int> total{0};
    // No helper can start, so the calling worker has to run all ten indexes itself: 0 + 1 + ... +
    // 9 = 45. Waiting for a helper here would never end.
    pool.ParallelFor(10, [&](std::size_t index) { total += static_cast<int>(index); });
    sum.set_value(total.load());
  });
  std::future<int> answer = sum.get_future();
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  // EXPECT above lets the test reach this line even after a timeout. The blocked worker has to be
  // released before the pool can be destroyed.
  release.set_value();
  EXPECT_EQ(answer.get(), 45);
}

TEST_F(AsyncExecutors, ParallelForRunsEveryIndexThenRethrowsTheLowestFailure) {
  ThreadPool pool(3);
  std::vector<std::atomic<int>> runs(20);
  try {
    pool.ParallelFor(runs.size(), [&](std::size_t index) {
      runs[index].fetch_add(1);
      // Either failure may happen first in time. Reporting the lowest index makes the outcome the
      // same on each run, and the other indexes still have to run.
      if (index == 7 || index == 15) throw std::runtime_error("index " + std::to_string(index));
    });
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "index 7");
  }
  for (const auto& count : runs) EXPECT_EQ(count.load(), 1);
}

TEST_F(AsyncExecutors, MainThreadCheckNamesTheOperation) {
  EXPECT_TRUE(Platform::MainThread::IsCurrent());
  EXPECT_NO_THROW(Platform::MainThread::Check("LoadScreen"));
  std::string message;
  // Starts as true so that the check below fails if the body never ran.
  bool isCurrent = true;
  OnPlainThread([&] {
    isCurrent = Platform::MainThread::IsCurrent();
    // The exception is caught on its own thread, because one that leaves a std::thread's function
    // ends the program.
    try {
      Platform::MainThread::Check("LoadScreen");
    } catch (const Platform::InvalidOperationException& e) {
      message = e.Message();
    }
  });
  EXPECT_FALSE(isCurrent);
  EXPECT_EQ(message, "LoadScreen can only be called from the main thread.");
}

}  // namespace
