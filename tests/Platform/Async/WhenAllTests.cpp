/*
 * Checks the functions that combine or start tasks: WhenAll, WhenAny, Run and Delay. The combining
 * tests complete their sources in an order different from the list order, to separate what depends
 * on position from what depends on time. WhenAll waits for every task and reports by list
 * position, while WhenAny gives the index of whichever finished first. The Run and Delay tests
 * check that work reaches the pool, that outcomes come back through the task and that delays are
 * not cut short.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::Task;
using Platform::TaskCompletionSource;

class AsyncWhenAll : public AsyncFixture {};
class AsyncWhenAny : public AsyncFixture {};
class AsyncRun : public AsyncFixture {};
class AsyncDelay : public AsyncFixture {};

std::exception_ptr Failure(const std::string& text) { return std::make_exception_ptr(Platform::IOException(text)); }

TEST_F(AsyncWhenAll, GivesTheValuesInListOrder) {
  std::vector<TaskCompletionSource<std::string>> sources(3);
  std::vector<Task<std::string>> tasks;
  for (auto& s : sources) tasks.push_back(s.GetTask());
  Task<std::vector<std::string>> all = Platform::WhenAll(tasks);
  OnPlainThread([&] {
    sources[2].SetResult("c");
    sources[0].SetResult("a");
  });
  // Entries 2 and 0 are set but entry 1 is not, so the combined task must still be pending. The
  // values then come back as a, b, c although they were set as c, a, b.
  EXPECT_FALSE(all.IsCompleted());
  sources[1].SetResult("b");
  EXPECT_EQ(Platform::SyncWait(all), (std::vector<std::string>{"a", "b", "c"}));
  // An empty list has nothing to wait for and gives an empty vector.
  EXPECT_TRUE(Platform::SyncWait(Platform::WhenAll(std::vector<Task<int>>{})).empty());
}

TEST_F(AsyncWhenAll, WaitsForEveryTaskEvenWhenTheFirstFails) {
  FailureRecorder failures;
  for (bool isVoid : {false, true}) {
    SCOPED_TRACE(isVoid ? "void" : "values");
    TaskCompletionSource<int> a, b, c;
    // Both variants are wrapped into this one type so that the same checks serve the void and the
    // value overload.
    Task<> all;
    if (isVoid) {
      auto asVoid = [](Task<int> t) -> Task<> { (void)co_await t; };
      all = Platform::WhenAll(std::vector<Task<>>{asVoid(a.GetTask()), asVoid(b.GetTask()), asVoid(c.GetTask())});
    } else {
      auto asVoid = [](Task<std::vector<int>> t) -> Task<> { (void)co_await t; };
      all = asVoid(Platform::WhenAll(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()}));
    }
    // The later failure comes first in time, the earlier one in the list wins.
    c.SetException(Failure("third"));
    a.SetException(Failure("first"));
    // Pumping runs any continuations the two failures queued, so a combined task that gave up
    // early would be seen as complete here. It must wait for b.
    EXPECT_FALSE(Platform::PumpMainUntil([&] { return all.IsCompleted(); }, 30ms));
    b.SetResult(2);
    try {
      Platform::SyncWait(all);
      ADD_FAILURE() << "no throw";
    } catch (const Platform::IOException& e) {
      EXPECT_EQ(e.Message(), "first");
    }
  }
  // The children's failures count as observed through the combined task.
  EXPECT_TRUE(failures.WaitFor(0).empty());
}

TEST_F(AsyncWhenAll, TakesMoveOnlyValues) {
  std::vector<Task<std::unique_ptr<int>>> tasks;
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the job may run on a pool thread after the loop has
    // moved on.
    tasks.push_back(Platform::Run([i] { return std::make_unique<int>(i); }));
  }
  // The list is moved in so that each std::unique_ptr can be taken out of its task rather than
  // copied.
  auto values = Platform::SyncWait(Platform::WhenAll(std::move(tasks)));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(*values[2], 2);
}

TEST_F(AsyncWhenAll, RejectsAnInvalidTask) {
  // The exception comes from the call itself, with no wait on a returned task.
  EXPECT_THROW((void)Platform::WhenAll(std::vector<Task<int>>{Task<int>()}), Platform::ArgumentException);
  EXPECT_THROW((void)Platform::WhenAll(std::vector<Task<>>{Task<>()}), Platform::ArgumentException);
}

TEST_F(AsyncWhenAny, GivesTheIndexOfTheFirstToFinish) {
  TaskCompletionSource<int> a, b, c;
  Task<std::size_t> any = Platform::WhenAny(std::vector<Task<int>>{a.GetTask(), b.GetTask(), c.GetTask()});
  EXPECT_FALSE(any.IsCompleted());
  OnPlainThread([&] { c.SetException(Failure("c")); });
  b.SetResult(1);
  // A failure counts as finishing: c failed before b was set, so the index is 2, and the wait
  // returns it instead of rethrowing c's exception.
  EXPECT_EQ(Platform::SyncWait(any), 2u);
  a.SetResult(0);
  (void)c.GetTask().Exception();

  // Entry 0 stays pending while entries 1 and 2 are already complete, so the lower of the two
  // finished positions, 1, is expected.
  auto done = Task<int>::FromResult(1);
  EXPECT_EQ(
      Platform::SyncWait(Platform::WhenAny(std::vector<Task<int>>{TaskCompletionSource<int>().GetTask(), done, done})),
      1u);
  try {
    (void)Platform::WhenAny(std::vector<Task<int>>{});
    ADD_FAILURE() << "no throw";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "The tasks argument contains no tasks.");
  }
}

TEST_F(AsyncRun, RunsOnThePoolAndCarriesTheOutcome) {
  EXPECT_TRUE(Platform::SyncWait(Platform::Run([] { return Platform::ThreadPool::Instance().IsPoolThread(); })));
  std::atomic<bool> ran{false};
  Platform::SyncWait(Platform::Run([&ran] { ran = true; }));
  EXPECT_TRUE(ran);
  // A function returning a task: the result of that task, and the function kept alive until it finishes.
  auto text = std::make_shared<std::string>("kept");
  // The body reads text from the lambda object after it has suspended, so Run must keep that
  // object alive until the inner task finishes, not just until the first call returns.
  Task<std::size_t> size = Platform::Run([text]() -> Task<std::size_t> {
    co_await Platform::Delay(std::chrono::milliseconds(5));
    co_return text->size();
  });
  // Drops the test's own reference, leaving the captured copy as the owner of the string. Its
  // size, 4, is read only after the delay.
  text.reset();
  EXPECT_EQ(Platform::SyncWait(size), 4u);
  EXPECT_THROW(Platform::SyncWait(Platform::Run([]() -> int { throw Platform::FormatException("bad"); })),
               Platform::FormatException);
}

TEST_F(AsyncDelay, CompletesAfterTheDelayOnThePool) {
  auto start = std::chrono::steady_clock::now();
  auto afterDelay = []() -> Task<bool> {
    // The coroutine starts on the main thread, where a plain await would resume through the main
    // queue and the pool check would give false.
    co_await Platform::ReleaseContext(Platform::Delay(std::chrono::milliseconds(30)));
    co_return Platform::ThreadPool::Instance().IsPoolThread();
  };
  EXPECT_TRUE(Platform::SyncWait(afterDelay()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
  start = std::chrono::steady_clock::now();
  // Uses the TimeSpan overload with a fractional value; the check below asks only for the whole 20
  // ms.
  Platform::SyncWait(Platform::Delay(Platform::TimeSpan::FromMilliseconds(20.5)));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  // Zero is the smallest delay accepted, while -1 is refused by the call itself before any task is
  // awaited.
  Platform::SyncWait(Platform::Delay(std::chrono::milliseconds(0)));
  EXPECT_THROW((void)Platform::Delay(std::chrono::milliseconds(-1)), Platform::ArgumentOutOfRangeException);
}

}  // namespace
