// KelvoraClient against the scriptable fake transport: request sharing, the in-flight count,
// ordered column updates and their failures, registration, insert, search, count and Update.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "ClientTestRows.h"
#include "FakeTransport.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Kelvora.Client/MapRowCache.h"

namespace Kelvora::Client {
namespace {

using namespace std::chrono_literals;
using Testing::FakeTransport;
using Testing::TestDatedRow;
using Testing::TestParentRow;
using Testing::TestSerialRow;

// Drives KelvoraClient through a fake transport and checks what it sends, what it returns and what
// it leaves in the rows. A test starts an operation or calls a setter, waits until the request has
// reached the fake, compares its path and body, answers it by arrival index and then waits for the
// result. Waiting for arrival comes first, since the fake cannot answer an index it has not
// recorded. The fixture shares one client, one fake and a clock that moves when a test advances
// it, so load times can be compared exactly.
class RecordingLogger final : public ILogger {
 public:
  void Log(std::string_view message) override {
    std::lock_guard lock(mutex_);
    // The view is copied into a string, as its text need not outlive the call.
    messages_.emplace_back(message);
  }
  std::vector<std::string> Messages() const {
    // The copy is made under the lock, so a test can go through the messages while other threads
    // still log.
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

// A fixture with a fake transport, a client over it and a pinned clock.
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client_.SetClock([this] {
      // The client may ask for the time on another thread than the one that advances it, hence the
      // lock.
      std::lock_guard lock(clockMutex_);
      return now_;
    });
  }
  void Advance(double seconds) {
    std::lock_guard lock(clockMutex_);
    now_ = now_.AddSeconds(seconds);
  }
  // A live serial row with key `key` (as a search would return it).
  std::shared_ptr<TestSerialRow> LiveRow(std::int64_t key, KelvoraClient* client = nullptr) {
    auto row = DbRow::CreateForReading<TestSerialRow>();
    row->rowID = key;
    // The key is in place before the row is registered, so its updates go to the path of that key.
    // The load time stays unset, so a first Update is not skipped as too recent.
    static_cast<DbRow&>(*row).OnDeserialization();
    (client ? *client : client_).Register(row);
    return row;
  }
  template <typename T>
  static T Wait(Platform::Task<T> task) {
    // A failure of the operation is rethrown here, on the test's own thread. The limit keeps an
    // answer that never comes from hanging the run.
    return Platform::SyncWait(std::move(task), 5s);
  }
  // An answer is handled on another thread, so the count falls some time after Answer returns.
  // This polls for it, with 500 sleeps of 1 ms at most, and reports whether it reached zero.
  static bool WaitIdle(KelvoraClient& client) {
    for (int i = 0; i < 500 && client.CurrentTasks() != 0; ++i) std::this_thread::sleep_for(1ms);
    return client.CurrentTasks() == 0;
  }

