/*
 * Runs helpers that project, filter, sort, count and sum over a task of a vector, a plain vector,
 * and the results gathered by WhenAll. Each helper gives a task, which SyncWait turns into a value
 * to compare. The functions passed in may return a value or a task, and a failed source surfaces
 * as its own exception.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Async/AsyncSequence.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "tests/Platform/Async/AsyncTestSupport.h"

namespace {

using namespace AsyncTest;
using Platform::SyncWait;
using Platform::Task;

class AsyncSequence : public AsyncFixture {};

struct Item {
  std::string name;
  int size;
};

// The delay makes the helpers start on a source that has yet to deliver. Items b and c share size
// 2, so the sorts can show what happens to ties.
Task<std::vector<Item>> Items() {
  co_await Platform::Delay(std::chrono::milliseconds(1));
  co_return std::vector<Item>{{"b", 2}, {"a", 3}, {"c", 2}, {"d", 1}};
}

std::vector<std::string> Names(const std::vector<Item>& items) {
  std::vector<std::string> out;
  for (const auto& i : items) out.push_back(i.name);
  return out;
}

TEST_F(AsyncSequence, OperatesOverATaskOfItems) {
  auto name = [](const Item& i) { return i.name; };
  auto size = [](const Item& i) { return i.size; };
  EXPECT_EQ(SyncWait(Platform::SelectAsync(Items(), name)), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(Names(SyncWait(Platform::WhereAsync(Items(), [](const Item& i) { return i.size == 2; }))),
            (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(SyncWait(Platform::FirstOrDefaultAsync(Items()))->name, "b");
  EXPECT_EQ(SyncWait(Platform::FirstOrDefaultAsync(Items(), [](const Item& i) { return i.size == 1; }))->name, "d");
  // No size exceeds 9, so the result is empty and tests as false.
  EXPECT_FALSE(SyncWait(Platform::FirstOrDefaultAsync(Items(), [](const Item& i) { return i.size > 9; })));
  EXPECT_EQ(SyncWait(Platform::CountAsync(Items())), 4u);
  EXPECT_EQ(SyncWait(Platform::CountAsync(Items(), [](const Item& i) { return i.size == 2; })), 2u);
  // The sizes add up as 2 + 3 + 2 + 1 = 8.
  EXPECT_EQ(SyncWait(Platform::SumAsync(Items(), size)), 8);
  EXPECT_EQ(Names(SyncWait(Platform::OrderByAsync(Items(), size))), (std::vector<std::string>{"d", "b", "c", "a"}));
  // The tied b and c keep their source order here too, so this is not the ascending result
  // reversed, which would be a, c, b, d.
  EXPECT_EQ(Names(SyncWait(Platform::OrderByDescendingAsync(Items(), size))),
            (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(AsyncSequence, AwaitsTaskReturningFunctionsInOrder) {
  std::vector<int> calls;
  auto slowDouble = [&calls](const int& n) -> Task<int> {
    calls.push_back(n);
    // Later items wait less: 2, 1 and 0 ms. Results gathered as they finished could come out of
    // order, so this checks that they follow the items.
    co_await Platform::Delay(std::chrono::milliseconds(3 - n));
    co_return n * 2;
  };
  EXPECT_EQ(SyncWait(Platform::SelectAsync(std::vector<int>{1, 2, 3}, slowDouble)), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  auto isEven = [](const int& n) -> Task<bool> { co_return n % 2 == 0; };
  EXPECT_EQ(SyncWait(Platform::WhereAsync(std::vector<int>{1, 2, 3, 4}, isEven)), (std::vector<int>{2, 4}));
}

TEST_F(AsyncSequence, WorksOverTasksAndPassesOnFailure) {
  // One task is complete from the start and the other gets its value from Run; the sum is 3 + 4.
  std::vector<Task<int>> tasks{Task<int>::FromResult(3), Platform::Run([] { return 4; })};
  EXPECT_EQ(SyncWait(Platform::SumAsync(Platform::WhenAll(tasks), [](int n) { return n; })), 7);
  auto failed = Task<std::vector<int>>::FromException(std::make_exception_ptr(Platform::IOException("read")));
  // The source has already failed, and the count must pass on that failure with its type instead
  // of giving 0.
  EXPECT_THROW(SyncWait(Platform::CountAsync(failed)), Platform::IOException);
  EXPECT_EQ(SyncWait(Platform::SumAsync(Task<std::vector<int>>::FromResult({}), [](int n) { return n; })), 0);
}

}  // namespace
