// Child-row lists against the test service: a project-like parent inserted with its children,
// a child the service refuses, concurrent adds, and the keyed index over a reloaded list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectDocs.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Integration/ServiceTestSupport.h"
#include "tests/Kelvora.Client/Lists/ListTestRows.h"

namespace Kelvora::Client::Testing {
namespace {

using namespace ServiceTesting;

using namespace std::chrono_literals;
using Keys = DbStatusMasterKeys;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class DbListService : public ServiceTest {
 protected:
  std::shared_ptr<TestProject> NewProject() {
    auto p = DbRow::Create<TestProject>(Keys::Active);
    p->SetName("Bridge");
    p->CreateDbLists(client);
    return p;
  }
  static std::shared_ptr<TestDoc> NewDoc(std::string name) {
    auto doc = DbRow::Create<TestDoc>(Keys::Active);
    doc->SetName(std::move(name));
    return doc;
  }
  // The project's column as the service holds it, read by a client of its own.
  static std::int32_t ServerColumn(std::int64_t key, const ColumnInfo& column) {
    KelvoraClient reader(BaseUrl());
    std::vector<ColumnInfo> columns{column};
    auto parts = Wait(
        reader.SearchColumns(WhereQuery::From(DbRow::GetPKeyCondition<Tables::DbProjectMaster>(key)), false, columns));
    EXPECT_EQ(parts.size(), 1u);
    return parts.empty() ? -1 : parts.front().Get<std::int32_t>(column);
  }
  // The numbers of the project's documents on the service, ascending.
  static std::vector<std::int32_t> ServerDocNums(std::int64_t key) {
    KelvoraClient reader(BaseUrl());
    auto docs = Wait(reader.SearchRows<Tables::DbProjectDocs>(
        WhereQuery::From(Tables::DbProjectDocs::GetParentCondition(key)), false));
    std::vector<std::int32_t> nums;
    for (const auto& d : docs) nums.push_back(d->Num());
    std::sort(nums.begin(), nums.end());
    return nums;
  }
  void Settle() { EXPECT_TRUE(Wait(client.WaitUntilFinished()).empty()); }

  KelvoraClient client{BaseUrl()};
};

TEST_F(DbListService, ParentInsertedWithThreeChildrenEndsWithCounterThree) {
  auto project = NewProject();
  for (const char* name : {"plan", "budget", "minutes"}) Wait(project->Docs()->Add(NewDoc(name)));

  Wait(client.Insert(project));
  Settle();

  EXPECT_EQ(ServerColumn(project->RowID(), Tables::DbProjectMaster::ProjectDocsCountColumn()), 3);
  EXPECT_THAT(ServerDocNums(project->RowID()), ::testing::ElementsAre(0, 1, 2));
  // Counter and cache agree: reading the active documents asks nothing and finds all three.
  EXPECT_EQ(Wait(project->Docs()->TypedGetActive()).size(), 3u);
}

TEST_F(DbListService, RefusedChildLeavesTheServerCounterRight) {
  auto project = NewProject();
  for (const char* name : {"plan", "budget", "minutes"}) Wait(project->Docs()->Add(NewDoc(name)));
  project->Docs()->ElementAt(1)->SetRefused(true);

  EXPECT_THROW(Wait(client.Insert(project)), HttpRequestException);
  Settle();
  EXPECT_EQ(ServerColumn(project->RowID(), Tables::DbProjectMaster::ProjectDocsCountColumn()), 2);
  EXPECT_EQ(project->Docs()->Count(), 2);

  // A refused add on the live list raises nothing either.
  auto refused = NewDoc("draft");
  refused->SetRefused(true);
  EXPECT_THROW(Wait(project->Docs()->Add(refused)), HttpRequestException);
  Settle();
  EXPECT_EQ(ServerColumn(project->RowID(), Tables::DbProjectMaster::ProjectDocsCountColumn()), 2);

  // A fresh client agrees with the service: its reads of the project's documents succeed.
  KelvoraClient other(BaseUrl());
  auto again = Wait(other.GetRow<TestProject>(project->RowID()));
  EXPECT_EQ(Wait(again->Docs()->TypedGetActive()).size(), 2u);
}

TEST_F(DbListService, TenConcurrentAddsGetTenDistinctNumbers) {
  auto project = NewProject();
  Wait(client.Insert(project));

  std::vector<std::shared_ptr<TestDoc>> docs;
  for (int i = 0; i < 10; ++i) docs.push_back(NewDoc("doc " + std::to_string(i)));
  std::vector<std::thread> threads;
  for (const auto& doc : docs) threads.emplace_back([&, doc] { Wait(project->Docs()->Add(doc)); });
  for (auto& t : threads) t.join();
  Settle();

  EXPECT_THAT(ServerDocNums(project->RowID()), ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  EXPECT_EQ(ServerColumn(project->RowID(), Tables::DbProjectMaster::ProjectDocsCountColumn()), 10);
}

TEST_F(DbListService, KeyedIndexStaysInStepWithAddsAndRemovals) {
  auto project = NewProject();
  Wait(client.Insert(project));
  auto byPhoto = DbListIndex<std::int64_t, TestPhoto>::Create(project->Photos(),
                                                              [](const TestPhoto& p) { return p.MemberPhotoID(); });
  for (std::int64_t key : {7, 9, 11}) {
    auto photo = DbRow::Create<TestPhoto>(Keys::Active);
    photo->SetMemberPhotoID(key);
    Wait(project->Photos()->Add(photo));
    EXPECT_EQ(byPhoto->Item(key), photo);
  }
  byPhoto->Item(9)->SetStatus(Keys::Inactive);
  Settle();
  EXPECT_EQ(ServerColumn(project->RowID(), Tables::DbProjectMaster::ProjectPhotosCountColumn()), 2);

  // Another client loads the active photos through its own index: the removed one is gone.
  KelvoraClient other(BaseUrl());
  auto again = Wait(other.GetRow<TestProject>(project->RowID()));
  EXPECT_THAT(again->ProjectPhotosOrderList()->Snapshot(), ::testing::ElementsAre(0, 2));
  auto index = DbListIndex<std::int64_t, TestPhoto>::Create(again->Photos(),
                                                            [](const TestPhoto& p) { return p.MemberPhotoID(); });
  auto loaded = Wait(index->GetActive());
  std::shared_ptr<TestPhoto> found;
  EXPECT_TRUE(loaded->TryGetValue(7, found));
  EXPECT_TRUE(loaded->TryGetValue(11, found));
  EXPECT_EQ(found->Num(), 2);
  EXPECT_FALSE(loaded->TryGetValue(9, found));
}

}  // namespace
}  // namespace Kelvora::Client::Testing
