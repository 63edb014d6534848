#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "Kelvora.Client/RegistrableList.h"

namespace Kelvora::Client {
namespace {

using Ints = RegistrableList<std::int64_t>;

// Writers add, replace and remove while readers take snapshots and another thread subscribes
// handlers. Every record reaches the handlers of the thread that made the change, each counted
// change right after its Count record, and the totals agree with the list at the end.
TEST(RegistrableListConcurrency, MutationsSnapshotsAndSubscriptionsFromManyThreads) {
  constexpr int kWriters = 4;
  constexpr int kPerWriter = 400;
  Ints list;
  std::atomic<int> adds{0}, removes{0}, outOfOrder{0}, badOldCount{0};
  thread_local bool countPending = false;
  thread_local std::int32_t pendingOldCount = 0;
  Platform::Subscription checker = list.OnChange().Subscribe([&](const Ints::ChangedEventInfo& r) {
    switch (r.Type()) {
      case ListEventType::Count:
        if (countPending) ++outOfOrder;
        countPending = true;
        pendingOldCount = r.OldCount();
        (void)list.Count();  // a handler reading the list again on its own thread
        return;
      case ListEventType::Add:
        if (!countPending) ++outOfOrder;
        if (pendingOldCount != r.Index()) ++badOldCount;  // the exact count before this Add
        countPending = false;
        ++adds;
        return;
      case ListEventType::Remove:
        if (!countPending) ++outOfOrder;
        countPending = false;
        ++removes;
        return;
      default:
        if (countPending) ++outOfOrder;
        return;
    }
  });

  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      for (int i = 0; i < kPerWriter; ++i) {
        const std::int64_t value = w * 100000 + i;
        list.Add(value);
        if (i % 3 == 0) (void)list.Remove(value);
        if (i % 7 == 0) list.RemoveAll([&](std::int64_t v) { return v == value - 1; });
        if (i % 5 == 0 && list.Count() > 0) {
          try {
            list.Set(0, value);
          } catch (const Platform::ArgumentOutOfRangeException&) {
            // emptied by another writer between the two calls
          }
        }
      }
    });
  }
  threads.emplace_back([&] {
    std::vector<Platform::Subscription> extra(8);
    for (std::size_t n = 0; !done.load(); ++n) {
      extra[n % extra.size()] = list.OnChange().Subscribe([](const Ints::ChangedEventInfo&) {});
    }
  });
  std::atomic<std::int64_t> seen{0};
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      while (!done.load()) {
        const auto snapshot = list.Snapshot();
        for (std::int64_t v : snapshot) seen += v >= 0 ? 1 : 0;
        (void)list.IndexOf(5);
        (void)list.Column();
      }
    });
  }
  for (int w = 0; w < kWriters; ++w) threads[static_cast<std::size_t>(w)].join();
  done = true;
  for (std::size_t t = kWriters; t < threads.size(); ++t) threads[t].join();

  EXPECT_EQ(outOfOrder.load(), 0);
  EXPECT_EQ(badOldCount.load(), 0);
  EXPECT_EQ(adds.load(), kWriters * kPerWriter);
  EXPECT_EQ(list.Count(), adds.load() - removes.load());
}

// A snapshot taken before other threads append stays as it was.
TEST(RegistrableListConcurrency, SnapshotIsUnaffectedByLaterAppends) {
  Ints list{1, 2, 3};
  const auto snapshot = list.Snapshot();
  std::thread appender([&] {
    for (int i = 0; i < 1000; ++i) list.Add(i);
  });
  std::int64_t sum = 0;
  for (std::int64_t v : snapshot) sum += v;
  appender.join();
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(snapshot.size(), 3u);
  EXPECT_EQ(list.Count(), 1003);
}

}  // namespace
}  // namespace Kelvora::Client
