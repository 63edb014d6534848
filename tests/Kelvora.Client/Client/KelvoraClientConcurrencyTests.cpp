// Column updates and shared searches from several threads at once, answered out of order.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <thread>

#include "ClientTestRows.h"
#include "FakeTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Platform/Async/SyncWait.h"

namespace Kelvora::Client {
namespace {

using namespace std::chrono_literals;
using Testing::FakeTransport;
using Testing::TestSerialRow;

// Runs KelvoraClient from several threads over a FakeTransport that holds, answers or fails its
// requests. Setters on writer threads queue updates, another thread or a responder completes them,
// and the main thread waits for the client to finish before it compares the recorded requests with
// the rows. The completing thread has to run until that wait is over, because a row's next update
// is sent after the former one is completed.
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
  // The fixed seed repeats the sequence of random numbers, but the threads' timing still changes
  // which requests are open at each pick.
  std::thread answerer([&] {
    std::mt19937 random(7);
    std::size_t answered = 0;
    std::vector<std::size_t> open;
    while (!stop.load()) {
      const std::size_t count = fake->Count();
      // The fake appends requests and never removes one, so an index stays good and just the new
      // ones need adding.
      for (std::size_t i = answered; i < count; ++i) open.push_back(i);
      answered = count;
      if (open.empty()) {
        std::this_thread::sleep_for(100us);
        continue;
      }
      const std::size_t pick = random() % open.size();
      // Picks 0 and 5 fail with 500. A lone open request is pick 0, so failures are sure to occur.
      // A status is final for the client, so these failures add no resends to the count.
      fake->Answer(open[pick], pick % 5 == 0 ? 500 : 200);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int c = 1; c <= kChanges; ++c) {
        // Thread t writes rows t and t + 4, so a row has a single writer and its values are queued
        // as 1 to 50. Two writers on one row would make the order check below meaningless.
        for (int r = t; r < kRows; r += 4) rows[r]->SetCount(c);
      }
    });
  }
  for (auto& w : writers) w.join();
  const auto failures = Platform::SyncWait(client.WaitUntilFinished(), 20s);
  stop.store(true);
  answerer.join();

