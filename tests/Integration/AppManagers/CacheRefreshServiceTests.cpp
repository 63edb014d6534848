// Cache loads at start-up against the test service, as one table over three catalogue roles:
// first starts with and without the whole table, expiry, a row changed by another client, a new
// row, a lost start time and a row deactivated since the previous start. A restart is a new
// client and database manager over the same data folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbRoleMaster;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class CacheRefresh : public ManagerServiceTest {
 protected:
  std::shared_ptr<DbRoleMaster> InsertRole(const std::string& name) {
    auto role = Client::DbRow::Create<DbRoleMaster>(DbStatusMasterKeys::Active);
    role->SetName(name);
    Wait(writer.Insert(role));
    return role;
  }
  static std::vector<std::string> Names(const Data::RowCache<DbRoleMaster>& cache) {
    std::vector<std::string> names;
    for (const auto& [key, row] : cache.Snapshot()) names.push_back(row->Name().value_or(""));
    return names;
  }
  // The names in the cache file, or nothing without a file.
  static std::optional<std::vector<std::string>> FileNames() {
    std::shared_ptr<Data::RowCache<DbRoleMaster>> saved;
    if (!FileUtils::Deserialize(Data::RowCache<DbRoleMaster>::Filename(), saved)) return std::nullopt;
    return Names(*saved);
  }

  std::vector<std::shared_ptr<DbRoleMaster>> roles;
};

struct CacheCase {
  const char* name;
  bool firstStart;  // no file and no previous start; otherwise a first start cached all three
  bool getAll;
  std::function<void()> between;  // what changes before the start under test
  std::size_t searches;
  // In the one search (literal tags as quotes; {prev}: the second before the previous start's).
  std::vector<std::string> whereHas;
  std::vector<std::string> names;  // the cache afterwards, key order; the file holds the same
};