  std::shared_ptr<FakeTransport> fake_ = std::make_shared<FakeTransport>();
  // Members are built in the order they are declared, so the fake has to stand before the client
  // that takes it.
  KelvoraClient client_{fake_};
  std::mutex clockMutex_;
  Platform::DateTime now_{2026, 12, 25, 12, 0, 0, Platform::DateTimeKind::Local};
};

using KelvoraClientSearch = ClientTest;
using KelvoraClientUpdate = ClientTest;
using KelvoraClientInsert = ClientTest;
using KelvoraClientRows = ClientTest;

TEST_F(KelvoraClientSearch, EqualSearchesShareOneExchangeUntilItCompletes) {
  auto first = client_.CountRows<TestSerialRow>();
  auto second = client_.CountRows<TestSerialRow>();
  ASSERT_TRUE(fake_->WaitForRequests(1));
  // Gives a second request, were one wrongly sent, time to show up before the count is checked.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(fake_->Count(), 1u);
  EXPECT_EQ(client_.CurrentTasks(), 1);
  fake_->Answer(0, 200, "12");
  EXPECT_EQ(Wait(first), 12);
  EXPECT_EQ(Wait(second), 12);
  EXPECT_EQ(client_.CurrentTasks(), 0);

  // The entry is gone: the next equal search makes a new exchange.
  auto third = client_.CountRows<TestSerialRow>();
  ASSERT_TRUE(fake_->WaitForRequests(2));
  fake_->Answer(1, 200, "13");
  EXPECT_EQ(Wait(third), 13);
}

TEST_F(KelvoraClientSearch, AFailureReachesEveryJoinerAndTheNextSearchStartsAgain) {
  auto first = client_.CountRows<TestSerialRow>();
  auto second = client_.CountRows<TestSerialRow>();
  ASSERT_TRUE(fake_->WaitForRequests(1));
  fake_->Answer(0, 500, "boom");
  // Both tasks joined one exchange, so its single failure has to come out of each of them, with
  // the status kept.
  for (auto* task : {&first, &second}) {
    try {
      Wait(*task);
      ADD_FAILURE() << "expected a failure";
    } catch (const HttpRequestException& e) {
      EXPECT_EQ(e.StatusCode(), 500);
    }
  }
  EXPECT_EQ(client_.CurrentTasks(), 0);
  auto again = client_.CountRows<TestSerialRow>();
  ASSERT_TRUE(fake_->WaitForRequests(2));
  // The second failure comes from the transport and has no status. It must clear the in-flight
  // count just as the 500 did.
  fake_->Fail(1, std::make_exception_ptr(HttpRequestException("no route")));
  EXPECT_THROW(Wait(again), HttpRequestException);
  EXPECT_EQ(client_.CurrentTasks(), 0);
}

TEST_F(KelvoraClientSearch, DifferentSearchesAndDifferentPathsDoNotShare) {
  auto query = WhereQuery::From(
      Condition::Make(TestSerialRow::CountColumn(), Utilities::ToSqlString(std::int64_t{3}), ConditionOp::Equal));
  auto all = client_.CountRows<TestSerialRow>();
  auto some = client_.CountRows<TestSerialRow>(query);
  auto rows = client_.SearchRows<TestSerialRow>(nullptr, false);  // same body as the count, other path
  ASSERT_TRUE(fake_->WaitForRequests(3));
  // The bodies are equal and just the paths differ, so the path has to be part of what makes two
  // searches equal. Otherwise the row search would be handed the count's answer.
  EXPECT_EQ(fake_->Request(2).Path, "search");
  EXPECT_EQ(fake_->Request(2).Body, fake_->Request(0).Body);
  fake_->Answer(0, 200, "2");
  fake_->Answer(1, 200, "1");
  fake_->Answer(2, 200, "[]");
  EXPECT_EQ(Wait(all), 2);
  EXPECT_EQ(Wait(some), 1);
  EXPECT_TRUE(Wait(rows).empty());
}

TEST_F(KelvoraClientSearch, AnswersOfTheWrongShapeFail) {
  // Both answers have status 200, so the failure comes from reading them: an object where a list
  // of rows is expected, and a string where a number is.
  fake_->SetResponder([](const HttpRequest& r) { return HttpResponse{200, r.Path == "search" ? "{}" : "\"x\""}; });
  EXPECT_ANY_THROW(Wait(client_.CountRows<TestSerialRow>()));
  EXPECT_ANY_THROW(Wait(client_.SearchRows<TestSerialRow>()));
  EXPECT_EQ(client_.CurrentTasks(), 0);
}

TEST_F(KelvoraClientSearch, SearchColumnsChecksItsColumnsBeforeSending) {
  try {
    Wait(client_.SearchColumns(nullptr, false, {}));
    ADD_FAILURE() << "expected a failure";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "Value cannot be an empty collection.");
    EXPECT_EQ(e.ParamName(), "getColumns");
  }
  // The empty column list is refused before anything goes out.
  EXPECT_EQ(fake_->Count(), 0u);

  fake_->SetResponder([](const HttpRequest&) { return HttpResponse{200, R"j([{"count":4,"address":null}])j"}; });
  auto parts =
      Wait(client_.SearchColumns(nullptr, true, {TestSerialRow::CountColumn(), TestSerialRow::AddressColumn()}));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].Get<std::int32_t>(TestSerialRow::CountColumn()), 4);
  EXPECT_EQ(parts[0].Get<std::optional<std::string>>(TestSerialRow::AddressColumn()), std::nullopt);
  // The key column was not asked for, so it is absent and throws, while the null address above is
  // present and reads as nullopt.
  EXPECT_THROW((void)parts[0].Get<std::int64_t>(TestSerialRow::RowIDColumn()), Platform::KeyNotFoundException);
  // The second argument of the search adds the status condition, and the columns are sent with
  // their table's prefix in the order given.
  EXPECT_EQ(fake_->Request(0).Body,
            R"j({"whereQuery":" WHERE tr.status >= 1","tables":["tr"],"columns":["tr.count","tr.address"]})j");
}

