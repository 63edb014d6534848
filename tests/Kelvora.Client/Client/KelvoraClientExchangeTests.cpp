// Every exchange lands once and in order: inserts and e-mail requests whose answer is lost are
// never sent twice (a loopback peer over libcurl), a status-less update failure is followed by
// the column's newest value, a refresh keeps the columns updated while its answer was on its
// way, and text that is not UTF-8 never enters a row.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ClientTestRows.h"
#include "FakeTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Utilities.h"
#include "LoopbackPeer.h"
#include "Platform/Async/Async.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Kelvora.Client/MapRowCache.h"

namespace Kelvora::Client {
namespace {

using namespace std::chrono_literals;
using Testing::FakeTransport;
using Testing::LoopbackPeer;
using Testing::TestDatedRow;
using Testing::TestSerialRow;

template <typename T>
T Wait(Platform::Task<T> task) {
  return Platform::SyncWait(std::move(task), 10s);
}

std::shared_ptr<TestSerialRow> LiveRow(KelvoraClient& client, std::int64_t key) {
  auto row = DbRow::CreateForReading<TestSerialRow>();
  row->rowID = key;
  static_cast<DbRow&>(*row).OnDeserialization();
  client.Register(row);
  return row;
}

std::exception_ptr Lost() { return std::make_exception_ptr(HttpRequestException("The operation timed out.")); }

// --- over libcurl, against a loopback peer ---

TEST(KelvoraClientExchangeOverCurl, AnInsertOrEmailWhoseAnswerIsLostIsSentOnceAndReported) {
  struct Case {
    const char* name;
    const char* path;
    std::function<Platform::Task<>(KelvoraClient&)> send;
  };
  const Case cases[] = {
      {"insert", "/database/tr",
       [](KelvoraClient& c) { return c.Insert(DbRow::Create<TestSerialRow>(DbStatusMasterKeys::Active)); }},
      {"e-mail", "/sendemail",
       [](KelvoraClient& c) { return c.SendEmail(Core::EmailInfo(Core::SendEmailType::Meeting, "a@example.org")); }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::atomic<int> seen{0};
    // The service does the work, then the connection closes before any byte of the answer; a
    // second copy would be answered as a success.
    LoopbackPeer peer([&](const LoopbackPeer::Request& r) {
      if (r.Path != test.path) return LoopbackPeer::Answer(200, "[]");
      return seen++ == 0 ? LoopbackPeer::Close() : LoopbackPeer::Answer(200, "7");
    });
    KelvoraClient client(peer.BaseUrl());
    EXPECT_TRUE(Wait(client.SearchRows<TestSerialRow>()).empty());  // a kept connection exists now
    EXPECT_THROW(Wait(test.send(client)), HttpRequestException);
    EXPECT_EQ(seen.load(), 1) << "sent twice";
    const auto requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].Connection, requests[0].Connection) << "not on a connection of its own";
    EXPECT_EQ(client.CurrentTasks(), 0);
  }
}

TEST(KelvoraClientExchangeOverCurl, SearchesAndUpdatesShareAKeptConnection) {
  LoopbackPeer peer([](const LoopbackPeer::Request&) { return LoopbackPeer::Answer(200, "[]"); });
  KelvoraClient client(peer.BaseUrl());
  auto row = LiveRow(client, 3);
  EXPECT_TRUE(Wait(client.SearchRows<TestSerialRow>()).empty());
  row->SetCount(4);
  EXPECT_TRUE(Wait(client.WaitUntilFinished()).empty());
  EXPECT_EQ(Wait(client.SearchRows<TestSerialRow>(nullptr, false)).size(), 0u);
  ASSERT_EQ(peer.Requests().size(), 3u);
  EXPECT_EQ(peer.Connections(), 1u);
}

// --- status-less failures of column updates ---

// One outcome per request, in the order the client sends them.
enum class Outcome { Ok, Lost, Refused };

TEST(KelvoraClientExchange, AStatuslessFailureSendsTheColumnsNewestValueLast) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> changes;
    std::vector<Outcome> outcomes;    // of every request sent
    std::vector<std::string> bodies;  // the count each request carries
    std::size_t failures;
  };
  const Case cases[] = {
      {"timed out, its successor answered", {1, 2}, {Outcome::Lost, Outcome::Ok, Outcome::Ok}, {"1", "2", "2"}, 1},
      {"timed out alone: sent once more", {1}, {Outcome::Lost, Outcome::Ok}, {"1", "1"}, 1},
      {"the resend is not repeated", {1}, {Outcome::Lost, Outcome::Lost}, {"1", "1"}, 2},
      {"a middle one lost", {1, 2, 3}, {Outcome::Ok, Outcome::Lost, Outcome::Ok, Outcome::Ok}, {"1", "2", "3", "3"}, 1},
      {"a status is final", {1, 2}, {Outcome::Refused, Outcome::Ok}, {"1", "2"}, 1},
      {"the newest refused", {1, 2}, {Outcome::Lost, Outcome::Refused, Outcome::Ok}, {"1", "2", "2"}, 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto fake = std::make_shared<FakeTransport>();
    KelvoraClient client(fake);
    auto row = LiveRow(client, 5);
    for (auto value : test.changes) row->SetCount(value);
    for (std::size_t i = 0; i < test.outcomes.size(); ++i) {
      ASSERT_TRUE(fake->WaitForRequests(i + 1)) << i;
      EXPECT_EQ(fake->Request(i).Body, R"({"count":")" + test.bodies[i] + R"("})") << i;
      switch (test.outcomes[i]) {
        case Outcome::Ok:
          fake->Answer(i, 200);
          break;
        case Outcome::Lost:
          fake->Fail(i, Lost());
          break;
        case Outcome::Refused:
          fake->Answer(i, 503);
          break;
      }
    }
    EXPECT_EQ(Wait(client.WaitUntilFinished()).size(), test.failures);
    EXPECT_EQ(fake->Count(), test.bodies.size());
  }
}