TEST_F(CacheRefresh, StartUpLoadsFetchOnlyWhatChanged) {
  const std::vector<CacheCase> cases{
      {"first start, whole table", true, true, {}, 1, {" WHERE rm5.status >= 1"}, {"Alpha", "Beta", "Gamma"}},
      {"first start, read as used", true, false, {}, 0, {}, {}},
      {"every entry older than a day",
       false,
       false,
       [] { Data::CacheClock::Advance(Platform::TimeSpan(1, 0, 0, 1)); },
       0,
       {},
       {}},
      {"one of three changed by another client",
       false,
       false,
       [this] {
         roles[1]->SetName("Beta 2");
         ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
       },
       1,
       {"rm5.lastUpdated > {prev}", "rm5.rowID = ANY ('{1,2,3}')"},
       {"Alpha", "Beta 2", "Gamma"}},
      {"a new row joins a whole-table cache",
       false,
       true,
       [this] { InsertRole("Delta"); },
       1,
       {"rm5.lastUpdated > {prev}"},
       {"Alpha", "Beta", "Gamma", "Delta"}},
      {"a lost start time: every row counts as changed",
       false,
       false,
       [] {
         // Changed on the service without a new stamp: only a fetch of every row sees it.
         Sql("UPDATE \"rm5\" SET \"name\" = 'Alpha 2' WHERE \"rowid\" = 1");
         FileUtils::DeleteFile(Settings::LastOpenedTimeFile);
       },
       1,
       {"rm5.lastUpdated > '0001-01-01T00:00:00'", "rm5.rowID = ANY ('{1,2,3}')"},
       {"Alpha 2", "Beta", "Gamma"}},
      {"a row deactivated since the previous start leaves the cache",
       false,
       true,
       [this] {
         roles[2]->SetStatus(DbStatusMasterKeys::Inactive);
         ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
       },
       1,
       {"rm5.lastUpdated > {prev}"},
       {"Alpha", "Beta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DevService::Testing::DevServiceEnvironment::Instance().Reset();
    FileUtils::ClearSaveFiles(ClearScope::AllFolders);
    Data::RowCacheManager::Reset();
    Data::CacheClock::Pin(Platform::DateTime::Now());
    roles.clear();
    for (const char* name : {"Alpha", "Beta", "Gamma"}) roles.push_back(InsertRole(name));
    Age("rm5");
    std::string previous = "'0001-01-01T00:00:00'";
    std::shared_ptr<AppManager::DatabaseManager> first;
    if (!c.firstStart) {
      first = NewStart();
      ASSERT_EQ(Wait(first->GetUpdatedCache<DbRoleMaster>(true))->Count(), 3U);
      previous = Client::Utilities::ToSqlString(SetPreviousStart() - Platform::TimeSpan(0, 0, 1));
    }
    if (c.between) c.between();

    const auto database = NewStart();
    const auto cache = Wait(database->GetUpdatedCache<DbRoleMaster>(c.getAll, nullptr, true));
    const auto searches = transport->Searches();
    ASSERT_EQ(searches.size(), c.searches);
    for (std::string text : c.whereHas) {
      if (const auto at = text.find("{prev}"); at != std::string::npos) text.replace(at, 6, previous);
      EXPECT_THAT(Client::Utilities::RemoveSafeStringGuard(searches[0]), HasSubstr(text));
    }
    EXPECT_THAT(Names(*cache), ElementsAreArray(c.names));
    EXPECT_EQ(cache->Expires(), !c.getAll);
    if (c.names.empty()) {
      EXPECT_FALSE(std::filesystem::exists(DataPath() / Data::RowCache<DbRoleMaster>::Filename()));
    } else {
      EXPECT_THAT(FileNames().value_or(std::vector<std::string>{}), ElementsAreArray(c.names));
    }
    for (const auto& [key, row] : cache->Snapshot()) {
      // Every entry was read by this start, and the client answers the cached object itself.
      EXPECT_EQ(cache->LastAccess(key)->Ticks(), Data::CacheClock::Now().Ticks()) << key;
      EXPECT_EQ(Wait(database->Client()->GetRow<DbRoleMaster>(key)), row) << key;
    }
    EXPECT_EQ(transport->Searches().size(), c.searches);
  }
}

// Stamps carry whole seconds. The previous start loaded the table in the second of its start
// time, and one row changed in that same second afterwards: the next start fetches it. A row of
// that second held unchanged comes back too, but is no change: with nothing else changed the
// file of a whole table stays as it is.
TEST_F(CacheRefresh, AChangeInTheSecondOfThePreviousStartIsFetched) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) roles.push_back(InsertRole(name));
  Age("rm5");
  const auto previousStart = Platform::DateTime::UtcNow() - Platform::TimeSpan(1, 0, 0);
  const auto second = Client::Utilities::ToSqlString(previousStart);  // its whole second
  Sql("UPDATE \"rm5\" SET \"lastupdated\" = " + second + " WHERE \"rowid\" IN (1, 2)");
  ASSERT_EQ(Wait(NewStart()->GetUpdatedCache<DbRoleMaster>(true))->Count(), 3U);  // that start's load
  FileUtils::Serialize(Settings::LastOpenedTimeFile, previousStart);
  Sql("UPDATE \"rm5\" SET \"name\" = 'Beta 2', \"lastupdated\" = " + second + " WHERE \"rowid\" = 2");
  int writes = 0;
  FileUtils::SetBeforeRenameHook([&writes](const std::filesystem::path& target) {
    if (target.filename() == Data::RowCache<DbRoleMaster>::Filename()) ++writes;
  });

  for (const int start : {1, 2}) {
    SCOPED_TRACE(start);
    Data::RowCacheManager::Reset();
    const auto database = NewStart();
    const auto cache = Wait(database->GetUpdatedCache<DbRoleMaster>(true));
    EXPECT_THAT(Names(*cache), ElementsAreArray({"Alpha", "Beta 2", "Gamma"}));
    const auto searches = transport->Searches();
    ASSERT_EQ(searches.size(), 1U);
    EXPECT_THAT(Client::Utilities::RemoveSafeStringGuard(searches[0]),
                HasSubstr("rm5.lastUpdated > " +
                          Client::Utilities::ToSqlString(previousStart - Platform::TimeSpan(0, 0, 1))));
    // The first start saves the change; the second finds the same two rows of that second
    // unchanged and leaves the file alone.
    EXPECT_EQ(writes, 1);
  }
  EXPECT_THAT(FileNames().value_or(std::vector<std::string>{}), ElementsAreArray({"Alpha", "Beta 2", "Gamma"}));
}

// A refresh writes into the object the cache holds, so whoever holds it sees the change.
TEST_F(CacheRefresh, AChangedRowIsRefreshedInTheHeldObject) {
  for (const char* name : {"Alpha", "Beta", "Gamma"}) roles.push_back(InsertRole(name));
  const auto database = NewStart();
  const auto cache = Wait(database->GetUpdatedCache<DbRoleMaster>(true));
  const auto held = cache->TryGet(roles[0]->RowID());
  ASSERT_NE(held, nullptr);
  roles[0]->SetName("Alpha 2");
  ASSERT_TRUE(Wait(writer.WaitUntilFinished()).empty());
  Wait(database->GetNew<DbRoleMaster>());
  EXPECT_EQ(held->Name(), "Alpha 2");
  EXPECT_EQ(cache->TryGet(roles[0]->RowID()), held);
}

}  // namespace
}  // namespace Kelvora::App::Testing
