// DbList against a scripted service: when it asks the service at all, numbering, counting and
// ordering of added children, inserts with the parent and their failures, the status watcher,
// loads by key and the merge into the cache, permissions, re-entrant handlers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.Client/CountMismatchException.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/ILogger.h"
#include "ListFixture.h"

namespace Kelvora::Client::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Keys = DbStatusMasterKeys;

std::vector<std::int32_t> Nums(const std::vector<std::shared_ptr<TestDoc>>& rows) {
  std::vector<std::int32_t> nums;
  for (const auto& r : rows) nums.push_back(r->Num());
  return nums;
}
template <typename T>
std::vector<std::int64_t> KeysOf(const std::vector<std::shared_ptr<T>>& rows) {
  std::vector<std::int64_t> keys;
  for (const auto& r : rows) keys.push_back(r->RowID());
  return keys;
}

// The cached children, read one by one (the test is alone with the list).
template <typename T>
std::vector<std::shared_ptr<T>> Cached(const Kelvora::Client::DbList<T>& list) {
  std::vector<std::shared_ptr<T>> rows;
  for (std::int32_t i = 0; i < list.Count(); ++i) rows.push_back(list.ElementAt(i));
  return rows;
}

// Log appends under the mutex because it may be called from another thread. The tests read
// messages without locking, so they must do it after the work that logs has been waited for.
class RecordingLogger final : public ILogger {
 public:
  void Log(std::string_view message) override {
    std::lock_guard lock(mutex_);
    // Copies the text into an owned string; the view may not outlive the call.
    messages.emplace_back(message);
  }
  std::mutex mutex_;
  std::vector<std::string> messages;
};

using DbList = ListFixture;

// The list of a project not yet inserted works from memory alone. Pending counts as active here:
// of the three children, numbers 0 and 2 are active, which gives the active size 2 and the order
// 0, 2.
TEST_F(DbList, NotLiveListNumbersByPositionAndNeverAsks) {
  project = NewProject();
  auto& photos = project->Photos();
  Wait(photos->Add(NewPhoto(Keys::Active)));
  Wait(photos->Add(NewPhoto(Keys::Inactive)));
  Wait(photos->Add(NewPhoto(Keys::Pending)));

  EXPECT_EQ(photos->ElementAt(0)->Num(), 0);
  EXPECT_EQ(photos->ElementAt(1)->Num(), 1);
  EXPECT_EQ(photos->ElementAt(2)->Num(), 2);
  EXPECT_EQ(Wait(photos->TypedGetActive()).size(), 2u);
  EXPECT_EQ(Wait(photos->GetAll()).size(), 3u);
  EXPECT_THROW(static_cast<void>(Wait(photos->Get(5, false))), Platform::KeyNotFoundException);
  // Active children take their places in the order column at once; the counter waits for Register.
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 2));
  EXPECT_EQ(project->ProjectPhotosCount(), 0);
  EXPECT_TRUE(service.Seen().empty());
  // Three children occupy positions 0 to 2, so 3 is the first position out of range.
  EXPECT_THROW(static_cast<void>(photos->ElementAt(3)), Platform::ArgumentOutOfRangeException);
}

TEST_F(DbList, ParentInsertRegistersCountsAndInsertsItsChildren) {
  project = NewProject();
  auto& docs = project->Docs();
  for (auto status : {Keys::Active, Keys::Inactive, Keys::Active}) Wait(docs->Add(NewDoc(status)));
  // The parent's table is told apart by name and gets key 10. The ParentID checks below prove that
  // this key reached the children.
  service.OnInsert([](const SeenRequest& r) {
    return ScriptedService::Ok(r.table == "pm5" ? "10" : "0");  // children's keys do not matter here
  });

  Wait(client->Insert(project));
  Settle();

  // One parent and three children. The inactive child is inserted too but not counted, so the
  // counter climbs 1, 2 and stops there.
  EXPECT_EQ(service.CountOf(RequestKind::Insert), 4u);
  EXPECT_EQ(project->ProjectDocsCount(), 2);
  EXPECT_THAT(service.PatchesOf("projectDocsCount"), ElementsAre("1", "2"));
  for (const auto& doc : Cached(*docs)) {
    EXPECT_EQ(doc->ParentID(), 10);
    EXPECT_EQ(doc->DbParent(), project);
    EXPECT_TRUE(doc->FireEvents());
  }
}

