/*
 * Checks the two blocking waits, SyncWait and PumpMainUntil, mostly from the main thread. A wait
 * on a task that stays pending must end in a timeout exception, and a wait on the main thread must
 * run the jobs queued for that thread, or coroutines that resume there could not finish. Lower
 * time bounds come from the requested timeouts, and one wide upper bound catches a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Platform/Async/Async.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::Task;
using Platform::TaskCompletionSource;

class AsyncSyncWait : public AsyncFixture {};

TEST_F(AsyncSyncWait, TimesOutLoudlyInsteadOfHanging) {
  for (bool onMain : {true, false}) {
    SCOPED_TRACE(onMain ? "main thread" : "plain thread");
    // No result is set on this source, so the timeout is the only way out of the wait.
    TaskCompletionSource<int> never;
    std::string message;
    std::chrono::steady_clock::duration waited{};
    auto wait = [&] {
      auto start = std::chrono::steady_clock::now();
      try {
        (void)Platform::SyncWait(never.GetTask(), std::chrono::milliseconds(50));
      } catch (const Platform::TimeoutException& e) {
        message = e.Message();
      }
      // Taken after the catch, so the timeout path is measured too. If nothing were thrown,
      // message would stay empty and the comparison below would fail.
      waited = std::chrono::steady_clock::now() - start;
    };
    if (onMain) {
      wait();
    } else {
      OnPlainThread(wait);
    }
    EXPECT_EQ(message, "The task did not complete within 50 ms.");
    EXPECT_GE(waited, 50ms);
    EXPECT_LT(waited, 2s);
  }
}

Task<std::thread::id> HopToPoolAndBack() {
  co_await Platform::Delay(std::chrono::milliseconds(1));
  co_return std::this_thread::get_id();
}

TEST_F(AsyncSyncWait, OnTheMainThreadDrainsTheQueueWhileWaiting) {
  // The coroutine resumes on the main queue, so it can only finish because SyncWait drains it.
  EXPECT_EQ(Platform::SyncWait(HopToPoolAndBack()), std::this_thread::get_id());
  EXPECT_TRUE(Platform::MainThreadQueue::Instance().Empty());
}

TEST_F(AsyncSyncWait, ReturnsTheValueOrRethrows) {
  TaskCompletionSource<std::string> source;
  std::thread completer([&] {
    std::this_thread::sleep_for(10ms);
    source.SetResult("late");
  });
  EXPECT_EQ(Platform::SyncWait(source.GetTask()), "late");
  completer.join();
  EXPECT_THROW(Platform::SyncWait(Task<>::FromException(std::make_exception_ptr(Platform::IOException("x")))),
               Platform::IOException);
}

TEST_F(AsyncSyncWait, PumpMainUntilDrainsUntilTheConditionHolds) {
  std::atomic<int> step{0};
  // The pool job only posts a second job to the main queue, so step becomes 1 only once
  // PumpMainUntil runs that job on this thread.
  Platform::ThreadPool::Instance().Post([&] { Platform::MainThreadQueue::Instance().Post([&] { step = 1; }); });
  EXPECT_TRUE(Platform::PumpMainUntil([&] { return step == 1; }, 2s));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Platform::PumpMainUntil([] { return false; }, 30ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

}  // namespace
