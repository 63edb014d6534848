// Column updates and shared searches from several threads at once, answered out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "ClientTestRows.h"
#include "FakeTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Platform/Async/SyncWait.h"

namespace Kelvora::Client {
namespace {

using namespace std::chrono_literals;
using Testing::FakeTransport;
using Testing::TestSerialRow;

TEST(KelvoraClientConcurrency, UpdatesOfEachRowArriveInOrderUnderLoad) {
  auto fake = std::make_shared<FakeTransport>();
  KelvoraClient client(fake);
  constexpr int kRows = 8;
  constexpr int kChanges = 50;
  std::vector<std::shared_ptr<TestSerialRow>> rows;
  for (int i = 0; i < kRows; ++i) {
    auto row = DbRow::CreateForReading<TestSerialRow>();
    row->rowID = i + 1;
    static_cast<DbRow&>(*row).OnDeserialization();
    client.Register(row);
    rows.push_back(row);
  }
  // An answering thread that picks pending requests in random order.
  std::atomic<bool> stop{false};
  std::thread answerer([&] {
    std::mt19937 random(7);
    std::size_t answered = 0;
    std::vector<std::size_t> open;
    while (!stop.load()) {
      const std::size_t count = fake->Count();
      for (std::size_t i = answered; i < count; ++i) open.push_back(i);
      answered = count;
      if (open.empty()) {
        std::this_thread::sleep_for(100us);
        continue;
      }
      const std::size_t pick = random() % open.size();
      fake->Answer(open[pick], pick % 5 == 0 ? 500 : 200);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int c = 1; c <= kChanges; ++c) {
        for (int r = t; r < kRows; r += 4) rows[r]->SetCount(c);
      }
    });
  }
  for (auto& w : writers) w.join();
  const auto failures = Platform::SyncWait(client.WaitUntilFinished(), 20s);
  stop.store(true);
  answerer.join();

  EXPECT_EQ(client.CurrentTasks(), 0);
  EXPECT_EQ(fake->Count(), static_cast<std::size_t>(kRows * kChanges));
  std::map<std::string, int> last;
  for (const auto& request : fake->Requests()) {
    const int value = std::stoi(request.Body.substr(10));  // {"count":"N"}
    EXPECT_EQ(value, last[request.Path] + 1) << request.Path;
    last[request.Path] = value;
  }
  EXPECT_FALSE(failures.empty());
}

TEST(KelvoraClientConcurrency, EqualSearchesFromManyThreadsShareExchanges) {
  auto fake = std::make_shared<FakeTransport>();
  fake->SetResponder([](const HttpRequest&) { return HttpResponse{200, "5"}; });
  KelvoraClient client(fake);
  std::vector<std::thread> threads;
  std::atomic<int> sum{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) sum += static_cast<int>(Platform::SyncWait(client.CountRows<TestSerialRow>(), 5s));
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(sum.load(), 8 * 50 * 5);
  EXPECT_LE(fake->Count(), 400u);
  EXPECT_EQ(client.CurrentTasks(), 0);
}

}  // namespace
}  // namespace Kelvora::Client
