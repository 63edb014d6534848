// Helpers shared by the async runtime's tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Async/MainThread.h"
#include "Platform/Async/MainThreadQueue.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/ThreadPool.h"
#include "Platform/Async/UnhandledFailures.h"
#include "Platform/Core/Exceptions.h"

namespace AsyncTest {

using namespace std::chrono_literals;

// Runs `body` on a fresh thread that has no captured context, and waits for it.
inline void OnPlainThread(const std::function<void()>& body) {
  std::thread thread(body);
  thread.join();
}

// The test thread is the main thread; stray work is let finish before the next test.
class AsyncFixture : public ::testing::Test {
 protected:
  void SetUp() override { Platform::MainThread::Record(); }
  void TearDown() override {
    Platform::PumpMainUntil(
        [] { return Platform::ThreadPool::Instance().IsIdle() && Platform::MainThreadQueue::Instance().Empty(); }, 5s);
  }
};

// Records what reaches the unhandled-failure sink while it lives.
class FailureRecorder final {
 public:
  FailureRecorder()
      : token_(Platform::UnhandledFailures::Subscribe([this](std::exception_ptr e) {
          std::lock_guard lock(mutex_);
          texts_.push_back(Platform::DescribeException(e));
        })) {}

  std::vector<std::string> Texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  std::size_t Count() const { return Texts().size(); }
  // Pumps the main queue until `count` failures arrived (or 5 s passed), then a little longer to catch extras.
  std::vector<std::string> WaitFor(std::size_t count) const {
    Platform::PumpMainUntil([&] { return Count() >= count; }, 5s);
    Platform::PumpMainUntil([] { return false; }, 20ms);
    return Texts();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
  Platform::Subscription token_;
};

}  // namespace AsyncTest