TEST(KelvoraClientExchange, TheResendCarriesTheNewestElementsAndStamp) {
  auto fake = std::make_shared<FakeTransport>();
  KelvoraClient client(fake);
  // Element changes: both elements changed since go again, in order.
  auto row = LiveRow(client, 5);
  row->ChangeTag(1, 50);
  row->ChangeTag(2, 60);
  ASSERT_TRUE(fake->WaitForRequests(1));
  fake->Fail(0, Lost());
  ASSERT_TRUE(fake->WaitForRequests(2));
  fake->Answer(1, 200);
  ASSERT_TRUE(fake->WaitForRequests(3));
  EXPECT_EQ(fake->Request(2).Body, R"({"tagsList[2]":"50"})");
  fake->Answer(2, 200);
  ASSERT_TRUE(fake->WaitForRequests(4));
  EXPECT_EQ(fake->Request(3).Body, R"({"tagsList[3]":"60"})");
  fake->Answer(3, 200);

  // A dated row: the newest name with the newest stamp, in one update.
  auto dated = DbRow::CreateForReading<TestDatedRow>();
  dated->rowID = 9;
  client.Register(dated);
  dated->stamp = Platform::DateTime(2026, 1, 2, 3, 4, 5, Platform::DateTimeKind::Utc);
  dated->SetName("a");
  dated->stamp = dated->stamp->AddSeconds(1);
  dated->SetName("b");
  ASSERT_TRUE(fake->WaitForRequests(5));
  fake->Fail(4, Lost());
  ASSERT_TRUE(fake->WaitForRequests(6));
  fake->Answer(5, 200);
  ASSERT_TRUE(fake->WaitForRequests(7));
  EXPECT_EQ(fake->Request(6).Body, fake->Request(5).Body);
  EXPECT_TRUE(fake->Request(6).Body.ends_with(R"(,"lastUpdated":"'2026-01-02T03:04:06'"})")) << fake->Request(6).Body;
  fake->Answer(6, 200);
  EXPECT_EQ(Wait(client.WaitUntilFinished()).size(), 2u);
  EXPECT_EQ(fake->Count(), 7u);
}

// --- refreshes and updates answered meanwhile ---