TEST_F(DbList, ChildWhoseInsertFailsAfterParentInsertIsTakenBack) {
  project = NewProject();
  auto& photos = project->Photos();
  for (int i = 0; i < 3; ++i) Wait(photos->Add(NewPhoto()));
  // Atomic because the handler may run on a thread other than the test's.
  std::atomic<int> childInserts{0};
  service.OnInsert([&](const SeenRequest& r) -> std::optional<HttpResponse> {
    if (r.table == "pm5") return ScriptedService::Ok("10");
    const int n = childInserts++;
    // Refuses the second child, the one numbered 1. The others get keys 200 and 202, and the
    // refusal must not stop the third insert.
    if (n == 1) return HttpResponse{500, "refused"};
    return ScriptedService::Ok(std::to_string(200 + n));
  });

  // The parent's own insert succeeded; the failure of one child still surfaces through the
  // parent's operation.
  EXPECT_THROW(Wait(client->Insert(project)), HttpRequestException);
  Settle();

  // Three raised at registration, one taken back: the service's counter stays right.
  EXPECT_EQ(project->ProjectPhotosCount(), 2);
  EXPECT_THAT(service.PatchesOf("projectPhotosCount"), ElementsAre("1", "2", "3", "2"));
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 2));
  auto left = Cached(*photos);
  ASSERT_EQ(left.size(), 2u);
  // The survivors keep the numbers they were given: taking back child 1 leaves a gap, and child 2
  // is not renumbered.
  EXPECT_EQ(left[0]->Num(), 0);
  EXPECT_EQ(left[1]->Num(), 2);
}

// One round of a load that starts with a local counter of 3 and an empty cache. serviceCounter is
// the answer to a re-read of the counter and stays empty where the rows already match and no
// re-read is due; columnSearches is how many re-reads are expected.
struct ActiveLoadCase {
  const char* name;
  std::vector<std::int32_t> serviceRows;  // numbers of the active rows the reload returns
  std::optional<std::int32_t> serviceCounter;
  std::size_t columnSearches;
  bool mismatch;
};

TEST_F(DbList, GetActiveAsksOnlyWhenCounterAndCacheDisagree) {
  // The rows are compared with the local 3 first. Three rows agree and end the load. Two rows do
  // not, so the counter is read once from the service: a 2 is accepted and stored, while a 3 still
  // disagrees with the two rows and raises CountMismatchException.
  const ActiveLoadCase cases[] = {
      {"reload finds all three", {0, 1, 2}, std::nullopt, 0, false},
      {"two, and the service counts two", {0, 2}, 2, 1, false},
      {"two, but the service counts three", {0, 2}, 3, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.ClearSeen();
    project = LiveProject(3);
    std::vector<nlohmann::json> rows;
    for (auto num : c.serviceRows) rows.push_back(ChildJson(50 + num, num));
    ServeRows(rows);
    if (c.serviceCounter) ServeCounter("projectDocsCount", *c.serviceCounter);

    auto& docs = project->Docs();
    if (c.mismatch) {
      try {
        static_cast<void>(Wait(docs->TypedGetActive()));
        ADD_FAILURE() << "no CountMismatchException";
      } catch (const CountMismatchException& e) {
        // The expected figure is the counter and the received one the number of active rows
        // loaded.
        EXPECT_STREQ(e.what(), "Expected: 3, Received: 2. List type: TestDoc");
      }
    } else {
      auto active = Wait(docs->TypedGetActive());
      EXPECT_EQ(active.size(), c.serviceRows.size());
      EXPECT_EQ(project->ProjectDocsCount(), static_cast<std::int32_t>(c.serviceRows.size()));
      // Agreeing now: a second read asks nothing.
      const auto before = service.Seen().size();
      EXPECT_EQ(Wait(docs->TypedGetActive()).size(), c.serviceRows.size());
      EXPECT_EQ(service.Seen().size(), before);
    }
    EXPECT_EQ(service.CountOf(RequestKind::Search), 1u);
    EXPECT_EQ(service.CountOf(RequestKind::ColumnSearch), c.columnSearches);
    EXPECT_THAT(service.Seen().front().where, HasSubstr("pd2.parentID = 10"));
    // The counter read from the service is stored without a change sent back.
    Settle();
    EXPECT_TRUE(service.PatchesOf("projectDocsCount").empty());
    // Assignment builds the new project before it releases the old one, so without this reset two
    // projects with key 10 would be alive together in the next round.
    project.reset();
  }
}

// With counter 0 and nothing cached the two agree, so even the first active read sends no request.
// GetAll can't rely on that: the counter covers active children and says nothing of inactive ones
// such as row 51, so its first call must search, without a status filter.
TEST_F(DbList, AgreeingListsAnswerFromTheCache) {
  project = LiveProject(0);
  EXPECT_TRUE(Wait(project->Docs()->TypedGetActive()).empty());
  EXPECT_TRUE(service.Seen().empty());

  // The first full read always loads; a second one without changes does not.
  ServeRows({ChildJson(50, 0), ChildJson(51, 1, -1)});
  EXPECT_EQ(Wait(project->Docs()->GetAll()).size(), 2u);
  EXPECT_EQ(Wait(project->Docs()->GetAll()).size(), 2u);
  EXPECT_EQ(service.CountOf(RequestKind::Search), 1u);
  EXPECT_THAT(service.Seen().front().where, ::testing::Not(HasSubstr("status")));
}

TEST_F(DbList, AddOnLiveListNumbersByServiceCountThenCountsAndOrdersAfterInsert) {
  project = LiveProject(0, 3, {0, 1, 2});
  // Differs from the local counter on purpose. The number comes from the service's count, 5, while
  // the counter goes from 3 to 4, so a mix-up of the two would show in the number or in the order
  // column.
  ServeCount(5);
  auto photo = NewPhoto();
  std::atomic<int> changes{0};
  auto token = project->Photos()->OnChange().Subscribe([&](auto&, const auto& child) {
    // An add hands its handlers the added child; a load hands them null, as the load by key
    // further down checks.
    EXPECT_EQ(child, photo);
    ++changes;
  });

  Wait(project->Photos()->Add(photo));
  Settle();

  EXPECT_EQ(photo->Num(), 5);
  EXPECT_EQ(photo->ParentID(), 10);
  EXPECT_TRUE(photo->FireEvents());
  EXPECT_EQ(project->ProjectPhotosCount(), 4);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 1, 2, 5));
  EXPECT_EQ(changes.load(), 1);
  // Count, insert, and only then the counter and the order column.
  auto seen = service.Seen();
  // Must stop the test on a wrong size, since the lines below index into the four requests. The
  // two patches are the counter and the order column, in no stated order.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, RequestKind::Count);
  EXPECT_EQ(seen[1].kind, RequestKind::Insert);
  EXPECT_EQ(seen[2].kind, RequestKind::Patch);
  EXPECT_EQ(seen[3].kind, RequestKind::Patch);
  EXPECT_THAT(service.PatchesOf("projectPhotosCount"), ElementsAre("4"));
}