TEST_F(KelvoraClientSearch, RowsOfACachedTableAreOneObjectPerKey) {
  auto cache = std::make_shared<Testing::MapRowCache>();
  client_.AddRowCache<TestSerialRow>(cache);
  // A row type takes one cache. With two, a key could stand for two objects.
  EXPECT_THROW(client_.AddRowCache<TestSerialRow>(std::make_shared<Testing::MapRowCache>()),
               Platform::ArgumentException);

  std::string answer = R"j([{"rowID":7,"address":"a","count":1,"status":1}])j";
  // The responder holds the answer by reference, so assigning the string below changes what the
  // next search receives.
  fake_->SetResponder([&](const HttpRequest&) { return HttpResponse{200, answer}; });
  auto first = Wait(client_.SearchRows<TestSerialRow>());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0]->FireEvents());
  EXPECT_EQ(first[0]->DbTimestamp(), now_);

  Advance(5);
  answer = R"j([{"rowID":7,"address":"b","count":2,"status":1}])j";
  auto second = Wait(client_.SearchRows<TestSerialRow>());
  ASSERT_EQ(second.size(), 1u);
  // The second search finds key 7 in the cache and writes the new values into the object the
  // caller already holds.
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[0]->address, "b");
  EXPECT_EQ(second[0]->DbTimestamp(), now_.AddSeconds(-5)) << "an in-place refresh keeps the load time";
  EXPECT_EQ(fake_->Count(), 2u) << "the in-place refresh sent no update";

  // GetRow of a cached key makes no exchange, whatever the row's status.
  first[0]->status = 0;
  EXPECT_EQ(Wait(client_.GetRow<TestSerialRow>(7, true)), first[0]);
  EXPECT_EQ(fake_->Count(), 2u);
}

TEST_F(KelvoraClientSearch, RowsOfAnUncachedTableAreNewObjectsEachTime) {
  fake_->SetResponder([](const HttpRequest&) { return HttpResponse{200, R"j([{"rowID":7,"status":1}])j"}; });
  auto first = Wait(client_.SearchRows<TestSerialRow>());
  auto second = Wait(client_.SearchRows<TestSerialRow>());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  // With no cache for the type, nothing ties two answers with the same key together. Both objects
  // are live all the same.
  EXPECT_NE(first[0], second[0]);
  EXPECT_TRUE(first[0]->PKeySet());
  EXPECT_TRUE(second[0]->FireEvents());
}

TEST_F(KelvoraClientSearch, GetRowOfAMissingKeyFails) {
  fake_->SetResponder([](const HttpRequest&) { return HttpResponse{200, "[]"}; });
  try {
    Wait(client_.GetRow<TestSerialRow>(9));
    ADD_FAILURE() << "expected a failure";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_STREQ(e.what(), "A TestSerialRow with the given pKey was not found.");
  }
  // By default the search asks for a status of at least 1 besides the key, so a row with a lower
  // status counts as not found too.
  EXPECT_EQ(fake_->Request(0).Body,
            R"j({"whereQuery":" WHERE (tr.rowID = 9) AND (tr.status >= 1)","tables":["tr"],"columns":null})j");
}

TEST_F(KelvoraClientRows, ASetterStartsOnePatchCountedBeforeItReturns) {
  auto row = LiveRow(42);
  row->SetAddress("Köln");
  // The update is counted before the setter returns, so a wait started right after a change cannot
  // miss it.
  EXPECT_EQ(client_.CurrentTasks(), 1);
  ASSERT_EQ(fake_->Count(), 1u);
  const auto request = fake_->Request(0);
  EXPECT_EQ(request.Method, "PATCH");
  EXPECT_EQ(request.Path, "database/tr/42");
  // Text literals carry a guard in the body. It is removed here so that the plain literal can be
  // compared.
  EXPECT_EQ(Utilities::RemoveSafeStringGuard(request.Body), R"j({"address":"'Köln'"})j");

  auto waited = client_.WaitUntilFinished();
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(waited.IsCompleted()) << "the wait waits for the update";
  fake_->Answer(0, 204);
  EXPECT_TRUE(Wait(waited).empty());
  EXPECT_EQ(client_.CurrentTasks(), 0);

  // Element changes go out under the 1-based subscript; a row that is not live sends nothing.
  row->ChangeTag(0, 5);
  EXPECT_EQ(fake_->Request(1).Body, R"j({"tagsList[1]":"5"})j");
  fake_->Answer(1, 200);
  auto loose = DbRow::Create<TestSerialRow>(DbStatusMasterKeys::Active);
  loose->SetAddress("x");
  EXPECT_EQ(fake_->Count(), 2u);
  EXPECT_TRUE(WaitIdle(client_));
}