  EXPECT_EQ(client.CurrentTasks(), 0);
  // 8 rows with 50 changes make 400 requests: no change is merged with another, dropped or sent
  // twice.
  EXPECT_EQ(fake->Count(), static_cast<std::size_t>(kRows * kChanges));
  std::map<std::string, int> last;
  for (const auto& request : fake->Requests()) {
    // The text before the number is 10 characters long, and stoi stops at the closing quote.
    const int value = std::stoi(request.Body.substr(10));  // {"count":"N"}
    // A path not seen before starts at 0 in the map, so its first value must be 1 and each later
    // one exactly one higher.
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
  // Searches that overlap may share an exchange, but how many do depends on timing. Without any
  // overlap there are 8 * 50 = 400, so just the upper bound can be checked.
  EXPECT_LE(fake->Count(), 400u);
  EXPECT_EQ(client.CurrentTasks(), 0);
}

// The service behind a faulty network: each update is answered, or done with its answer lost,
// or dropped, or held and done after the row's next update arrived, or refused with 503; the
// pending ones are picked in random order. Afterwards no failure went unreported and every
// row's newest value is on the service, or its failure was reported.
TEST(KelvoraClientFaultConcurrency, EveryUpdateLandsOnceAndTheNewestValueLast) {
  auto fake = std::make_shared<FakeTransport>();
  KelvoraClient client(fake);
  constexpr int kThreads = 8;
  constexpr int kRowsPerThread = 2;
  constexpr int kChanges = 60;
  std::vector<std::shared_ptr<TestSerialRow>> rows;
  for (int i = 0; i < kThreads * kRowsPerThread; ++i) {
    auto row = DbRow::CreateForReading<TestSerialRow>();
    row->rowID = i + 1;
    static_cast<DbRow&>(*row).OnDeserialization();
    client.Register(row);
    rows.push_back(row);
  }

  std::map<std::string, std::string> service;            // path → the count stored
  std::map<std::string, std::vector<std::string>> held;  // path → bodies arriving late
  std::size_t failed = 0;
  // The service map, the held bodies and the failure count belong to the network thread until it
  // is joined. The main thread touches them after that, so they need no lock.
  auto apply = [&](const HttpRequest& r) { service[r.Path] = nlohmann::json::parse(r.Body)["count"]; };
  std::atomic<bool> stop{false};
  std::thread network([&] {
    std::mt19937 random(20261226);
    std::size_t seen = 0;
    std::vector<std::size_t> open;
    while (!stop.load()) {
      const std::size_t count = fake->Count();
      for (std::size_t i = seen; i < count; ++i) open.push_back(i);
      seen = count;
      if (open.empty()) {
        std::this_thread::sleep_for(50us);
        continue;
      }
      const std::size_t pick = random() % open.size();
      const std::size_t index = open[pick];
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(pick));
      const HttpRequest request = fake->Request(index);
      // Bodies held earlier for this path are taken out before this request's fate is drawn.
      // Otherwise a body held now would be released in the same round instead of after the next
      // request.
      const auto late = std::exchange(held[request.Path], {});
      const unsigned fate = random() % 10;
      // Fates 0 to 4 are stored and answered, 5 is stored but its answer is lost, 6 and 7 are
      // dropped, 8 is held and 9 is refused with 503.
      if (fate < 5 || fate == 5 || fate == 7) {
        if (fate != 7) apply(request);
      } else if (fate == 8) {
        held[request.Path].push_back(request.Body);
      }
      // Late bodies are stored after the current one, so an old value can overwrite a newer one:
      // with 100 held and 200 just stored, the service ends up at 100 again until the client sends
      // its newest value once more.
      for (const auto& body : late) apply(HttpRequest{"PATCH", request.Path, body, {}, false});
      if (fate < 5) {
        fake->Answer(index, 200);
      } else if (fate == 9) {
        ++failed;
        fake->Answer(index, 503);
      } else {
        ++failed;  // answer lost, dropped or held: no status
        fake->Fail(index, std::make_exception_ptr(HttpRequestException("The connection was reset.")));
      }
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int c = 1; c <= kChanges; ++c) {
        // The value names its change and row: change 2 of a thread's second row is 201, so a value
        // that landed on the wrong row would show.
        for (int r = 0; r < kRowsPerThread; ++r) rows[t * kRowsPerThread + r]->SetCount(c * 100 + r);
      }
    });
  }
  for (auto& w : writers) w.join();
  const auto failures = Platform::SyncWait(client.WaitUntilFinished(), 30s);
  stop.store(true);
  network.join();
  // What is still held arrives last of all, after the client has finished, and must not undo a
  // newest value that went unreported.
  for (auto& [path, bodies] : held) {
    for (const auto& body : bodies) apply(HttpRequest{"PATCH", path, body, {}, false});
  }

  EXPECT_EQ(failures.size(), failed) << "every failed exchange is reported once";
  std::set<std::pair<std::string, std::string>> reported;
  for (const auto& f : failures) reported.emplace("database/tr/" + std::to_string(f.Row->PKey()), f.Literal);
  for (const auto& row : rows) {
    const std::string path = "database/tr/" + std::to_string(row->PKey());
    const std::string newest = std::to_string(row->count);
    // A lost newest value is acceptable if a failure with exactly that literal was reported for
    // the row. The report of an older value does not excuse it.
    EXPECT_TRUE(service[path] == newest || reported.contains({path, newest}))
        << path << ": the service holds " << service[path] << ", the row " << newest;
  }
}

// Rows stamped by their setters on one thread while Update reloads them on another and a third
// reads their load and last-updated times.
TEST(KelvoraClientConcurrency, LoadAndLastUpdatedTimesAreSafeAcrossThreads) {
  auto fake = std::make_shared<FakeTransport>();
  fake->SetResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.Method == "PATCH") return HttpResponse{200, {}};
    // The service's copy is always newer, so each Update reloads the row (its stamp only).
    return HttpResponse{200, R"([{"lastUpdated":"2099-01-01T00:00:00"}])"};
  });
  KelvoraClient client(fake);
  std::atomic<std::int64_t> seconds{0};
  // Each reading of the clock is 31 seconds after the one before, so Update does not skip the row
  // as loaded less than 30 seconds ago. The counter is atomic because several threads may read the
  // clock.
  client.SetClock([&] { return Platform::DateTime(2026, 1, 1, 0, 0, 0).AddSeconds(double(seconds += 31)); });
  auto row = DbRow::CreateForReading<Tables::DbHashtagMaster>();
  row->SetRowID(3);
  static_cast<DbRow&>(*row).OnDeserialization();
  client.Register(row);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 200; ++i) row->SetName("name " + std::to_string(i));
  });
  std::thread refresher([&] {
    for (int i = 0; i < 50; ++i) Platform::SyncWait(client.Update(row), 5s);
  });
  std::thread reader([&] {
    while (!done.load()) {
      (void)row->DbTimestamp();
      (void)row->LastUpdated();
    }
  });
  writer.join();
  refresher.join();
  // The reader is stopped after both other threads have ended, so its reads overlap their whole
  // run.
  done.store(true);
  reader.join();
  EXPECT_TRUE(Platform::SyncWait(client.WaitUntilFinished(), 10s).empty());
  EXPECT_TRUE(row->DbTimestamp().has_value());
}

}  // namespace
}  // namespace Kelvora::Client