TEST_F(DbList, FailedInsertOnLiveListLeavesCacheCounterAndOrderAlone) {
  project = LiveProject(0, 1, {0});
  ServeCount(1);
  service.OnInsert([](const SeenRequest&) { return HttpResponse{500, "refused"}; });
  std::atomic<int> changes{0};
  auto token = project->Photos()->OnChange().Subscribe([&](auto&, const auto&) { ++changes; });

  // The count succeeds and the insert is refused. Since the child is cached, counted and ordered
  // after its insert, there is nothing to undo: no patch is sent and no change is raised.
  EXPECT_THROW(Wait(project->Photos()->Add(NewPhoto())), HttpRequestException);
  Settle();

  EXPECT_EQ(project->Photos()->Count(), 0);
  EXPECT_EQ(project->ProjectPhotosCount(), 1);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0));
  EXPECT_EQ(service.CountOf(RequestKind::Patch), 0u);
  EXPECT_EQ(changes.load(), 0);

  // The list goes on working: the next add counts again.
  service.OnInsert(nullptr);
  Wait(project->Photos()->Add(NewPhoto()));
  EXPECT_EQ(project->ProjectPhotosCount(), 2);
}

// Two adds that counted at the same time would both get 0 and take the same number. The test holds
// back the answers to show that the second count waits until the first child is inserted, which
// makes the numbers 0 and 1.
TEST_F(DbList, OverlappingAddsCountOneAfterTheOthersInsert) {
  project = LiveProject();
  service.OnCount([](const SeenRequest&) { return std::optional<HttpResponse>(); });   // answered by hand
  service.OnInsert([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
  auto first = NewDoc();
  auto second = NewDoc();
  auto addFirst = project->Docs()->Add(first);
  auto addSecond = project->Docs()->Add(second);

  ASSERT_TRUE(fake->WaitForRequests(1));
  fake->Answer(0, 200, "0");
  ASSERT_TRUE(fake->WaitForRequests(2));
  // A request that should not come can't be waited for, so a premature count is given 50 ms to
  // appear. At this point the requests are the first count and the first insert.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fake->Count(), 2u) << "the second add counted before the first insert ended";
  fake->Answer(1, 200, "100");
  Wait(std::move(addFirst));

  // The second count comes after the first insert and its counter update.
  std::size_t count2 = 0;
  // The counter update may come between the first insert and the second count, so the position of
  // that count is searched for, not assumed. The search starts after the two known requests and
  // gives up after about a second (200 tries of 5 ms).
  for (int tries = 0; tries < 200 && count2 == 0; ++tries) {
    auto all = fake->Requests();
    for (std::size_t i = 2; i < all.size(); ++i) {
      if (all[i].Path == "search/count") count2 = i;
    }
    if (count2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(count2, 0u);
  fake->Answer(count2, 200, "1");
  // The second insert follows directly on its count, so it stands at count2 + 1 and needs count2 +
  // 2 requests to be present.
  ASSERT_TRUE(fake->WaitForRequests(count2 + 2));
  fake->Answer(count2 + 1, 200, "101");
  Wait(std::move(addSecond));

  EXPECT_EQ(first->Num(), 0);
  EXPECT_EQ(second->Num(), 1);
  EXPECT_EQ(project->ProjectDocsCount(), 2);
}

// A change of the middle child, number 1, from one status to another, with the counter and order
// column expected afterwards.
struct StatusCase {
  const char* name;
  Keys from;
  Keys to;
  std::int32_t counter;
  std::vector<std::int32_t> order;
};

// What matters is whether the change crosses between active and inactive. Active to pending and
// inactive to not interested stay on one side and change nothing. Reactivation appends: the order
// 0, 2 becomes 0, 2, 1, not 0, 1, 2.
TEST_F(DbList, StatusWatcherKeepsCounterAndOrderInStep) {
  const StatusCase cases[] = {
      {"active to pending", Keys::Active, Keys::Pending, 3, {0, 1, 2}},
      {"active to inactive", Keys::Active, Keys::Inactive, 2, {0, 2}},
      {"inactive to not interested", Keys::Inactive, Keys::NotInterested, 2, {0, 2}},
      {"inactive to active goes last", Keys::Inactive, Keys::Active, 3, {0, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.ClearSeen();
    const bool middleActive = IsActiveStatus(c.from);
    // The starting counter and order must already agree with the middle child's status: 3 with 0,
    // 1, 2 if it is active, otherwise 2 with 0, 2. A step of one from there gives the expected
    // values.
    project = LiveProject(0, middleActive ? 3 : 2,
                          middleActive ? std::vector<std::int32_t>{0, 1, 2} : std::vector<std::int32_t>{0, 2});
    ServeRows({ChildJson(60, 0), ChildJson(61, 1, static_cast<std::int16_t>(c.from)), ChildJson(62, 2)});
    auto all = Wait(project->Photos()->GetAll());
    ASSERT_EQ(all.size(), 3u);

    all[1]->SetStatus(c.to);
    // SetStatus returns nothing to wait on, so the updates it sets off are settled before the
    // patches are counted.
    Settle();

    EXPECT_EQ(project->ProjectPhotosCount(), c.counter);
    EXPECT_EQ(project->ProjectPhotosOrderList()->Snapshot(), c.order);
    // Leaving or joining the active children sends exactly one counter patch; any other change
    // sends none.
    const bool changed = IsActiveStatus(c.from) != IsActiveStatus(c.to);
    EXPECT_EQ(service.PatchesOf("projectPhotosCount").size(), changed ? 1u : 0u);
    project.reset();
  }
}

TEST_F(DbList, DeactivatingAChildMissingFromTheOrderLowersTheCounterAndSendsItsStatus) {
  // The counter says 2 but the order lists just number 0, so the watcher finds no 1 to remove.
  // That must not throw, or the counter and the child's status might not be sent.
  project = LiveProject(0, 2, {0});
  ServeRows({ChildJson(60, 0), ChildJson(61, 1)});
  auto all = Wait(project->Photos()->GetAll());
  EXPECT_NO_THROW(all[1]->SetStatus(Keys::Inactive));
  Settle();
  EXPECT_EQ(project->ProjectPhotosCount(), 1);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0));
  EXPECT_THAT(service.PatchesOf("projectPhotosCount"), ElementsAre("1"));
  EXPECT_EQ(service.PatchesOf("status").size(), 1u) << "the child's own status reaches the service";
}

// Children whose status changed before their parent was inserted are counted and ordered by
// the status they have at the insert; later changes keep each number in the order once.
TEST_F(DbList, StatusChangedBeforeTheParentInsertIsCountedAndOrderedAtTheInsert) {
  project = NewProject();
  auto& photos = project->Photos();
  auto a = NewPhoto(Keys::Active);
  auto b = NewPhoto(Keys::Active);
  auto c = NewPhoto(Keys::Inactive);
  for (const auto& photo : {a, b, c}) Wait(photos->Add(photo));
  // The order column follows each add, but the status changes below make it stale: b leaves and c
  // joins. The insert has to arrive at 0, 2 from the current statuses.
  ASSERT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 1));
  b->SetStatus(Keys::Inactive);
  c->SetStatus(Keys::Active);
  service.OnInsert([](const SeenRequest& r) { return ScriptedService::Ok(r.table == "pm5" ? "10" : "0"); });

  Wait(client->Insert(project));
  Settle();
  EXPECT_EQ(project->ProjectPhotosCount(), 2);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 2));

  b->SetStatus(Keys::Active);
  // b returns behind c, although its number 1 is lower. Had the insert listed b or c twice, the
  // removals that follow would leave a stray copy behind.
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(0, 2, 1));
  EXPECT_NO_THROW(c->SetStatus(Keys::Inactive));
  EXPECT_NO_THROW(a->SetStatus(Keys::Inactive));
  Settle();
  EXPECT_EQ(project->ProjectPhotosCount(), 1);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ElementsAre(1));
  // The insert counts a and c (1, 2), b's return makes 3, and the departures of c and a give 2 and
  // 1. The changes made before the insert send no patch of their own.
  EXPECT_THAT(service.PatchesOf("projectPhotosCount"), ElementsAre("1", "2", "3", "2", "1"));
}

