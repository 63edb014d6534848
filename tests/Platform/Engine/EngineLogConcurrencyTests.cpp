/*
 * Checks how log messages cross threads. Messages logged on a worker are held until the main
 * thread steps a frame through the driver, while the main thread's own messages reach subscribers
 * inside the log call. One test counts and orders what a handler receives, the other puts a
 * throwing handler ahead of a recording one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Engine/Log.h"
#include "Platform/Testing/EngineTest.h"

namespace EngineTests {
namespace {

using Platform::Log;
using Platform::LogKind;

class EngineLogConcurrency : public Platform::Testing::EngineTest {};

TEST_F(EngineLogConcurrency, WorkerMessagesReachTheEventOnTheMainThreadNextFrame) {
  const auto mainThread = std::this_thread::get_id();
  // The handler writes this and the flag without a lock, which relies on delivery staying on the
  // main thread.
  std::vector<std::string> delivered;
  bool allOnMain = true;
  auto token = Log::MessageReceived().Subscribe([&](const std::string& text, const std::string&, LogKind kind) {
    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
    delivered.push_back(std::string(Platform::ToString(kind)) + " " + text);
  });

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([w] {
      for (int i = 0; i < 25; ++i) Log::Warning("w" + std::to_string(w) + "-" + std::to_string(i));
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_TRUE(delivered.empty());  // nothing is raised on a worker thread

  Log::Error("main");
  ASSERT_EQ(delivered.size(), 1u);  // the main thread's own message goes out at once
  driver.Step();
  // The main thread's error plus 4 workers times 25 warnings makes 101.
  EXPECT_EQ(delivered.size(), 101u);
  EXPECT_TRUE(allOnMain);
  // Each worker's messages keep their order.
  for (int w = 0; w < 4; ++w) {
    int next = 0;
    for (const auto& text : delivered) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // The third match for worker 2 must read "Warning w2-2".
      if (text.rfind("Warning w" + std::to_string(w) + "-", 0) == 0) {
        EXPECT_EQ(text, "Warning w" + std::to_string(w) + "-" + std::to_string(next));
        ++next;
      }
    }
    EXPECT_EQ(next, 25);
  }
}

TEST_F(EngineLogConcurrency, AThrowingHandlerDoesNotStopDelivery) {
  auto bad = Log::MessageReceived().Subscribe(
      [](const std::string&, const std::string&, LogKind) { throw std::runtime_error("handler failed"); });
  Platform::Testing::Driver last;  // subscribed after the failing handler
  std::thread([] {
    Log::Info("one");
    Log::Info("two");
  }).join();
  driver.Step();
  EXPECT_TRUE(last.Logged(LogKind::Info, "one"));
  EXPECT_TRUE(last.Logged(LogKind::Info, "two"));
}

}  // namespace
}  // namespace EngineTests
