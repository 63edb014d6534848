/*
 * Checks the border between the engine's main thread and other threads. Pool work awaited by a
 * routine or a task must deliver its result on the main thread, the driver's waits must end either
 * in completion or in an exception, and engine calls from a foreign thread must be refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Platform/Async/Async.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Testing/EngineTest.h"

namespace EngineTests {
namespace {

using Platform::Component;
using Platform::GameObject;
using Platform::Task;

class EngineDriverConcurrency : public Platform::Testing::EngineTest {};

// A component that awaits pool work twice: once from a routine, once as a task coroutine whose
// continuation comes back through the main-thread queue.
class Worker final : public Component {
 public:
  std::string viaRoutine, viaTask;
  std::thread::id taskResumedOn;

  Platform::Routine Fetch() {
    viaRoutine = co_await Platform::Run([] {
      // The delay makes it likely that the job is still running when it is awaited, so the routine
      // really suspends.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return std::string("routine result");
    });
  }
  Task<> FetchAsync() {
    auto text = co_await Platform::Run([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return std::string("task result");
    });
    // Recorded after the await, so it names the thread that resumed the coroutine, not the pool
    // thread that ran the job.
    taskResumedOn = std::this_thread::get_id();
    viaTask = text;
  }
};

TEST_F(EngineDriverConcurrency, RunUntilIdleWaitsForPoolWorkAndItsContinuations) {
  auto worker = GameObject::Create("Worker")->AddComponent<Worker>();
  worker->StartRoutine(worker->Fetch());
  auto pending = worker->FetchAsync();
  // Has to outlast both jobs and also the continuations they queue, since the fields below are
  // written only after the awaits.
  driver.RunUntilIdle();
  EXPECT_EQ(worker->viaRoutine, "routine result");
  EXPECT_EQ(worker->viaTask, "task result");
  EXPECT_EQ(worker->taskResumedOn, std::this_thread::get_id());
  EXPECT_TRUE(pending.IsCompleted());
}

TEST_F(EngineDriverConcurrency, RunUntilGivesUpInsteadOfHanging) {
  EXPECT_THROW(driver.RunUntil([] { return false; }, 50), Platform::TimeoutException);
}

TEST_F(EngineDriverConcurrency, EngineOperationsRefuseOtherThreads) {
  auto go = GameObject::Create("A");
  std::string message;
  // The exception is caught inside the thread because one that left the thread function would end
  // the process. The text is read only after the join.
  std::thread([&] {
    try {
      (void)GameObject::Create("B");
    } catch (const Platform::InvalidOperationException& e) {
      message = e.Message();
    }
  }).join();
  EXPECT_EQ(message, "GameObject::Create can only be called from the main thread.");
}

}  // namespace
}  // namespace EngineTests