Platform::Task<> Done(Platform::Task<std::vector<std::shared_ptr<TestSerialRow>>> rows) {
  co_await Platform::ReleaseContext(std::move(rows));
}

TEST(KelvoraClientExchange, ARefreshKeepsColumnsUpdatedWhileItsAnswerWasOnItsWay) {
  struct Case {
    const char* name;
    bool cached;  // a cached search refreshes in place, else Update reloads the row
  };
  for (const Case& test : {Case{"reload", false}, Case{"cached search", true}}) {
    SCOPED_TRACE(test.name);
    auto fake = std::make_shared<FakeTransport>();
    KelvoraClient client(fake);
    auto cache = std::make_shared<Testing::MapRowCache>();
    if (test.cached) client.AddRowCache<TestSerialRow>(cache);
    auto row = LiveRow(client, 7);
    if (test.cached) {
      std::lock_guard lock(cache->SyncRoot());
      cache->Add(row);
    }
    auto refresh = test.cached ? Done(client.SearchRows<TestSerialRow>()) : client.Update(row);
    ASSERT_TRUE(fake->WaitForRequests(1));
    row->SetAddress("new");  // sent after the search, answered before the search's answer
    ASSERT_TRUE(fake->WaitForRequests(2));
    fake->Answer(1, 200);
    // The update's answer is handled (only the search is left in flight) before the search's.
    for (int i = 0; i < 5000 && client.CurrentTasks() != 1; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(client.CurrentTasks(), 1);
    fake->Answer(0, 200, R"([{"rowID":7,"address":"old","count":4,"status":1}])");
    Wait(std::move(refresh));
    EXPECT_EQ(row->address, "new");
    EXPECT_EQ(row->count, 4) << "the other columns are refreshed";
  }
}

// --- text that is not UTF-8 ---

TEST(KelvoraClientExchange, TextThatIsNotUtf8IsRefusedBeforeAnythingChanges) {
  auto fake = std::make_shared<FakeTransport>();
  fake->SetResponder([](const HttpRequest&) { return HttpResponse{200, {}}; });
  KelvoraClient client(fake);
  auto email = DbRow::CreateForReading<Tables::DbMemberEmails>();
  email->SetRowID(11);
  static_cast<DbRow&>(*email).OnDeserialization();
  client.Register(email);
  email->SetEmail("ana@example.org");
  RegistrableList<std::optional<std::string>> list{std::optional<std::string>("kept")};

  const std::string invalid[] = {
      "\xC3\x28",
      "\xA0\xA1",
      "\xE2\x28\xA1",
      "\xE2\x82",
      "\xC0\xAF" /* overlong */,
      "\xED\xA0\x80" /* surrogate */,
      "\xF4\x90\x80\x80" /* above U+10FFFF */,
      "ok\xFF",
  };
  for (const auto& text : invalid) {
    try {
      email->SetEmail(text);
      ADD_FAILURE() << "accepted";
    } catch (const Platform::ArgumentException& e) {
      EXPECT_STREQ(e.what(), "The text is not valid UTF-8.");
      EXPECT_EQ(e.ParamName(), "value");
    }
    EXPECT_THROW(list.Add(text), Platform::ArgumentException);
    EXPECT_THROW(list.Set(0, text), Platform::ArgumentException);
    EXPECT_THROW(list.SetItems({std::optional<std::string>("a"), std::optional<std::string>(text)}),
                 Platform::ArgumentException);
  }
  EXPECT_EQ(email->Email(), "ana@example.org");
  EXPECT_EQ(list.Snapshot(), std::vector<std::optional<std::string>>{"kept"});
  for (const std::string valid : {"Grüße", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", ""}) {
    EXPECT_NO_THROW(email->SetEmail(valid)) << valid;
    EXPECT_NO_THROW(list.Add(valid)) << valid;
  }
  EXPECT_TRUE(Wait(client.WaitUntilFinished()).empty());
  EXPECT_EQ(fake->Count(), 5u) << "one update per accepted change, none for a refused one";
}

}  // namespace
}  // namespace Kelvora::Client
