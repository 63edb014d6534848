// EngineTest: a GoogleTest fixture with a fresh engine world, a Driver and an EventRecorder.
//
//   class EngineFrame : public Platform::Testing::EngineTest {};
//   TEST_F(EngineFrame, StartsBeforeFirstUpdate) {
//     auto go = GameObject::Create("A");
//     ...
//     driver.Step();
//     EXPECT_THAT(events.Events(), ...);
//   }
//
// Set-up resets the engine (objects, registries, clocks, input) and silences the log's stderr
// echo; tear-down lets pool work finish, drains the main-thread queue and resets again, so
// nothing of one test reaches the next.
// Thread rule: the test body is the engine's main thread.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Testing/Driver.h"
#include "Platform/Testing/EventRecorder.h"

namespace Platform::Testing {

namespace internal {
// Resets the engine on construction, and again on Finish (or destruction). Call Finish while
// the objects that engine callbacks may reach (recorders, drivers) still exist.
struct FreshEngine {
  FreshEngine();
  ~FreshEngine();
  void Finish();
  FreshEngine(const FreshEngine&) = delete;
  FreshEngine& operator=(const FreshEngine&) = delete;

 private:
  bool finished_ = false;
};
}  // namespace internal

class EngineTest : public ::testing::Test {
 protected:
  ~EngineTest() override { fresh_.Finish(); }

  internal::FreshEngine fresh_;
  Driver driver;
  EventRecorder events;
};

}  // namespace Platform::Testing