// The counter re-read of GetFirstActive takes the road of every refresh: a counter whose update
// is still in flight keeps its local value, so the next change counts from it.
TEST_F(DbList, CounterRereadLeavesACounterUpdateInFlightAlone) {
  project = LiveProject(2);
  ServeRows({ChildJson(50, 0), ChildJson(51, 1)});
  auto docs = Wait(project->Docs()->TypedGetActive());
  ASSERT_EQ(docs.size(), 2u);
  service.OnPatch([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // held in flight
  ServeCounter("projectDocsCount", 2);  // the service has not seen the lowered counter yet

  // Lowers the local counter from 2 to 1 while its patch stays unanswered. The predicate then
  // rejects the other child, which triggers a re-read that answers the outdated 2. Keeping the
  // local 1 agrees with the one active child left, so no reload follows and the call fails for
  // want of a match.
  docs[0]->SetStatus(Keys::Inactive);
  EXPECT_THROW(static_cast<void>(Wait(project->Docs()->GetFirstActive([](const TestDoc&) { return false; }))),
               Platform::InvalidOperationException);
  EXPECT_EQ(service.CountOf(RequestKind::ColumnSearch), 1u);
  EXPECT_EQ(project->ProjectDocsCount(), 1);
  // Shows why the local value had to survive: counting down from 1 gives 0, whereas from the
  // re-read 2 it would give 1 with no active child left.
  docs[1]->SetStatus(Keys::Inactive);

  // The default answer is restored before the held patches are released, so that a patch sent as a
  // result of their answers is not held in turn.
  service.OnPatch(nullptr);
  fake->AnswerAll(200);
  Settle();
  EXPECT_EQ(project->ProjectDocsCount(), 0);
  EXPECT_THAT(service.PatchesOf("projectDocsCount"), ElementsAre("1", "0"));
}

TEST_F(DbList, GetByKeyUsesCacheFirstAndChecksTheParent) {
  project = LiveProject();
  ServeRows({ChildJson(50, 0, -1)});
  auto all = Wait(project->Docs()->GetAll());
  service.ClearSeen();

  // A cached inactive child, also when only active ones are wanted: no request.
  EXPECT_EQ(Wait(project->Docs()->Get(50, true)), all[0]);
  EXPECT_TRUE(service.Seen().empty());

  // Uncached: loaded and placed by its number.
  ServeRows({ChildJson(52, 2)});
  std::atomic<int> loads{0};
  auto token = project->Docs()->OnChange().Subscribe([&](auto&, const auto& child) {
    EXPECT_EQ(child, nullptr);
    ++loads;
  });
  auto loaded = Wait(project->Docs()->Get(52, true));
  EXPECT_EQ(loaded->Num(), 2);
  EXPECT_EQ(loaded->DbParent(), project);
  // Position and number differ: the child numbered 2 stands at position 1, right after number 0,
  // because nothing numbered 1 is cached.
  EXPECT_EQ(project->Docs()->ElementAt(1), loaded);
  EXPECT_EQ(loads.load(), 1);

  // The last argument makes the row a child of parent 11, while this project has key 10. Such a
  // row must be refused before it reaches the cache, which is why the size stays 2 at the end.
  ServeRows({ChildJson(70, 0, 1, 11)});
  try {
    static_cast<void>(Wait(project->Docs()->Get(70, true)));
    ADD_FAILURE() << "no ArgumentException";
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "The given row is a child of a different row.");
    EXPECT_EQ(e.ParamName(), "rowID");
  }
  EXPECT_EQ(project->Docs()->Count(), 2);
}

TEST_F(DbList, GetByKeysLoadsTheMissingOnesInOneSearch) {
  project = LiveProject();
  auto& docs = project->Docs();

  EXPECT_TRUE(Wait(docs->Get(std::vector<std::int64_t>{}, true)).empty());
  EXPECT_TRUE(service.Seen().empty());

  // Repeated keys count once; a single key behaves as the one-key Get.
  ServeRows({ChildJson(51, 1)});
  // After the repeat is dropped one key is left, so the search compares with that single key
  // instead of using the ANY form.
  EXPECT_THAT(KeysOf(Wait(docs->Get(std::vector<std::int64_t>{51, 51}, true))), ElementsAre(51));
  EXPECT_THAT(service.Seen().back().where, HasSubstr("pd2.rowID = 51"));

  // One cached and two loaded, in ascending number.
  ServeRows({ChildJson(53, 3), ChildJson(50, 0)});
  service.ClearSeen();
  // 51 is cached, so the search is for 53 and 50. The result follows the children's numbers,
  // neither the order of the keys asked for nor that of the rows received.
  EXPECT_THAT(KeysOf(Wait(docs->Get(std::vector<std::int64_t>{53, 51, 50}, true))), ElementsAre(50, 51, 53));
  ASSERT_EQ(service.CountOf(RequestKind::Search), 1u);
  EXPECT_THAT(service.Seen().front().where, HasSubstr("pd2.rowID = ANY"));
  EXPECT_THAT(KeysOf(Cached(*docs)), ElementsAre(50, 51, 53));

  // Two uncached keys of which the service knows one.
  ServeRows({ChildJson(55, 5)});
  try {
    // The row for 55 arrives and 56 does not; the message gives the number of missing keys, 1, and
    // not the keys themselves.
    static_cast<void>(Wait(docs->Get(std::vector<std::int64_t>{55, 56}, true)));
    ADD_FAILURE() << "no KeyNotFoundException";
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_EQ(e.Message(), "1 TestDoc items with given rowIDs were not found.");
  }
}

TEST_F(DbList, LoadedRowsMergeIntoTheCacheByKey) {
  auto logger = std::make_shared<RecordingLogger>();
  KelvoraClient::SetLogger(logger);
  project = LiveProject();
  auto& docs = project->Docs();
  ServeRows({ChildJson(50, 0), ChildJson(52, 2)});
  auto cached = Wait(docs->GetAll());

  // Numbers 1 and 3 fall between and after the cached 0 and 2.
  ServeRows({ChildJson(53, 3), ChildJson(51, 1)});
  static_cast<void>(Wait(docs->Get(std::vector<std::int64_t>{51, 53}, true)));
  EXPECT_THAT(Nums(Cached(*docs)), ElementsAre(0, 1, 2, 3));

  // A loaded row whose key is cached: the cached object stands for it.
  ServeRows({ChildJson(52, 2)});
  // 99 is not cached, which forces a search; with 52 alone the cache would answer. The script
  // returns row 52, and the caller must get the object cached earlier, not a second one for the
  // same key.
  auto again = Wait(docs->Get(std::vector<std::int64_t>{52, 99}, true));
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again.front(), cached[1]);
  EXPECT_EQ(docs->Count(), 4);

  // Another key with a cached number is kept beside the cached row, and logged.
  EXPECT_TRUE(logger->messages.empty());
  ServeRows({ChildJson(80, 2)});
  // Rows are matched by key, so 80 is a new child even though number 2 is taken by 52. It goes
  // behind 52 and before 53, which keeps the numbers ascending: 0, 1, 2, 2, 3.
  auto other = Wait(docs->Get(80, true));
  EXPECT_EQ(docs->Count(), 5);
  EXPECT_THAT(KeysOf(Cached(*docs)), ElementsAre(50, 51, 52, 80, 53));
  ASSERT_EQ(logger->messages.size(), 1u);
  EXPECT_THAT(logger->messages[0], HasSubstr("80"));
}

