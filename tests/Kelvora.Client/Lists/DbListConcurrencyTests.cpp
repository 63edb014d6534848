// DbList and DbListIndex used from many threads at once (run under the thread sanitizer too):
// concurrent adds against a service that counts what it stored, status changes on several
// threads while adds and lookups go on, a parent's lists built on first use from several threads
// while the parent is registered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <set>
#include <thread>
#include <vector>

#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberEmails.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "ListFixture.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::Client::Testing {
namespace {

using Keys = DbStatusMasterKeys;

class DbListConcurrency : public ListFixture {
 protected:
  // Without TZ the C library re-reads its zone on every local-time conversion, under a lock
  // of its own that the thread sanitizer cannot see; a pinned zone is read once, here.
  void SetUp() override {
    if (std::getenv("TZ") == nullptr) setenv("TZ", "UTC", 1);
    tzset();
    static_cast<void>(Platform::DateTime::Now().ToUniversalTime());
  }

  // A service that counts the children it stored: the count a later add reads includes them.
  void CountStoredChildren(std::int64_t initial) {
    stored_.store(initial);
    service.OnCount([this](const SeenRequest&) { return ScriptedService::Ok(std::to_string(stored_.load())); });
    service.OnInsert([this](const SeenRequest&) { return ScriptedService::Ok(std::to_string(1000 + stored_++)); });
  }
  std::atomic<std::int64_t> stored_{0};
};

TEST_F(DbListConcurrency, ConcurrentAddsGetDistinctNumbers) {
  project = LiveProject();
  CountStoredChildren(0);
  std::vector<std::shared_ptr<TestDoc>> docs;
  for (int i = 0; i < 10; ++i) docs.push_back(NewDoc());

  std::vector<std::thread> threads;
  for (const auto& doc : docs) threads.emplace_back([&, doc] { Wait(project->Docs()->Add(doc)); });
  for (auto& t : threads) t.join();
  Settle();

  std::set<std::int32_t> nums;
  for (const auto& doc : docs) nums.insert(doc->Num());
  EXPECT_EQ(nums.size(), 10u);
  EXPECT_EQ(*nums.rbegin(), 9);
  EXPECT_EQ(project->ProjectDocsCount(), 10);
  for (std::int32_t i = 0; i < 10; ++i) EXPECT_EQ(project->Docs()->ElementAt(i)->Num(), i);
}

TEST_F(DbListConcurrency, StatusChangesAddsAndLookupsOnManyThreads) {
  constexpr int kLoaded = 40;
  std::vector<std::int32_t> order;
  std::vector<nlohmann::json> rows;
  for (int i = 0; i < kLoaded; ++i) {
    order.push_back(i);
    rows.push_back(ChildJson(500 + i, i, 1, kProjectKey, 500 + i));
  }
  project = LiveProject(0, kLoaded, order);
  ServeRows(rows);
  auto index = DbListIndex<std::int64_t, TestPhoto>::Create(project->Photos(),
                                                            [](const TestPhoto& p) { return p.MemberPhotoID(); });
  auto loaded = Wait(project->Photos()->GetAll());
  ASSERT_EQ(loaded.size(), static_cast<std::size_t>(kLoaded));
  CountStoredChildren(kLoaded);

  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < kLoaded; i += 4) loaded[static_cast<std::size_t>(i)]->SetStatus(Keys::Inactive);
    });
  }
  threads.emplace_back([&] {
    for (int i = 0; i < 5; ++i) Wait(project->Photos()->Add(NewPhoto(Keys::Active, 900 + i)));
  });
  std::thread reader([&] {
    std::shared_ptr<TestPhoto> found;
    while (!done.load()) {
      static_cast<void>(index->TryGetValue(510, found));
      // Rows are not locked, so the reader leaves the statuses being written alone.
      static_cast<void>(project->Photos()->Count());
      static_cast<void>(project->Photos()->ActiveCount());
      static_cast<void>(project->Photos()->ElementAt(0)->Num());
    }
  });
  for (auto& t : threads) t.join();
  done = true;
  reader.join();
  Settle();

  EXPECT_EQ(project->ProjectPhotosCount(), 5);
  EXPECT_THAT(project->ProjectPhotosOrderList()->Snapshot(), ::testing::ElementsAre(40, 41, 42, 43, 44));
  EXPECT_EQ(project->Photos()->Count(), kLoaded + 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(index->Item(900 + i)->Num(), kLoaded + i);
}

// Threads ask a role's lists and index for the first time while another registers the role:
// one set of lists is built, and every list is live (its disagreeing counter makes it load).
TEST_F(DbListConcurrency, FirstUseOnManyThreadsBuildsOneLiveSetWhileTheRowIsRegistered) {
  service.OnSearch([](const SeenRequest&) {
    return ScriptedService::Ok(R"([{"rowID":7,"parentID":4200,"num":0,"status":1,"email":"a@b.c"}])");
  });
  for (int round = 0; round < 20; ++round) {
    auto role = DbRow::Create<Tables::DbMemberRoleMaster>(Keys::Active);
    role->SetMemberRoleID(4200);
    role->SetMemberEmailsCount(1);
    role->CreateDbLists(*client);
    std::atomic<bool> go{false};
    std::vector<std::vector<std::shared_ptr<IDbList>>> seen(6);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
      while (!go.load()) {
      }
      client->Register(role);
    });
    for (std::size_t t = 0; t < seen.size(); ++t) {
      threads.emplace_back([&, t] {
        while (!go.load()) {
        }
        if (t % 2 == 1) static_cast<void>(role->MemberConnectionsByMember());
        seen[t] = role->GetDbLists();
      });
    }
    go = true;
    for (auto& t : threads) t.join();

    ASSERT_EQ(seen[0].size(), 13u);
    for (const auto& lists : seen) EXPECT_EQ(lists, seen[0]);
    EXPECT_EQ(role->MemberConnectionsByMember()->List(), role->MemberConnectionsList());
    EXPECT_EQ(Wait(role->MemberEmailsList()->TypedGetActive()).size(), 1u) << "round " << round;
  }
}

}  // namespace
}  // namespace Kelvora::Client::Testing
