// The straight row reader on many threads at once: its parsers are shared by all threads, each
// read (and each read nested in another) holding one of its own while it lasts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Platform/Core/Exceptions.h"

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

// An answer of `rows` e-mail rows, 1.2 MB for 20,000: large enough to be read in runs.
std::string EmailAnswer(int rows, const std::function<std::string(int row)>& rowText) {
  std::string answer = "[";
  for (int r = 0; r < rows; ++r) answer += (r ? "," : "") + rowText(r);
  return answer + "]";
}

// What a read in runs was told of its runs, and the e-mails of the rows it read, in order.
struct RunsRead {
  std::vector<std::size_t> told;
  std::vector<std::string> emails;
};
RunsRead ReadInRuns(const std::string& answer) {
  RunsRead read;
  std::vector<std::vector<std::string>> runs;
  JsonConverters::ReadRowArrayInRuns(
      answer, "DbMemberEmails",
      [&](std::size_t count) {
        read.told.push_back(count);
        runs.assign(count, {});
      },
      [&](std::size_t run, JsonConverters::WireValue& object) {
        auto row = DbRow::CreateForReading<DbMemberEmails>();
        (void)JsonConverters::ReadRowObject(object, DbMemberEmails::WireColumns(),
                                            &JsonConverters::ReadColumnOf<DbMemberEmails>, row.get());
        runs[run].push_back(row->Email().value_or(""));
      });
  for (const auto& run : runs) read.emails.insert(read.emails.end(), run.begin(), run.end());
  return read;
}

std::vector<std::string> Emails(int rows) {
  std::vector<std::string> emails;
  for (int r = 0; r < rows; ++r) emails.push_back("t0-r" + std::to_string(r) + "@example.org");
  return emails;
}

TEST(WireJsonConcurrency, ALargeAnswerIsReadInRunsAtOnceAndGivesTheRowsOfAWholeRead) {
  constexpr int kRows = 20'000;
  const std::string answer = EmailAnswer(kRows, [](int r) { return EmailRow(0, r); });
  RunsRead read = ReadInRuns(answer);
  ASSERT_EQ(read.told.size(), 1u);
  EXPECT_GT(read.told.front(), 1u);
  EXPECT_EQ(read.emails, Emails(kRows));

  // Through the class: the same rows, in order, with their columns met.
  const auto rows = RowType::Of<DbMemberEmails>().ReadAnswer(answer);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  for (int r = 0; r < kRows; r += 997) {
    const auto& row = dynamic_cast<const DbMemberEmails&>(*rows[static_cast<std::size_t>(r)].row);
    EXPECT_EQ(row.RowID(), r);
    EXPECT_TRUE(rows[static_cast<std::size_t>(r)].present.any());
  }
  // Small answers and texts not written as the service writes them are read whole.
  EXPECT_EQ(ReadInRuns(EmailAnswer(10, [](int r) { return EmailRow(0, r); })).told, std::vector<std::size_t>{1});
  EXPECT_EQ(ReadInRuns(" [ " + answer.substr(1)).emails.size(), static_cast<std::size_t>(kRows));
}

TEST(WireJsonConcurrency, CutsInsideRowsAreFoundOutAndTheAnswerIsReadWhole) {
  // Every row but the first opens with another key, and holds objects that open with the first
  // row's first key (and a text that looks like a cut): each cut falls inside a row.
  constexpr int kRows = 20'000;
  const std::string answer = EmailAnswer(kRows, [](int r) {
    std::string row = EmailRow(0, r);
    if (r == 0) return row;
    const std::string email = "\"email\":\"t0-r" + std::to_string(r) + "@example.org\"";
    return "{" + email + ",\"nested\":[{\"rowID\":1},{\"rowID\":2}],\"note\":\"},{\\\"rowID\\\":\",\"rowID\":" +
           std::to_string(r) + ",\"status\":1}";
  });
  RunsRead read = ReadInRuns(answer);
  ASSERT_EQ(read.told.size(), 2u);
  EXPECT_GT(read.told.front(), 1u);
  EXPECT_EQ(read.told.back(), 1u);
  EXPECT_EQ(read.emails, Emails(kRows));
}

TEST(WireJsonConcurrency, AFaultInAnyRunIsReportedAsAWholeReadReportsTheFirst) {
  constexpr int kRows = 20'000;
  // Two faults in different runs, the later one in a member that comes first in the row.
  const std::string answer = EmailAnswer(kRows, [](int r) {
    if (r == 12'000) return std::string("{\"rowID\":12000,\"email\":\"e\",\"status\":\"active\"}");
    if (r == 19'000) return std::string("{\"rowID\":\"19000\",\"email\":\"e\",\"status\":1}");
    return EmailRow(0, r);
  });
  std::string whole;
  try {
    JsonConverters::ReadRowArray(answer, "DbMemberEmails", [&](JsonConverters::WireValue& object) {
      auto row = DbRow::CreateForReading<DbMemberEmails>();
      (void)JsonConverters::ReadRowObject(object, DbMemberEmails::WireColumns(),
                                          &JsonConverters::ReadColumnOf<DbMemberEmails>, row.get());
    });
  } catch (const Platform::FormatException& e) {
    whole = e.Message();
  }
  ASSERT_NE(whole.find("\"status\""), std::string::npos) << whole;
  try {
    (void)RowType::Of<DbMemberEmails>().ReadAnswer(answer);
    ADD_FAILURE() << "no fault";
  } catch (const Platform::FormatException& e) {
    EXPECT_EQ(e.Message(), whole);
  }
  // A text cut short in its last run.
  const std::string truncated = answer.substr(0, answer.size() - 10);
  EXPECT_THROW((void)RowType::Of<DbMemberEmails>().ReadAnswer(truncated), Platform::FormatException);
}

}  // namespace
}  // namespace Kelvora::Client