TEST_F(DbList, OverlappingLoadsKeepEachChildOnce) {
  project = LiveProject(2);
  service.OnSearch([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
  auto a = project->Docs()->TypedGetActive();
  auto b = project->Docs()->GetAll();
  ASSERT_TRUE(fake->WaitForRequests(2));
  // Both loads get the same rows, answered in reverse order. The second answer finds 50 and 51
  // already cached and must add nothing, while each caller still receives both children.
  const std::string rows = Rows({ChildJson(50, 0), ChildJson(51, 1)});
  fake->Answer(1, 200, rows);
  fake->Answer(0, 200, rows);
  EXPECT_EQ(Wait(std::move(a)).size(), 2u);
  EXPECT_EQ(Wait(std::move(b)).size(), 2u);
  EXPECT_THAT(KeysOf(Cached(*project->Docs())), ElementsAre(50, 51));
}

// A full load that arrives after an active-only load filled the cache is merged, not dropped:
// GetAll answers every child, now and on the next call.
TEST_F(DbList, AFullLoadOverlappingAnActiveLoadIsMergedByKey) {
  project = LiveProject(1);
  service.OnSearch([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
  auto active = project->Docs()->TypedGetActive();
  auto all = project->Docs()->GetAll();
  ASSERT_TRUE(fake->WaitForRequests(2));
  fake->Answer(0, 200, Rows({ChildJson(50, 0)}));
  ASSERT_EQ(Wait(std::move(active)).size(), 1u);
  // Row 50 is cached by now, 51 and 52 are inactive and new. Dropping this answer because the
  // cache is already filled would lose those two.
  fake->Answer(1, 200, Rows({ChildJson(50, 0), ChildJson(51, 1, -1), ChildJson(52, 2, -1)}));
  const auto first = Wait(std::move(all));
  EXPECT_THAT(KeysOf(first), ElementsAre(50, 51, 52));
  EXPECT_THAT(KeysOf(Wait(project->Docs()->GetAll())), ElementsAre(50, 51, 52));
  // The last GetAll was served from the cache: the merge counts as a complete load.
  EXPECT_EQ(fake->Count(), 2u);
}

// A live add whose insert overlaps a full load keeps one object for the new key, the added
// one, whichever answer comes first.
TEST_F(DbList, AnAddOverlappingAFullLoadKeepsOneObjectPerKey) {
  for (const bool loadFirst : {true, false}) {
    SCOPED_TRACE(loadFirst ? "the load answers first" : "the insert answers first");
    project = LiveProject();
    ServeCount(1);
    service.OnInsert([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
    service.OnSearch([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
    // The second round's requests follow the first round's in the same fake, so this round's are
    // addressed from the count at its start.
    const std::size_t insert = fake->Count();
    auto doc = NewDoc();
    auto adding = project->Docs()->Add(doc);
    ASSERT_TRUE(fake->WaitForRequests(insert + 1));
    auto loading = project->Docs()->GetAll();
    ASSERT_TRUE(fake->WaitForRequests(insert + 2));
    // Key 100 is the one the held insert will be given, so the load can see the new row before the
    // add has learned its key.
    const std::string rows = Rows({ChildJson(50, 0), ChildJson(100, 1)});
    if (loadFirst) {
      fake->Answer(insert + 1, 200, rows);
      // The load caches an object of its own for key 100. When the insert then returns 100, the
      // added doc must take that object's place, since the caller holds doc and goes on working
      // with it.
      static_cast<void>(Wait(std::move(loading)));
      fake->Answer(insert, 200, "100");
      Wait(std::move(adding));
    } else {
      fake->Answer(insert, 200, "100");
      Wait(std::move(adding));
      fake->Answer(insert + 1, 200, rows);
      static_cast<void>(Wait(std::move(loading)));
    }
    const auto cached = Cached(*project->Docs());
    EXPECT_THAT(KeysOf(cached), ElementsAre(50, 100));
    ASSERT_EQ(cached.size(), 2u);
    // Compares the objects, not just their keys: a list with a loaded copy of row 100 would pass
    // the key check above.
    EXPECT_EQ(cached[1], doc);
    project.reset();
  }
}

// An operation still running when the client is destroyed fails like the client's own do.
TEST_F(DbList, AnOperationOutlivingTheClientFailsLikeTheClient) {
  project = LiveProject();
  service.OnCount([](const SeenRequest&) { return std::optional<HttpResponse>(); });  // answered by hand
  auto adding = project->Docs()->Add(NewDoc());
  ASSERT_TRUE(fake->WaitForRequests(1));
  // The add is waiting for its count when the client goes away. The answer that follows must end
  // it with the client's error, before it sends an insert or caches the child.
  client.reset();
  fake->Answer(0, 200, "0");
  try {
    Wait(std::move(adding));
    ADD_FAILURE() << "no InvalidOperationException";
  } catch (const Platform::InvalidOperationException& e) {
    EXPECT_EQ(e.Message(), "The database client was destroyed.");
  }
  EXPECT_EQ(project->Docs()->Count(), 0);
  EXPECT_EQ(service.CountOf(RequestKind::Insert), 0u);
}

TEST_F(DbList, GetFirstActiveRereadsCounterOnMissAndFailsWhenNothingMatches) {
  project = LiveProject(1);
  ServeRows({ChildJson(50, 0)});
  static_cast<void>(Wait(project->Docs()->TypedGetActive()));
  service.ClearSeen();

  // A match in the cache ends the call at once; the counter is read again just when nothing
  // matches.
  auto hit = Wait(project->Docs()->GetFirstActive([](const TestDoc& d) { return d.RowID() == 50; }));
  EXPECT_EQ(hit->RowID(), 50);
  EXPECT_TRUE(service.Seen().empty());

  // The re-read counter still agrees with the one cached child, so a reload could bring nothing
  // new and the call fails.
  ServeCounter("projectDocsCount", 1);
  EXPECT_THROW(static_cast<void>(Wait(project->Docs()->GetFirstActive([](const TestDoc&) { return false; }))),
               Platform::InvalidOperationException);
  EXPECT_EQ(service.CountOf(RequestKind::ColumnSearch), 1u);

  // The re-read counter says 2: the reload finds the child that was missing.
  ServeCounter("projectDocsCount", 2);
  ServeRows({ChildJson(50, 0), ChildJson(51, 1)});
  auto found = Wait(project->Docs()->GetFirstActive([](const TestDoc& d) { return d.RowID() == 51; }));
  EXPECT_EQ(found->RowID(), 51);
}

TEST_F(DbList, PermissionQuestionsGoThroughTheParentColumn) {
  project = NewProject();
  project->SetProjectDocsPID(77);
  auto& docs = project->Docs();
  EXPECT_EQ(docs->PermissionsID(), 77);
  docs->SetPermissionsID(78);
  EXPECT_EQ(project->ProjectDocsPID(), 78);

  // Passed by reference and changed by the call: the -1 is replaced with the list's own 78 before
  // the parent is asked, while a child's 5 further down is passed on as it is.
  std::int64_t pid = -1;
  static_cast<void>(docs->GetPermissionsInfo(typeid(TestDoc), pid, false));
  EXPECT_EQ(pid, 78);
  EXPECT_EQ(project->askedPid, 78);
  EXPECT_EQ(project->askedFromDbList, true);

  pid = 5;  // a child's own set wins
  static_cast<void>(docs->GetPermissionsInfo(typeid(TestDoc), pid, false));
  EXPECT_EQ(project->askedPid, 5);
}

// The handlers call back into the list from within the load. A lock that did not admit its own
// thread again would hang here instead of failing a check.
TEST_F(DbList, HandlersMayReadTheListWhileItHoldsItsLock) {
  project = LiveProject(2);
  auto& docs = project->Docs();
  std::vector<std::int32_t> seenCounts;
  auto setUp = docs->OnSetUpRow().Subscribe([&](auto& list, const auto& child) {
    seenCounts.push_back(list.Count());
    // The parent link is already in place when a row is set up, so handlers may rely on it.
    EXPECT_EQ(child->DbParent(), project);
    static_cast<void>(list.TypedActive());
  });
  auto changed = docs->OnChange().Subscribe([&](auto& list, const auto&) {
    seenCounts.push_back(list.Count());
    static_cast<void>(list.ElementAt(0));
    static_cast<void>(list.ActiveCount());
  });
  ServeRows({ChildJson(50, 0), ChildJson(51, 1)});
  EXPECT_EQ(Wait(docs->TypedGetActive()).size(), 2u);
  // Rows are set up one at a time and each is counted by then, giving 1 and 2. The load raises a
  // single change after both, which adds the last 2.
  EXPECT_THAT(seenCounts, ElementsAre(1, 2, 2));
}

}  // namespace
}  // namespace Kelvora::Client::Testing
