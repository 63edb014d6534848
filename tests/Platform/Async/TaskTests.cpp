/*
 * Pins down the rules of Task and TaskCompletionSource: when a coroutine body starts, which thread
 * resumes it, how results and exceptions are shared, and what happens to coroutines whose source
 * goes away. Most tests keep a source pending, start a coroutine that awaits its task, then
 * complete the source from a chosen thread and collect the outcome with SyncWait. The thread that
 * starts the await decides where it resumes: on the main queue for the main thread, on the pool
 * otherwise or when ReleaseContext is used. A typed suite repeats the value path for copyable,
 * move-only and non-default-constructible types.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::Task;
using Platform::TaskCompletionSource;

class AsyncTask : public AsyncFixture {};

// Where and how a continuation ran.
struct Resumption {
  // Atomic because a test may poll it while another thread resumes the coroutine. The plain fields
  // below are written before it and are read only after the coroutine is known to have finished.
  std::atomic<bool> ran{false};
  std::thread::id thread;
  bool onPool = false;
  int value = 0;
};

// The coroutine keeps the raw pointer across its suspension, so the Resumption must outlive the
// returned task's work.
Task<int> AwaitAndRecord(Task<int> task, Resumption* out) {
  int v = co_await task;
  out->thread = std::this_thread::get_id();
  out->onPool = Platform::ThreadPool::Instance().IsPoolThread();
  out->value = v;
  out->ran = true;
  co_return v;
}

Task<int> AwaitReleasedAndRecord(Task<int> task, Resumption* out) {
  int v = co_await Platform::ReleaseContext(task);
  out->thread = std::this_thread::get_id();
  out->onPool = Platform::ThreadPool::Instance().IsPoolThread();
  out->ran = true;
  co_return v;
}

TEST_F(AsyncTask, RunsEagerlyUpToTheFirstSuspension) {
  TaskCompletionSource<int> source;
  std::vector<std::string> steps;
  // The lambda captures nothing and takes what it needs as parameters. Parameters are copied into
  // the coroutine frame, while captures stay in the lambda object and could dangle after a
  // suspension.
  auto body = [](Task<int> awaited, std::vector<std::string>* log) -> Task<int> {
    log->push_back("before");
    int v = co_await awaited;
    log->push_back("after");
    co_return v + 1;
  };
  Task<int> t = body(source.GetTask(), &steps);
  // The call has already returned here with the source pending, so "before" was logged
  // synchronously and the rest is parked at the co_await.
  EXPECT_EQ(steps, std::vector<std::string>{"before"});
  EXPECT_FALSE(t.IsCompleted());
  source.SetResult(1);
  // The coroutine was started on the main thread, so SyncWait has to drain the queue to resume it.
  // It then adds 1 to the awaited 1 and gives 2.
  EXPECT_EQ(Platform::SyncWait(t), 2);
  EXPECT_EQ(steps, (std::vector<std::string>{"before", "after"}));
}

TEST_F(AsyncTask, CompletedFormsAndStateQueries) {
  auto ok = Task<int>::FromResult(5);
  EXPECT_TRUE(ok.Valid());
  EXPECT_TRUE(ok.IsCompleted());
  EXPECT_FALSE(ok.IsFaulted());
  EXPECT_EQ(ok.Exception(), nullptr);
  EXPECT_EQ(ok.Result(), 5);

  auto failed = Task<int>::FromException(std::make_exception_ptr(Platform::FormatException("bad")));
  EXPECT_TRUE(failed.IsFaulted());
  EXPECT_THROW((void)failed.Result(), Platform::FormatException);

  Task<> done = Task<>::CompletedTask();
  EXPECT_TRUE(done.IsCompleted());
  EXPECT_NO_THROW(done.Result());

  Task<int> invalid;
  EXPECT_FALSE(invalid.Valid());
  EXPECT_FALSE(invalid.IsCompleted());
  EXPECT_THROW((void)invalid.Result(), Platform::InvalidOperationException);
  EXPECT_THROW(Platform::SyncWait(invalid), Platform::InvalidOperationException);
  // The exception from awaiting an invalid task is raised inside the coroutine, stored in its own
  // task and rethrown by SyncWait.
  auto awaitInvalid = [](Task<int> t) -> Task<int> { co_return co_await t; };
  EXPECT_THROW(Platform::SyncWait(awaitInvalid(invalid)), Platform::InvalidOperationException);

  // Asking a pending task for its result must throw at once rather than block.
  TaskCompletionSource<int> pending;
  try {
    (void)pending.GetTask().Result();
    ADD_FAILURE() << "no throw";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "The task has not completed yet.");
  }
  pending.SetResult(0);
}

TEST_F(AsyncTask, ThreeAwaitersAllGetTheValue) {
  TaskCompletionSource<std::string> source;
  auto body = [](Task<std::string> t) -> Task<std::size_t> { co_return (co_await t).size(); };
  std::vector<Task<std::size_t>> awaiters;
  for (int i = 0; i < 3; ++i) awaiters.push_back(body(source.GetTask()));
  OnPlainThread([&] { source.SetResult("three"); });
  for (auto& a : awaiters) EXPECT_EQ(Platform::SyncWait(a), 5u);
}

TEST_F(AsyncTask, ThreeAwaitersAllGetTheSameException) {
  TaskCompletionSource<int> source;
  // Returns the address of the caught exception object, so the test can tell one shared exception
  // from equal copies. The address is only compared, not dereferenced.
  auto body = [](Task<int> t) -> Task<const void*> {
    try {
      (void)co_await t;
    } catch (const Platform::IOException& e) {
      co_return static_cast<const void*>(&e);
    }
    co_return nullptr;
  };
  std::vector<Task<const void*>> awaiters;
  for (int i = 0; i < 3; ++i) awaiters.push_back(body(source.GetTask()));
  OnPlainThread([&] { source.SetException(std::make_exception_ptr(Platform::IOException("disk"))); });
  const void* first = Platform::SyncWait(awaiters[0]);
  // Without this check, three coroutines that all missed the exception would return nullptr and
  // still compare equal.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Platform::SyncWait(awaiters[1]), first);
  EXPECT_EQ(Platform::SyncWait(awaiters[2]), first);
}

TEST_F(AsyncTask, OffTheMainThreadAContinuationRunsOnThePool) {
  TaskCompletionSource<int> source;
  Resumption r;
  Task<int> awaiter;
  // The await starts on one plain thread and the source is completed on another, so neither has
  // the main queue as its context and the continuation must land on a pool thread.
  OnPlainThread([&] { awaiter = AwaitAndRecord(source.GetTask(), &r); });
  OnPlainThread([&] { source.SetResult(3); });
  EXPECT_EQ(Platform::SyncWait(awaiter), 3);
  EXPECT_TRUE(r.onPool);
}

TEST_F(AsyncTask, OnTheMainThreadAContinuationWaitsForTheQueueToDrain) {
  auto& queue = Platform::MainThreadQueue::Instance();
  ASSERT_TRUE(queue.Empty());
  TaskCompletionSource<int> source;
  Resumption r;
  Task<int> awaiter = AwaitAndRecord(source.GetTask(), &r);
  OnPlainThread([&] { source.SetResult(9); });
  // Gives a continuation that wrongly ran on another thread time to show itself before ran is
  // checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(r.ran);
  EXPECT_FALSE(queue.Empty());
  // The count of 1 shows that the single continuation was the only job queued. After the drain the
  // coroutine has finished, so Result can be read below without a wait.
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.thread, std::this_thread::get_id());
  EXPECT_EQ(awaiter.Result(), 9);
}

TEST_F(AsyncTask, ReleaseContextResumesOnThePool) {
  TaskCompletionSource<int> source;
  Resumption pending, completed;
  Task<int> a = AwaitReleasedAndRecord(source.GetTask(), &pending);
  // The awaited task is already complete, yet ReleaseContext must still move the coroutine to the
  // pool. A plain await of a completed task stays on the current thread.
  Task<int> b = AwaitReleasedAndRecord(Task<int>::FromResult(1), &completed);
  OnPlainThread([&] { source.SetResult(2); });
  EXPECT_EQ(Platform::SyncWait(a), 2);
  EXPECT_EQ(Platform::SyncWait(b), 1);
  EXPECT_TRUE(pending.onPool);
  EXPECT_TRUE(completed.onPool);
  // Both awaits began on the main thread, so an empty queue confirms that neither resumption was
  // left there.
  EXPECT_TRUE(Platform::MainThreadQueue::Instance().Empty());
}

TEST_F(AsyncTask, AwaitingACompletedTaskContinuesAtOnce) {
  Resumption r;
  Task<int> t = AwaitAndRecord(Task<int>::FromResult(4), &r);
  // There is no drain or wait before this check, so the await must have gone straight through
  // without suspending.
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(r.thread, std::this_thread::get_id());
}

// The completer holds a non-recursive mutex across SetResult; the continuation takes the same mutex.
Task<int> TakeLockAfter(Task<int> t, std::mutex* m, std::thread::id completer, bool* ranInline) {
  int v = co_await t;
  *ranInline = std::this_thread::get_id() == completer;
  // Were this code run inside SetResult, the completing thread would try to lock a mutex it
  // already holds.
  std::lock_guard lock(*m);
  co_return v;
}

TEST_F(AsyncTask, NoContinuationRunsInsideTheCompletingCall) {
  for (bool onMain : {false, true}) {
    SCOPED_TRACE(onMain ? "awaited on the main thread" : "awaited off the main thread");
    std::mutex m;
    TaskCompletionSource<int> source;
    Task<int> awaiter;
    std::thread::id completer;
    // Starts as true so that a continuation that never writes it fails the check at the end.
    bool ranInline = true;
    OnPlainThread([&] {
      completer = std::this_thread::get_id();
      if (!onMain) awaiter = TakeLockAfter(source.GetTask(), &m, completer, &ranInline);
    });
    if (onMain) {
      completer = std::this_thread::get_id();
      awaiter = TakeLockAfter(source.GetTask(), &m, completer, &ranInline);
    }
    {
      std::lock_guard lock(m);
      source.SetResult(1);
      if (onMain) {
        // The continuation is queued for this very thread, which is still inside the block and
        // drains nothing, so the task cannot have finished.
        EXPECT_FALSE(awaiter.IsCompleted());
      }
    }
    EXPECT_EQ(Platform::SyncWait(awaiter, 2s), 1);
    // Skipped for the main thread: there the continuation is drained by the same thread that
    // called SetResult, so the ids match even when it ran later.
    if (!onMain) {
      EXPECT_FALSE(ranInline);
    }
  }
}

TEST_F(AsyncTask, CompletionSourceCompletesOnce) {
  TaskCompletionSource<int> source;
  // The first completion wins. The refused attempts with 2, 3 and the exceptions must leave the
  // stored value at 1, which is read back below.
  EXPECT_TRUE(source.TrySetResult(1));
  EXPECT_FALSE(source.TrySetResult(2));
  EXPECT_FALSE(source.TrySetException(std::make_exception_ptr(std::runtime_error("x"))));
  try {
    source.SetResult(3);
    ADD_FAILURE() << "no throw";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "An attempt was made to transition a task to a final state when it had already completed.");
  }
  EXPECT_THROW(source.SetException(std::make_exception_ptr(std::runtime_error("x"))),
               Platform::InvalidOperationException);
  EXPECT_EQ(source.GetTask().Result(), 1);

  TaskCompletionSource<> voidSource;
  voidSource.SetResult();
  EXPECT_THROW(voidSource.SetResult(), Platform::InvalidOperationException);
  // A fresh source is used so that the null argument, not an earlier completion, is what gets
  // rejected.
  EXPECT_THROW(TaskCompletionSource<>().SetException(nullptr), Platform::ArgumentNullException);
}

// Placed as a local in a coroutine, it lives in the coroutine frame, so its destructor shows when
// that frame is unwound or destroyed.
struct DestroyFlag {
  std::atomic<bool>* destroyed;
  ~DestroyFlag() { *destroyed = true; }
};

Task<int> HoldFlagWhileAwaiting(Task<int> t, std::atomic<bool>* destroyed) {
  DestroyFlag flag{destroyed};
  co_return co_await t;
}

TEST_F(AsyncTask, DroppingAnUncompletedSourceDestroysItsWaitingCoroutines) {
  std::atomic<bool> destroyed{false};
  Task<int> outer;
  {
    TaskCompletionSource<int> source;
    outer = HoldFlagWhileAwaiting(source.GetTask(), &destroyed);
    EXPECT_FALSE(destroyed);
  }
  // Destroying the source must free the suspended frame even though the frame holds its own copy
  // of the awaited task. The outer handle stays valid to query but reports no completion.
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(outer.IsCompleted());
}

// Awaits through a pointer so that the caller can overwrite the awaited variable while the
// coroutine is suspended.
Task<int> AwaitMember(Task<int>* member) { co_return co_await *member; }

TEST_F(AsyncTask, ReassigningTheAwaitedVariableDoesNotDisturbTheAwaiter) {
  TaskCompletionSource<int> source;
  Task<int> member = source.GetTask();
  Task<int> awaiter = AwaitMember(&member);
  // Drops the handle the coroutine awaited through. The resumption must still read 6, so the await
  // cannot depend on that variable.
  member = Task<int>();
  source.SetResult(6);
  EXPECT_EQ(Platform::SyncWait(awaiter), 6);
}

// Each value type a task must carry, with a sample and an equality check.
struct NoDefault {
  explicit NoDefault(int v) : value(v) {}
  int value;
  bool operator==(const NoDefault&) const = default;
};

// Left undefined on purpose of the tests below: a type added to ValueTypes without its own
// specialization does not compile.
template <typename T>
struct Sample;
template <>
struct Sample<int> {
  static int Make() { return 7; }
  static bool Same(int a, int b) { return a == b; }
};
template <>
struct Sample<std::string> {
  static std::string Make() { return std::string(100, 'x'); }
  static bool Same(const std::string& a, const std::string& b) { return a == b; }
};
template <>
struct Sample<std::vector<int>> {
  static std::vector<int> Make() { return {1, 2, 3}; }
  static bool Same(const std::vector<int>& a, const std::vector<int>& b) { return a == b; }
};
template <>
struct Sample<std::shared_ptr<int>> {
  static std::shared_ptr<int> Make() { return std::make_shared<int>(5); }
  // Each Make call allocates a new object, so the pointed-to values are compared. A null on either
  // side counts as different.
  static bool Same(const std::shared_ptr<int>& a, const std::shared_ptr<int>& b) { return a && b && *a == *b; }
};
template <>
struct Sample<NoDefault> {
  static NoDefault Make() { return NoDefault(3); }
  static bool Same(const NoDefault& a, const NoDefault& b) { return a == b; }
};
template <>
struct Sample<std::unique_ptr<int>> {
  static std::unique_ptr<int> Make() { return std::make_unique<int>(8); }
  static bool Same(const std::unique_ptr<int>& a, const std::unique_ptr<int>& b) { return a && b && *a == *b; }
};

template <typename T>
class AsyncTaskValues : public AsyncFixture {};
using ValueTypes =
    ::testing::Types<int, std::string, std::vector<int>, std::shared_ptr<int>, NoDefault, std::unique_ptr<int>>;
TYPED_TEST_SUITE(AsyncTaskValues, ValueTypes);

template <typename T>
Task<T> Produce(Task<> gate) {
  co_await gate;
  // Returning a local by name moves it, which lets the same template serve std::unique_ptr.
  T value = Sample<T>::Make();
  co_return value;
}

template <typename T>
Task<T> Forward(Task<T> inner) {
  // Awaiting an rvalue task takes the value out of it instead of giving a reference, as a
  // move-only T requires.
  co_return co_await std::move(inner);
}

TYPED_TEST(AsyncTaskValues, CarriesTheValueThroughAwaitsAndCompletion) {
  using T = TypeParam;
  TaskCompletionSource<> gate;
  Task<T> forwarded = Forward(Produce<T>(gate.GetTask()));
  OnPlainThread([&] { gate.SetResult(); });
  // Both coroutines were started on the main thread, so this wait drains the queue for each
  // resumption. Passing the task as an rvalue lets a move-only value be moved into got.
  T got = Platform::SyncWait(std::move(forwarded));
  EXPECT_TRUE(Sample<T>::Same(got, Sample<T>::Make()));

  TaskCompletionSource<T> source;
  source.SetResult(Sample<T>::Make());
  EXPECT_TRUE(Sample<T>::Same(source.GetTask().Result(), Sample<T>::Make()));
  EXPECT_TRUE(Sample<T>::Same(Task<T>::FromResult(Sample<T>::Make()).Result(), Sample<T>::Make()));
}

TEST_F(AsyncTask, AMoveOnlyValueIsTakenOnceAndReadByReferenceOtherwise) {
  Task<std::unique_ptr<int>> t = Task<std::unique_ptr<int>>::FromResult(std::make_unique<int>(1));
  auto readTwice = [](Task<std::unique_ptr<int>> task) -> Task<int> {
    // Awaiting an lvalue task gives a reference to the stored value and leaves it in place, so a
    // second await works and the sum is 1 + 1 = 2.
    const std::unique_ptr<int>& a = co_await task;
    const std::unique_ptr<int>& b = co_await task;
    co_return *a + *b;
  };
  EXPECT_EQ(Platform::SyncWait(readTwice(t)), 2);
  // Copies the handle, not the value. Once take(t) has moved the pointer out, the copy finds the
  // shared result gone and throws.
  Task<std::unique_ptr<int>> copy = t;
  auto take = [](Task<std::unique_ptr<int>> task) -> Task<std::unique_ptr<int>> { co_return co_await std::move(task); };
  EXPECT_EQ(*Platform::SyncWait(take(t)), 1);
  try {
    (void)Platform::SyncWait(take(copy));
    ADD_FAILURE() << "no throw";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "The task's result has already been taken.");
  }
}

}  // namespace