TEST_F(KelvoraClientRows, ADatedRowSendsItsNewLastUpdatedTime) {
  auto row = DbRow::CreateForReading<TestDatedRow>();
  row->rowID = 3;
  // The setter sends this stamp as the new last-updated time, in the same update as the name, so
  // the two cannot arrive apart.
  row->stamp = Platform::DateTime(2026, 12, 25, 15, 4, 5, Platform::DateTimeKind::Utc);
  client_.Register(row);
  row->SetName("n");
  ASSERT_EQ(fake_->Count(), 1u);
  EXPECT_EQ(Utilities::RemoveSafeStringGuard(fake_->Request(0).Body),
            R"j({"name":"'n'","lastUpdated":"'2026-12-25T15:04:05'"})j");
  fake_->Answer(0, 200);
  EXPECT_TRUE(WaitIdle(client_));
}

TEST_F(KelvoraClientRows, ChangesOfOneRowReachTheServiceInOrder) {
  auto row = LiveRow(5);
  auto other = LiveRow(6);
  row->SetCount(1);
  row->SetCount(2);
  row->SetCount(3);
  other->SetCount(9);  // another row's queue is not held up
  // Updates still queued behind another count as well: three of the first row and one of the other
  // make 4, though two requests have been sent.
  EXPECT_EQ(client_.CurrentTasks(), 4);
  ASSERT_EQ(fake_->Count(), 2u) << "only the first update of a row is in flight";
  EXPECT_EQ(fake_->Request(0).Body, R"j({"count":"1"})j");
  EXPECT_EQ(fake_->Request(1).Path, "database/tr/6");
  // The other row is answered first, which must not release the next update of this one. The third
  // request therefore appears after request 0 is answered.
  fake_->Answer(1, 200);
  fake_->Answer(0, 200);
  ASSERT_TRUE(fake_->WaitForRequests(3));
  EXPECT_EQ(fake_->Request(2).Body, R"j({"count":"2"})j");
  fake_->Fail(2, std::make_exception_ptr(HttpRequestException("lost")));  // a failure does not stall the queue
  ASSERT_TRUE(fake_->WaitForRequests(4));
  EXPECT_EQ(fake_->Request(3).Body, R"j({"count":"3"})j");
  fake_->Answer(3, 200);
  // The failed update may still arrive late: the column's newest value goes once more.
  ASSERT_TRUE(fake_->WaitForRequests(5));
  EXPECT_EQ(fake_->Request(4).Body, R"j({"count":"3"})j");
  fake_->Answer(4, 200);
  auto failures = Wait(client_.WaitUntilFinished());
  // Four changes and one resend make five requests, but one failure: the lost value 2. The resend
  // carries 3 and succeeded, so it adds none.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Literal, "2");
  EXPECT_EQ(client_.CurrentTasks(), 0);
}

TEST_F(KelvoraClientRows, AFailedPatchIsLoggedRaisedAndReportedOnce) {
  auto logger = std::make_shared<RecordingLogger>();
  KelvoraClient::SetLogger(logger);
  std::vector<UpdateFailure> raised;
  std::mutex raisedMutex;
  // The event may be raised on another thread, so the list it fills has a lock of its own.
  auto token = client_.OnUpdateFailed().Subscribe([&](const UpdateFailure& f) {
    std::lock_guard lock(raisedMutex);
    raised.push_back(f);
  });
  auto row = LiveRow(8);
  row->SetAddress("secret");
  ASSERT_TRUE(fake_->WaitForRequests(1));
  fake_->Answer(0, 404, "no such row");
  auto failures = Wait(client_.WaitUntilFinished());
  // The logger is set on the class and not on one client, so it is taken out before the checks
  // below, which can leave the test early.
  KelvoraClient::SetLogger(nullptr);

  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Row, row);
  EXPECT_EQ(failures[0].Column, TestSerialRow::AddressColumn());
  // The failure names the row, the column and the literal that was sent, so a caller can tell
  // which value is missing from the service.
  EXPECT_EQ(failures[0].ColumnName, "address");
  EXPECT_EQ(Utilities::RemoveSafeStringGuard(failures[0].Literal), "'secret'");
  EXPECT_THROW(std::rethrow_exception(failures[0].Error), HttpRequestException);
  {
    std::lock_guard lock(raisedMutex);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].Row, row);
    EXPECT_EQ(raised[0].Column, TestSerialRow::AddressColumn());
  }
  const auto messages = logger->Messages();
  ASSERT_FALSE(messages.empty());
  for (const auto& m : messages) EXPECT_EQ(m.find("secret"), std::string::npos) << "literals never reach the log";
  EXPECT_TRUE(Wait(client_.WaitUntilFinished()).empty()) << "a failure is reported once";
}

