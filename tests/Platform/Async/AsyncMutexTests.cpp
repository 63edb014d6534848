/*
 * Exercises an awaitable mutex that serves waiters in the order they asked, lets one in at a time,
 * and is released by a move-only guard. LockAsync gives a task that completes with the guard once
 * the lock is held. The tests hold the lock while others ask for it, then check order, exclusion
 * and handover.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::AsyncMutex;
using Platform::Task;

class AsyncMutexTest : public AsyncFixture {};

struct Log {
  std::mutex mutex;
  std::vector<int> order;
  void Add(int n) {
    std::lock_guard lock(mutex);
    order.push_back(n);
  }
};

// The guard lives in the coroutine's frame, so the lock stays held across the delay and is
// released when the coroutine ends.
Task<> LockAndRecord(AsyncMutex* mutex, Log* log, int id) {
  auto lock = co_await mutex->LockAsync();
  log->Add(id);
  co_await Platform::Delay(std::chrono::milliseconds(1));
}

TEST_F(AsyncMutexTest, HandsOverInFifoOrder) {
  AsyncMutex mutex;
  Log log;
  std::vector<Task<>> waiters;
  {
    // Holding the lock while eight waiters line up fixes the order of asking as 0 to 7. The end of
    // this block lets the first one in.
    auto held = Platform::SyncWait(mutex.LockAsync());
    EXPECT_TRUE(mutex.IsLocked());
    for (int i = 0; i < 8; ++i) waiters.push_back(LockAndRecord(&mutex, &log, i));
    EXPECT_TRUE(log.order.empty());
  }
  Platform::SyncWait(Platform::WhenAll(waiters));
  EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(mutex.IsLocked());
}

Task<> IncrementUnderLock(AsyncMutex* mutex, int* counter, std::atomic<int>* inside, std::atomic<bool>* overlap) {
  for (int i = 0; i < 50; ++i) {
    auto lock = co_await Platform::ReleaseContext(mutex->LockAsync());
    // fetch_add returns the earlier count, so anything but 0 means that another worker is inside.
    if (inside->fetch_add(1) != 0) *overlap = true;
    // Reading and writing back are separate steps, with a suspension between them in each tenth
    // round, so a second holder would lose an increment. With exclusion, 6 workers times 50 rounds
    // give 300.
    int seen = *counter;
    if (i % 10 == 0) co_await Platform::Delay(std::chrono::milliseconds(0));
    *counter = seen + 1;
    inside->fetch_sub(1);
  }
}

TEST_F(AsyncMutexTest, ExcludesUnderContention) {
  AsyncMutex mutex;
  int counter = 0;
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::vector<Task<>> workers;
  for (int w = 0; w < 6; ++w) {
    workers.push_back(Platform::Run([&] { return IncrementUnderLock(&mutex, &counter, &inside, &overlap); }));
  }
  Platform::SyncWait(Platform::WhenAll(workers), std::chrono::seconds(30));
  EXPECT_EQ(counter, 300);
  EXPECT_FALSE(overlap);
}

TEST_F(AsyncMutexTest, LockIsAMoveOnlyGuard) {
  AsyncMutex mutex;
  AsyncMutex::Lock a = Platform::SyncWait(mutex.LockAsync());
  EXPECT_TRUE(a.OwnsLock());
  AsyncMutex::Lock b = std::move(a);
  EXPECT_FALSE(a.OwnsLock());
  EXPECT_TRUE(mutex.IsLocked());
  Task<AsyncMutex::Lock> next = mutex.LockAsync();
  EXPECT_FALSE(next.IsCompleted());
  b.Unlock();
  // The second Unlock must do nothing: the lock already belongs to `next`, and releasing again
  // would take it away.
  b.Unlock();
  EXPECT_TRUE(next.IsCompleted());
  // Still locked, because the guard waits inside the completed task until `c` takes it and goes
  // out of scope.
  EXPECT_TRUE(mutex.IsLocked());
  { AsyncMutex::Lock c = Platform::SyncWait(std::move(next)); }
  EXPECT_FALSE(mutex.IsLocked());
}

}  // namespace
