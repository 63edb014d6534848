/*
 * Checks that a failure nobody looks at is still reported, and reported once. FailureRecorder
 * collects each report as a kind and a text, while the helper coroutines fail at once or after a
 * gate opens. Awaiting a task, or reading its result or exception, counts as observing it and
 * suppresses the report. Jobs posted to the main queue or the pool have no task to hold their
 * exception, so theirs are reported directly.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Async/Async.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Async/UnhandledFailures.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::Task;
using Platform::TaskCompletionSource;

class AsyncUnhandled : public AsyncFixture {};

Task<int> FailAfter(Task<> gate, std::string text) {
  co_await gate;
  throw Platform::KeyNotFoundException(text);
}

Task<int> FailNow() {
  throw Platform::ArgumentException("bad argument", "x");
  // Never reached, but it makes the function a coroutine. Without it the exception would leave the
  // call itself instead of being stored in the returned task.
  co_return 0;
}

TEST_F(AsyncUnhandled, AForgottenTaskThatFailsLaterReportsOnceWithKindAndText) {
  FailureRecorder failures;
  TaskCompletionSource<> gate;
  Platform::Forget(FailAfter(gate.GetTask(), "no such row"));
  EXPECT_EQ(failures.Count(), 0u);
  OnPlainThread([&] { gate.SetResult(); });
  EXPECT_EQ(failures.WaitFor(1), std::vector<std::string>{"KeyNotFoundException: no such row"});
}

TEST_F(AsyncUnhandled, AFailedTaskReportsOnceWhenItsLastHandleGoes) {
  FailureRecorder failures;
  {
    Task<int> a = FailNow();
    Task<int> b = a;
    Task<int> c = b;
    // All three handles share one failed task. Dropping two must report nothing, because c could
    // still observe the failure until the scope ends.
    a = Task<int>();
    b = Task<int>();
    EXPECT_EQ(failures.Count(), 0u);
  }
  EXPECT_EQ(failures.WaitFor(1), std::vector<std::string>{"ArgumentException: bad argument"});
}

TEST_F(AsyncUnhandled, AnObservedFailureIsNotReported) {
  FailureRecorder failures;
  {
    Task<int> awaited = FailNow();
    auto awaitIt = [](Task<int> t) -> Task<bool> {
      try {
        (void)co_await t;
      } catch (const Platform::ArgumentException&) {
        co_return true;
      }
      co_return false;
    };
    EXPECT_TRUE(Platform::SyncWait(awaitIt(awaited)));
    EXPECT_THROW((void)FailNow().Result(), Platform::ArgumentException);
    // Reading the exception is enough to observe it, even though nothing is rethrown.
    EXPECT_NE(FailNow().Exception(), nullptr);
    EXPECT_THROW(Platform::SyncWait(FailNow()), Platform::ArgumentException);
    Task<int> completedLater;
    TaskCompletionSource<> gate;
    completedLater = FailAfter(gate.GetTask(), "later");
    gate.SetResult();
    EXPECT_THROW(Platform::SyncWait(completedLater), Platform::KeyNotFoundException);
  }
  EXPECT_TRUE(failures.WaitFor(0).empty());
}

TEST_F(AsyncUnhandled, FailuresOfPostedWorkAreReportedAndTheQueueGoesOn) {
  FailureRecorder failures;
  int ran = 0;
  auto& queue = Platform::MainThreadQueue::Instance();
  queue.Post([] { throw std::runtime_error("first job"); });
  queue.Post([&] { ++ran; });
  // The job that throws is counted too, and it must not stop the second job from running.
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(ran, 1);
  // Posted only after the drain, so the main queue's failure is recorded first and the expected
  // order is fixed.
  Platform::ThreadPool::Instance().Post([] { throw Platform::IOException("pool job"); });
  EXPECT_EQ(failures.WaitFor(2), (std::vector<std::string>{"std::exception: first job", "IOException: pool job"}));
}

// No FailureRecorder is created here, so the report has to take the fallback route.
TEST_F(AsyncUnhandled, WithoutASubscriberTheFailureGoesToStderr) {
  ::testing::internal::CaptureStderr();
  { Task<int> dropped = FailNow(); }
  std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("ArgumentException: bad argument"), std::string::npos) << text;
}

}  // namespace