// A watch hands its waiter the failures of the updates it took in (those of its rows, or of
// every row, queued while it was open), whoever else waits meanwhile; everything else stays for
// the plain wait, and nothing is handed out twice.
TEST_F(KelvoraClientRows, AWatchTakesTheFailuresOfItsOwnUpdatesAndLeavesTheRest) {
  // Reduces failures to their literals. The tests below give each change its own number, so a
  // literal tells which update failed.
  const auto literals = [](const std::vector<UpdateFailure>& failures) {
    std::vector<std::string> texts;
    for (const auto& f : failures) texts.push_back(f.Literal);
    return texts;
  };
  using Texts = std::vector<std::string>;
  auto mine = LiveRow(1);
  auto other = LiveRow(2);

  {
    SCOPED_TRACE("a watch over one row, a plain wait in between");
    auto watch = client_.WatchUpdates({mine});
    mine->SetCount(1);
    other->SetCount(2);
    ASSERT_TRUE(fake_->WaitForRequests(2));
    // The watch's wait starts before the answers and runs beside the plain wait below, so both are
    // open when the failures come in.
    auto own = watch.WaitUntilFinished();
    EXPECT_FALSE(own.IsCompleted()) << "its own update is not answered yet";
    fake_->Answer(0, 404);
    fake_->Answer(1, 500);
    // The plain wait completes without the watched failure and does not take it, even though it
    // may be the first to see it.
    EXPECT_EQ(literals(Wait(client_.WaitUntilFinished())), Texts{"2"}) << "the plain wait leaves the watch's";
    EXPECT_EQ(literals(Wait(std::move(own))), Texts{"1"});
    EXPECT_TRUE(Wait(watch.WaitUntilFinished()).empty()) << "handed out once";

    // The watch waits for its own updates only.
    mine->SetCount(3);
    other->SetCount(4);
    ASSERT_TRUE(fake_->WaitForRequests(4));
    fake_->Answer(2, 200);
    EXPECT_TRUE(Wait(watch.WaitUntilFinished()).empty());
    // The other row's update is still in flight here, which shows that the watch did not wait for
    // it.
    EXPECT_EQ(client_.CurrentTasks(), 1);
    fake_->Answer(3, 404);
    EXPECT_EQ(literals(Wait(client_.WaitUntilFinished())), Texts{"4"});
  }
  {
    SCOPED_TRACE("a watch over every row takes in only what is queued while it is open");
    // Queued before the watch opens, so its failure goes to the plain wait although it is answered
    // while the watch is open.
    mine->SetCount(5);
    // Held in an optional so that the test can close the watch at a chosen point.
    std::optional<KelvoraClient::UpdateWatch> watch(client_.WatchUpdates());
    other->SetCount(6);
    ASSERT_TRUE(fake_->WaitForRequests(6));
    fake_->Answer(4, 404);
    fake_->Answer(5, 404);
    EXPECT_EQ(literals(Wait(watch->WaitUntilFinished())), Texts{"6"});
    EXPECT_EQ(literals(Wait(client_.WaitUntilFinished())), Texts{"5"});
    other->SetCount(7);
    ASSERT_TRUE(fake_->WaitForRequests(7));
    fake_->Answer(6, 404);
    EXPECT_TRUE(Wait(client_.WaitUntilFinished()).empty()) << "the open watch holds it";
    // Closing the watch gives back the failure it had taken in but not handed out, so the next
    // plain wait reports it and it is not lost.
    watch.reset();
    EXPECT_EQ(literals(Wait(client_.WaitUntilFinished())), Texts{"7"}) << "closed without handing it out";
  }
  {
    SCOPED_TRACE("two watches that took in one failure");
    auto outer = client_.WatchUpdates();
    std::optional<KelvoraClient::UpdateWatch> inner(client_.WatchUpdates({other}));
    other->SetCount(8);
    ASSERT_TRUE(fake_->WaitForRequests(8));
    fake_->Answer(7, 404);
    EXPECT_EQ(literals(Wait(inner->WaitUntilFinished())), Texts{"8"});
    inner.reset();
    // The outer watch took in the same failure, but the inner one has already handed it out, so
    // neither the outer watch nor the plain wait may report it again.
    EXPECT_TRUE(Wait(outer.WaitUntilFinished()).empty());
    EXPECT_TRUE(Wait(client_.WaitUntilFinished()).empty());
  }
}

