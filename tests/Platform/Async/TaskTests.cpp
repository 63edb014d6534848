#include "Platform/Async/Task.h"

#include <gtest/gtest.h>

#include "Platform/Async/SyncWait.h"

namespace {

Platform::Task<int> Answer() { co_return 42; }

TEST(AsyncTask, CompletesSynchronously) {
  auto t = Answer();
  EXPECT_TRUE(t.IsCompleted());
  EXPECT_EQ(t.Result(), 42);
}

}  // namespace
