// Row caches against the test service: a cache filled by one client's search, saved, read back
// into a second client's cache and refreshed in place by that client's next search.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DevService/Testing/DevServiceEnvironment.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "tests/Integration/ServiceTestSupport.h"
#include "tests/Kelvora.App/AppTestSupport.h"

namespace Kelvora::App::Data {
namespace {

using Client::KelvoraClient;
using Client::ServiceTesting::Columns;
using Client::ServiceTesting::Wait;
using Client::Tables::DbESRBMaster;

// Checks that a row cache keeps its keys, column values and access times through a save and a
// read, and that a later search writes into the row objects already cached. The fixture resets the
// service and the static cache manager, then one test carries the same rows from the first
// client's search to the saved file, the restored cache and the second client.
[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class RowCacheService : public Testing::AppTest {
 protected:
  RowCacheService() {
    DevService::Testing::DevServiceEnvironment::Instance().Reset();
    RowCacheManager::Reset();
  }
  ~RowCacheService() override { RowCacheManager::Reset(); }
  static std::string BaseUrl() { return DevService::Testing::DevServiceEnvironment::Instance().BaseUrl(); }
};

TEST_F(RowCacheService, ContentRatingsSurviveARestartAndRefreshInPlace) {
  KelvoraClient first(BaseUrl());
  auto cache = RowCache<DbESRBMaster>::Create(false);
  // The cache is attached before the search, because the search is what fills it; the counts below
  // compare the rows returned with those cached.
  first.AddRowCache<DbESRBMaster>(cache);
  const auto rows = Wait(first.SearchRows<DbESRBMaster>(nullptr, false));
  ASSERT_EQ(rows.size(), 8U);
  ASSERT_EQ(cache->Count(), 8U);
  cache->Save();

  std::shared_ptr<RowCache<DbESRBMaster>> restored;
  ASSERT_TRUE(FileUtils::Deserialize(RowCache<DbESRBMaster>::Filename(), restored));
  // The keys have a gap: 0 to 6, then 9, eight in all.
  EXPECT_EQ(restored->Keys(), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 9}));
  const auto saved = cache->Snapshot();
  const auto read = restored->Snapshot();
  ASSERT_EQ(read.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const auto key = saved[i].first;
    EXPECT_EQ(read[i].first, key);
    EXPECT_EQ(Columns(*read[i].second), Columns(*saved[i].second));
    // Ticks and kind are compared separately, as equal ticks alone would not show that the kind of
    // time was kept.
    EXPECT_EQ(restored->LastAccess(key)->Ticks(), cache->LastAccess(key)->Ticks());
    EXPECT_EQ(restored->LastAccess(key)->Kind(), cache->LastAccess(key)->Kind());
  }

  // A stale column in the read-back cache: the second client's search refreshes the cached
  // objects in place.
  const auto stale = restored->TryGet(2);
  ASSERT_NE(stale, nullptr);
  const auto serverName = stale->Name();
  Client::RowType::Of<DbESRBMaster>().Populate(nlohmann::json{{"name", "stale"}}, *stale);
  KelvoraClient second(BaseUrl());
  second.AddRowCache<DbESRBMaster>(restored);
  // The snapshot holds shared pointers, so the old objects stay alive and an equal pointer after
  // the search means the same object.
  const auto before = restored->Snapshot();
  const auto again = Wait(second.SearchRows<DbESRBMaster>(nullptr, false));
  ASSERT_EQ(again.size(), 8U);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(restored->Snapshot()[i].second, before[i].second);
  EXPECT_EQ(restored->TryGet(2), stale);
  EXPECT_EQ(stale->Name(), serverName);
  EXPECT_THAT(again, ::testing::Contains(stale));
}

}  // namespace
}  // namespace Kelvora::App::Data
