#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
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
  ThreadPool pool(2);
  std::mutex m;
  std::vector<int> order;
  auto record = [&](int n) {
    return [&, n] {
      std::lock_guard lock(m);
      order.push_back(n);
    };
  };
  pool.PostDelayed(record(3), 60ms);
  pool.PostDelayed(record(2), 30ms);
  pool.PostDelayed(record(1), 0ms);
  EXPECT_FALSE(pool.IsIdle());
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!pool.IsIdle() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(pool.IsIdle());
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(AsyncExecutors, ADelayedPostWaitsAtLeastItsDelay) {
  ThreadPool pool(1);
  auto start = std::chrono::steady_clock::now();
  std::atomic<std::chrono::steady_clock::time_point::rep> ranAt{0};
  pool.PostDelayed([&] { ranAt = std::chrono::steady_clock::now().time_since_epoch().count(); }, 40ms);
  while (!pool.IsIdle()) std::this_thread::sleep_for(1ms);
  auto waited = std::chrono::steady_clock::duration(ranAt.load()) - start.time_since_epoch();
  EXPECT_GE(waited, 40ms);
}

struct DestroyFlag {
  std::atomic<bool>* destroyed;
  ~DestroyFlag() { *destroyed = true; }
};

struct ResumeVia {
  ThreadPool* pool;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { pool->PostResume(h); }
  void await_resume() const noexcept {}
};

Platform::Task<> SuspendOnto(ThreadPool* pool, std::atomic<bool>* destroyed) {
  DestroyFlag flag{destroyed};
  co_await ResumeVia{pool};
}

TEST_F(AsyncExecutors, APoolDestroyedWithPendingWorkDropsItAndDestroysQueuedFrames) {
  std::atomic<int> ran{0};
  std::atomic<bool> frameDestroyed{false};
  std::atomic<bool> release{false};
  std::thread releaser;
  {
    ThreadPool pool(1);
    // The only worker is busy until the pool is being destroyed, so what follows stays queued.
    pool.Post([&] {
      while (!release) std::this_thread::sleep_for(1ms);
    });
    pool.PostDelayed([&] { ++ran; }, 10s);
    Platform::Task<> pending = SuspendOnto(&pool, &frameDestroyed);
    EXPECT_FALSE(frameDestroyed);
    releaser = std::thread([&] {
      std::this_thread::sleep_for(50ms);
      release = true;
    });
  }
  releaser.join();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(frameDestroyed);
}

TEST_F(AsyncExecutors, AnUnrepresentablyLongDelayNeverComesDue) {
  std::atomic<bool> ran{false};
  {
    ThreadPool pool(1);
    pool.PostDelayed([&] { ran = true; }, std::chrono::steady_clock::duration::max());
    pool.Post([] {});
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(pool.IsIdle());
  }
  EXPECT_FALSE(ran);
}

TEST_F(AsyncExecutors, DrainRunsOnlyWhatWasQueuedWhenItBegan) {
  auto& queue = MainThreadQueue::Instance();
  std::vector<int> order;
  queue.Post([&] {
    order.push_back(1);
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
  pool.Post([&pool, answer] { answer.SetResult(Platform::CurrentContext() == &pool && pool.IsPoolThread()); });
  EXPECT_TRUE(Platform::SyncWait(answer.GetTask()));
  EXPECT_FALSE(pool.IsPoolThread());
  EXPECT_EQ(Platform::CurrentContext(), &MainThreadQueue::Instance());
  {
    Platform::ScopedContext none(nullptr);
    EXPECT_EQ(Platform::CurrentContext(), nullptr);
  }
  EXPECT_EQ(Platform::CurrentContext(), &MainThreadQueue::Instance());
}

TEST_F(AsyncExecutors, MainThreadCheckNamesTheOperation) {
  EXPECT_TRUE(Platform::MainThread::IsCurrent());
  EXPECT_NO_THROW(Platform::MainThread::Check("LoadScreen"));
  std::string message;
  bool isCurrent = true;
  OnPlainThread([&] {
    isCurrent = Platform::MainThread::IsCurrent();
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
