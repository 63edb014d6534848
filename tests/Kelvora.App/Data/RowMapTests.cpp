// RowMap: callers of one missing key on many threads share one load and get one object; a failed
// or empty load reaches every waiter and stores nothing, so the next call loads again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Kelvora.App/Data/RowMap.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Kelvora::App::Data {
namespace {

using namespace std::chrono_literals;

struct Row {
  int value = 0;
};

TEST(RowMapConcurrency, ManyCallersOfOneKeyShareOneLoadAndOneObject) {
  RowMap<Row> map;
  Platform::TaskCompletionSource<std::shared_ptr<Row>> answer;
  std::atomic<int> loads{0};
  std::atomic<int> waiting{0};
  // Sized before the threads start. Each thread writes its own element, so the vector needs no
  // lock.
  std::vector<std::shared_ptr<Row>> got(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] {
      // The load returns a task that stays open until SetResult, which keeps the key in its
      // loading state while the other callers arrive.
      auto task = map.GetOrLoad(7, [&] {
        ++loads;
        return answer.GetTask();
      });
      // Counted after GetOrLoad has returned. Once eight are counted, all callers hold a task for
      // the open load; an earlier SetResult could let a late caller simply find the stored row.
      ++waiting;
      got[i] = Platform::SyncWait(std::move(task), 10s);
    });
  }
  while (waiting.load() < static_cast<int>(got.size())) std::this_thread::yield();
  answer.SetResult(std::make_shared<Row>(Row{42}));
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(loads.load(), 1);
  // Compares addresses, so equal but separate rows would fail.
  for (const auto& row : got) EXPECT_EQ(row, got[0]);
  EXPECT_EQ(got[0]->value, 42);
  EXPECT_EQ(map.TryGet(7), got[0]);
  EXPECT_EQ(map.GetOrAdd(7, std::make_shared<Row>()), got[0]);  // the stored row wins
}

TEST(RowMapConcurrency, AFailedOrEmptyLoadStoresNothingAndTheNextCallLoadsAgain) {
  RowMap<Row> map;
  // The load throws before it gives back any task. GetOrLoad itself does not throw; the error
  // comes out of the wait below.
  auto failing =
      map.GetOrLoad(3, []() -> Platform::Task<std::shared_ptr<Row>> { throw std::runtime_error("service down"); });
  EXPECT_THROW(Platform::SyncWait(std::move(failing), 10s), std::runtime_error);
  // A null row is a valid answer for the waiter but is not stored, so the count stays 0.
  auto empty = map.GetOrLoad(3, [] { return Platform::Task<std::shared_ptr<Row>>::FromResult(nullptr); });
  EXPECT_EQ(Platform::SyncWait(std::move(empty), 10s), nullptr);
  EXPECT_EQ(map.Count(), 0U);
  // Key 3 again, which shows that neither the failure nor the empty answer was remembered.
  auto loaded =
      map.GetOrLoad(3, [] { return Platform::Task<std::shared_ptr<Row>>::FromResult(std::make_shared<Row>()); });
  EXPECT_NE(Platform::SyncWait(std::move(loaded), 10s), nullptr);
  EXPECT_EQ(map.Count(), 1U);
}

}  // namespace
}  // namespace Kelvora::App::Data