TEST_F(KelvoraClientRows, WaitUntilFinishedWithNothingInFlightLogsNothing) {
  auto logger = std::make_shared<RecordingLogger>();
  KelvoraClient::SetLogger(logger);
  auto done = client_.WaitUntilFinished();
  // With nothing in flight the task is complete when it is returned, and no message is written.
  EXPECT_TRUE(done.IsCompleted());
  KelvoraClient::SetLogger(nullptr);
  EXPECT_TRUE(logger->Messages().empty());
}

TEST_F(KelvoraClientRows, TwoClientsSendOnlyTheirOwnRowsAndADestroyedClientSendsNothing) {
  auto otherFake = std::make_shared<FakeTransport>();
  auto other = std::make_unique<KelvoraClient>(otherFake);
  auto mine = LiveRow(1);
  auto theirs = LiveRow(2, other.get());
  mine->SetCount(1);
  theirs->SetCount(2);
  EXPECT_EQ(fake_->Count(), 1u);
  EXPECT_EQ(otherFake->Count(), 1u);
  otherFake->Answer(0, 200);
  // The second client is idle before it is destroyed, so what follows tests just a setter called
  // after its client is gone.
  EXPECT_TRUE(WaitIdle(*other));
  other.reset();
  theirs->SetCount(3);  // its client is gone: nothing is sent, nothing throws
  EXPECT_EQ(otherFake->Count(), 1u);
  EXPECT_EQ(fake_->Count(), 1u);
  fake_->Answer(0, 200);
  EXPECT_TRUE(WaitIdle(client_));
}

TEST_F(KelvoraClientRows, RegisterChecksItsRow) {
  try {
    client_.Register(nullptr);
    ADD_FAILURE();
  } catch (const Platform::ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "row");
  }
  auto row = LiveRow(4);
  try {
    // The helper has registered the row already, so this is the second time and must be refused.
    client_.Register(row);
    ADD_FAILURE();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The given row was already registered.");
    EXPECT_EQ(e.ParamName(), "row");
  }
  EXPECT_FALSE(row->DbTimestamp().has_value()) << "a registered row's load time stays unset";

  auto parent = DbRow::CreateForReading<TestParentRow>();
  parent->rowID = 3;
  client_.Register(parent);
  ASSERT_EQ(parent->lists.size(), 2u);
  // Registering a parent registers its lists as well. The flag is false for a row read from the
  // service and true for one being inserted.
  EXPECT_EQ(parent->lists[1]->Calls(), std::vector<std::string>{"Register(false)"});
}

TEST_F(KelvoraClientInsert, SerialRowGetsItsKeyAndBecomesLive) {
  auto cache = std::make_shared<Testing::MapRowCache>();
  client_.AddRowCache<TestSerialRow>(cache);
  auto row = DbRow::Create<TestSerialRow>(DbStatusMasterKeys::Active);
  row->address = "a";
  auto inserted = client_.Insert(row);
  ASSERT_TRUE(fake_->WaitForRequests(1));
  EXPECT_EQ(client_.CurrentTasks(), 1);
  // The key goes out as DEFAULT and the row as serial: the service chooses the key and returns it
  // in its answer.
  EXPECT_EQ(Utilities::RemoveSafeStringGuard(fake_->Request(0).Body),
            R"j({"rowString":"(DEFAULT,'a',0,1)","serial":true})j");
  EXPECT_EQ(fake_->Request(0).Path, "database/tr");
  // Until the answer arrives the row has no key, and reading it throws instead of giving a made-up
  // one.
  EXPECT_THROW((void)row->RowID(), Platform::InvalidOperationException);
  fake_->Answer(0, 200, "77");
  Wait(inserted);
  EXPECT_EQ(row->RowID(), 77);
  EXPECT_TRUE(row->FireEvents());
  EXPECT_EQ(row->DbTimestamp(), now_);
  // The row enters the cache under the key from the answer, so a later search for 77 finds this
  // same object.
  EXPECT_EQ(cache->TryGetValue(77), row);
  try {
    Wait(client_.Insert(row));
    ADD_FAILURE();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The row has already been registered.");
  }
}

