// Search answers of a generated table read straight from their text by the client: a faulty
// answer registers and caches nothing and leaves live rows alone; a refill of a live row keeps
// the columns whose update is still on its way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "FakeTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Platform/Async/SyncWait.h"
#include "Platform/Core/Exceptions.h"
#include "tests/Kelvora.Client/MapRowCache.h"

namespace Kelvora::Client {
namespace {

using namespace std::chrono_literals;
using Tables::DbMemberEmails;

// The responder runs when a request arrives, so it sees whatever answer_ holds at that moment.
// fake_ must stay declared above client_, because members are built in declaration order and
// client_ takes fake_ in its initializer.
class WireAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    client_.AddRowCache<DbMemberEmails>(cache_);
    fake_->SetResponder([this](const HttpRequest& r) -> std::optional<HttpResponse> {
      if (r.Method == "PATCH") return std::nullopt;  // updates stay on their way until the test answers
      return HttpResponse{200, answer_};
    });
  }
  // The answer is stored before the search starts, so the responder hands out this text and not
  // that of the previous call. The wait is capped at 5 seconds.
  std::vector<std::shared_ptr<DbMemberEmails>> Search(std::string answer) {
    answer_ = std::move(answer);
    return Platform::SyncWait(client_.SearchRows<DbMemberEmails>(), 5s);
  }

  std::shared_ptr<Testing::FakeTransport> fake_ = std::make_shared<Testing::FakeTransport>();
  KelvoraClient client_{fake_};
  std::shared_ptr<Testing::MapRowCache> cache_ = std::make_shared<Testing::MapRowCache>();
  std::string answer_;
};

TEST_F(WireAnswers, AFaultyAnswerRegistersNothingAndChangesNoLiveRow) {
  auto live = Search(R"([{"rowID":5,"parentID":1,"email":"old","num":1,"status":1}])");
  ASSERT_EQ(live.size(), 1u);
  // Taken after the first search, so the closing count covers just the requests of the cases
  // below.
  const std::size_t exchanges = fake_->Count();

  struct Case {
    const char* what;
    const char* answer;
    const char* message;
  };
  // The first four answers open with a sound row 5 carrying "new" and break at row 6. A reader
  // that applied rows one by one would already have refilled the live row before it failed.
  const Case cases[] = {
      {"wrong type", R"([{"rowID":5,"email":"new","status":1},{"rowID":6,"email":7,"status":1}])",
       "Could not read a DbMemberEmails row: member \"email\": Could not convert the JSON value 7 to String."},
      {"truncated", R"([{"rowID":5,"email":"new","status":1},{"rowID":6,"status":1)",
       "Could not read a DbMemberEmails row: The JSON text is not valid"},
      {"bad escape", R"([{"rowID":5,"email":"new","status":1},{"rowID":6,"email":"x\uDC00","status":1}])",
       "Could not read a DbMemberEmails row: member \"email\": The JSON text is not valid"},
      {"bad UTF-8", "[{\"rowID\":5,\"email\":\"new\",\"status\":1},{\"rowID\":6,\"email\":\"\xc3(\",\"status\":1}]",
       "Could not read a DbMemberEmails row: The JSON text is not valid"},
      {"not an array", R"({"rowID":6})", "Could not read a DbMemberEmails row: The answer is not a JSON array."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      (void)Search(c.answer);
      ADD_FAILURE() << "expected a FormatException";
    } catch (const Platform::FormatException& e) {
      // Just the start is compared, which leaves room for parser detail after the fixed text.
      EXPECT_THAT(e.Message(), ::testing::StartsWith(c.message));
    }
    EXPECT_FALSE(cache_->ContainsKey(6)) << "no row of the answer is cached";
    EXPECT_EQ(live[0]->Email(), "old") << "the live row is not refilled from part of an answer";
  }
  // Five cases give five more exchanges. A PATCH caused by a refill would raise the count above
  // that.
  EXPECT_EQ(fake_->Count(), exchanges + std::size(cases)) << "only the searches went out; nothing was updated";
  EXPECT_EQ(client_.CurrentTasks(), 0);
}

TEST_F(WireAnswers, ARefillInPlaceKeepsColumnsWhoseUpdateIsOnItsWay) {
  auto live = Search(R"([{"rowID":5,"parentID":1,"email":"old","num":1,"status":1}])");
  ASSERT_EQ(live.size(), 1u);
  // The setter of this live row sends a PATCH, which the responder holds back, so one task stays
  // open during the second search.
  live[0]->SetEmail("local");  // queued: the service does not answer it yet
  EXPECT_EQ(client_.CurrentTasks(), 1);

  // The members come in another order than in the first answer, with the key in third place, so
  // matching the live row can't rely on the key coming first.
  auto again = Search(R"([{"num":9,"email":"server","rowID":5,"status":1,"myEmailNote":"n"}])");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], live[0]) << "the cached row is refilled in place";
  EXPECT_EQ(live[0]->Email(), "local");
  EXPECT_EQ(live[0]->Num(), 9);
  EXPECT_THAT(RowType::Of<DbMemberEmails>().WriteText(*live[0]), ::testing::HasSubstr(R"("myEmailNote":"n")"));
  EXPECT_EQ(live[0]->ParentID(), 1) << "a member the answer lacks keeps its value";

  // The held PATCH has to be answered before the wait, or the task would still be open when the 5
  // seconds run out.
  fake_->AnswerAll(200);
  EXPECT_TRUE(Platform::SyncWait(client_.WaitUntilFinished(), 5s).empty());
}

}  // namespace
}  // namespace Kelvora::Client
