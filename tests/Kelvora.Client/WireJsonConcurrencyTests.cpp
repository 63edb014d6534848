// The straight row reader on many threads at once: its parsers are shared by all threads, each
// read (and each read nested in another) holding one of its own while it lasts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"

namespace Kelvora::Client {
namespace {

using Tables::DbMemberEmails;

std::string EmailRow(int thread, int row) {
  return "{\"rowID\":" + std::to_string(thread * 1000 + row) + ",\"email\":\"t" + std::to_string(thread) + "-r" +
         std::to_string(row) + "@example.org\",\"status\":1}";
}

// Each thread reads answers of its own rows, and reads each row once more inside the outer read
// (as a cache file's entries are read): every row comes back with its own values, on every thread.
TEST(WireJsonConcurrency, ReadsOnManyThreadsEachGetTheirOwnRows) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 30;
  constexpr int kRows = 5;
  const RowType& type = RowType::Of<DbMemberEmails>();
  std::latch start(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string answer = "[";
      for (int r = 0; r < kRows; ++r) answer += (r ? "," : "") + EmailRow(t, r);
      answer += "]";
      start.arrive_and_wait();  // all threads read at once
      for (int round = 0; round < kRounds; ++round) {
        const auto rows = type.ReadAnswer(answer);
        for (int r = 0; r < kRows; ++r) {
          const auto& row = dynamic_cast<const DbMemberEmails&>(*rows.at(static_cast<std::size_t>(r)).row);
          const std::string expected = "t" + std::to_string(t) + "-r" + std::to_string(r) + "@example.org";
          if (row.RowID() != t * 1000 + r || row.Email() != expected) ++wrong;
        }
        int nested = 0;
        JsonConverters::ReadRowArray(answer, "Outer", [&](JsonConverters::WireValue&) {
          const auto inner = type.ReadText(EmailRow(t, nested));
          if (dynamic_cast<const DbMemberEmails&>(*inner).RowID() != t * 1000 + nested) ++wrong;
          ++nested;
        });
        if (nested != kRows) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace Kelvora::Client