TEST_F(KelvoraClientInsert, AFailedInsertLeavesTheRowAsItWas) {
  auto row = DbRow::Create<TestSerialRow>(DbStatusMasterKeys::Active);
  auto inserted = client_.Insert(row);
  ASSERT_TRUE(fake_->WaitForRequests(1));
  fake_->Answer(0, 409);
  EXPECT_THROW(Wait(inserted), HttpRequestException);
  // Neither the key nor the live state is set before the service has accepted the row, so a failed
  // insert has nothing to undo.
  EXPECT_FALSE(row->FireEvents());
  EXPECT_FALSE(row->PKeySet());
  EXPECT_EQ(client_.CurrentTasks(), 0);
}

TEST_F(KelvoraClientInsert, ParentNeedsPermissionsAndInsertsItsListsAfterItself) {
  auto parent = DbRow::Create<TestParentRow>(DbStatusMasterKeys::Active);
  // The key is set by hand, as this row type is not serial.
  parent->rowID = 11;
  try {
    Wait(client_.Insert(parent));
    ADD_FAILURE();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "The row has not had its PermissionsID set.");
    EXPECT_EQ(e.ParamName(), "");
  }
  // The missing permissions are found before anything is sent, so the same row can be inserted
  // below once they are set.
  EXPECT_EQ(fake_->Count(), 0u);
  EXPECT_FALSE(parent->FireEvents());

  parent->permissionsID = 5;
  auto inserted = client_.Insert(parent);
  ASSERT_TRUE(fake_->WaitForRequests(1));
  EXPECT_EQ(fake_->Request(0).Body, R"j({"rowString":"(11,5,1)","serial":false})j");
  // The row has its key already, so the answer's body is not needed and may hold anything.
  fake_->Answer(0, 201, "ignored");
  Wait(inserted);
  ASSERT_EQ(parent->lists.size(), 2u);
  for (const auto& list : parent->lists) {
    // The refused insert has left no trace in the lists. They are registered first, and their own
    // rows are inserted after the parent has been accepted.
    EXPECT_EQ(list->Calls(), (std::vector<std::string>{"Register(true)", "InsertAll"}));
  }
}

TEST_F(KelvoraClientUpdate, ThirtySecondRuleAndSerialRowsWithoutKey) {
  fake_->SetResponder([](const HttpRequest&) {
    return HttpResponse{200, R"j([{"rowID":7,"address":"new","status":1}])j"};
  });
  auto rows = Wait(client_.SearchRows<TestSerialRow>());
  auto row = rows.at(0);
  Advance(10);
  Wait(client_.Update(row, 1));
  EXPECT_EQ(fake_->Count(), 1u) << "loaded 10 s ago: nothing is exchanged";
  // 10 and 21 seconds make 31 since the load, just past the 30 seconds in which Update leaves a
  // row alone.
  Advance(21);
  // Assigned directly and not through the setter, so no update is pending for the column and the
  // reload may overwrite it.
  row->address = "stale";
  Wait(client_.Update(row));
  ASSERT_EQ(fake_->Count(), 2u);
  EXPECT_EQ(fake_->Request(1).Body, R"j({"whereQuery":" WHERE tr.rowID = 7","tables":["tr"],"columns":null})j");
  EXPECT_EQ(row->address, "new");
  EXPECT_EQ(row->DbTimestamp(), now_);

  // Without a key there is nothing to search for, so Update completes with no exchange.
  Wait(client_.Update(DbRow::Create<TestSerialRow>(DbStatusMasterKeys::Active)));
  EXPECT_EQ(fake_->Count(), 2u) << "a serial row that was never inserted is not refreshed";
  EXPECT_THROW(Wait(client_.Update(nullptr)), Platform::ArgumentNullException);
}

TEST_F(KelvoraClientUpdate, DatedRowComparesLastUpdatedFirst) {
  auto row = DbRow::CreateForReading<TestDatedRow>();
  row->rowID = 3;
  row->name = "old";
  row->lastUpdated = Platform::DateTime(2026, 12, 25, 15, 0, 0, Platform::DateTimeKind::Utc);
  client_.Register(row);
  std::string lastUpdated = "2026-12-25T15:00:00";  // zone-less service time: UTC
  fake_->SetResponder([&](const HttpRequest& r) {
    // A column search lists its columns where a full search sends null, which tells the cheap
    // comparison from the reload.
    if (r.Body.find("\"columns\":null") == std::string::npos) {
      return HttpResponse{200, "[{\"lastUpdated\":\"" + lastUpdated + "\"}]"};
    }
    return HttpResponse{200, R"j([{"rowID":3,"name":"new","status":1,"lastUpdated":"2026-12-25T16:00:00"}])j"};
  });
  Wait(client_.Update(row));
  ASSERT_EQ(fake_->Count(), 1u) << "equal times: one column search, no reload";
  EXPECT_EQ(fake_->Request(0).Body,
            R"j({"whereQuery":" WHERE td.rowID = 3","tables":["td"],"columns":["td.lastUpdated"]})j");
  // Finding equal times also counts as a load, so the 30 seconds start again from here.
  EXPECT_EQ(row->DbTimestamp(), now_);
  EXPECT_EQ(row->name, "old");

  // Without this step the second Update would be skipped and the newer time never seen.
  Advance(31);
  lastUpdated = "2026-12-25T16:00:00";
  Wait(client_.Update(row));
  // One request from the first Update, then a column search that finds a newer time and the reload
  // that follows it.
  EXPECT_EQ(fake_->Count(), 3u);
  EXPECT_EQ(row->name, "new");
}

TEST_F(KelvoraClientUpdate, AReloadKeepsColumnsWhoseUpdateIsStillPending) {
  fake_->SetResponder([](const HttpRequest& r) -> std::optional<HttpResponse> {
    if (r.Method == "PATCH") return std::nullopt;  // left pending
    return HttpResponse{200, R"j([{"rowID":7,"address":"server","count":40,"status":1}])j"};
  });
  auto row = LiveRow(7);
  row->SetAddress("local");
  Wait(client_.Update(row));
  // The reload merges by column: the address has an update waiting and keeps its local value,
  // while the count has none and takes the service's.
  EXPECT_EQ(row->address, "local") << "the queued update is newer than the service's copy";
  EXPECT_EQ(row->count, 40);
  // The searches were answered by the responder, so just the update left pending is answered here.
  fake_->AnswerAll(200);
  EXPECT_TRUE(WaitIdle(client_));
}

TEST_F(KelvoraClientUpdate, ChildLevelsRefreshListsBeforeTheRow) {
  auto parent = DbRow::CreateForReading<TestParentRow>();
  parent->rowID = 2;
  client_.Register(parent);
  fake_->SetResponder([&](const HttpRequest&) {
    // Each list's full count has been refreshed by the time the row itself is searched.
    for (const auto& list : parent->lists) EXPECT_EQ(list->Calls().back(), "UpdateFullCount");
    return HttpResponse{200, R"j([{"rowID":2,"permissionsID":9,"status":1}])j"};
  });
  // One child level takes in the lists, and they come before the parent's own search. The
  // responder checks that order at the moment the search is made.
  Wait(client_.Update(parent, 1));
  EXPECT_EQ(parent->permissionsID, 9);
  Advance(31);
  // With level 0 the row itself is due again after 31 seconds, but the lists are left out: their
  // calls below show a single count refresh.
  Wait(client_.Update(parent, 0));
  for (const auto& list : parent->lists) {
    EXPECT_EQ(list->Calls(), (std::vector<std::string>{"Register(false)", "UpdateFullCount"}));
  }
}

TEST_F(KelvoraClientUpdate, ADestroyedClientFailsAnOperationThatNeedsItAgain) {
  auto fake = std::make_shared<FakeTransport>();
  auto client = std::make_unique<KelvoraClient>(fake);
  auto search = client->SearchRows<TestSerialRow>();
  ASSERT_TRUE(fake->WaitForRequests(1));
  // The client goes while its search is in flight. The fake is held by the test as well, so the
  // request can still be answered.
  client.reset();
  fake->Answer(0, 200, R"j([{"rowID":1,"status":1}])j");
  // Turning the answer into live rows needs the client again, so the search ends with an exception
  // instead of touching a destroyed object.
  EXPECT_THROW(Wait(search), Platform::InvalidOperationException);
}

}  // namespace
}  // namespace Kelvora::Client
