/*
 * Keeps table rows in caches that stamp each entry with its last use, drop what has been idle for
 * more than a day, and save to and read from a file. Time comes from CacheClock, which most tests
 * pin and advance so that ages are exact to the tick. Caches enter the RowCacheManager registry
 * when they are made or read back, and the registry can clean them together. Clock and registry
 * are shared by the whole process, so the fixture restores them around each test. The last test
 * leaves the clock running and uses caches from many threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Kelvora.App/Data/CacheClock.h"
#include "Kelvora.App/Data/DatedValue.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Platform/Async/SyncWait.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.Client/Client/FakeTransport.h"

namespace Kelvora::App::Data {
namespace {

namespace fs = std::filesystem;
using Client::RowType;
using Client::Tables::DbESRBMaster;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbMemberData;
using Platform::DateTime;
using Platform::TimeSpan;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Local kind matters: the stamps of a saved cache are expected to come back as Local.
const DateTime kT0(2026, 12, 25, 12, 0, 0, Platform::DateTimeKind::Local);
const TimeSpan kDay(1, 0, 0, 0);
// The smallest step of a TimeSpan. An age of kDay stays in the cache, kDay + kTick is the youngest
// that goes.
const TimeSpan kTick(1);
TimeSpan Days(int days) { return TimeSpan(days, 0, 0, 0); }

// Fills a list, a flag, a number and a text with quotation marks, so the saved form has several
// value kinds and something to escape. The key goes into the name: Field(5) is called "Field 5".
std::shared_ptr<DbFieldMaster> Field(std::int64_t key, const std::string& name = "Field") {
  return Testing::FieldRow({{"rowID", key},
                            {"name", name + " " + std::to_string(key)},
                            {"featureMasterIDList", {1, 2}},
                            {"value1", "Value \"one\""},
                            {"maxCharacters", 40},
                            {"isOrgOnly", true},
                            {"status", 1}});
}

// Two separate row objects are compared through their column values. The writer is that of
// DbFieldMaster, so the row passed in has to be of that table.
nlohmann::json JsonOf(const Client::DbRow& row) {
  nlohmann::json json = nlohmann::json::object();
  RowType::Of<DbFieldMaster>().Write(row, json);
  return json;
}

std::string ReadText(const fs::path& file) {
  // Binary mode keeps line ends as they are, so the text is exactly what was written.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RowCacheTest : public Testing::AppTest {
 protected:
  // Caches registered by an earlier test would otherwise be cleaned and listed along with this
  // test's own.
  RowCacheTest() { RowCacheManager::Reset(); }
  ~RowCacheTest() override {
    // Done in the destructor, so the clock is released even when a failed assertion leaves the
    // test early.
    CacheClock::Unpin();
    RowCacheManager::Reset();
  }
  // A cache whose entries were last used `ages` before kT0; the clock is left at kT0.
  std::shared_ptr<RowCache<DbFieldMaster>> CacheAged(bool expires, const std::vector<TimeSpan>& ages) {
    auto cache = RowCache<DbFieldMaster>::Create(expires);
    for (std::size_t i = 0; i < ages.size(); ++i) {
      // The clock is set before Add, because Add stamps the entry with the current time. Keys
      // count from 1 in the order of the ages: {Days(2), TimeSpan(1, 0, 0)} gives key 1 last used
      // on 23 December at noon and key 2 on 25 December at 11:00.
      CacheClock::Pin(kT0 - ages[i]);
      cache->Add(Field(static_cast<std::int64_t>(i + 1)));
    }
    CacheClock::Pin(kT0);
    return cache;
  }
  // The name is spelt out here, so a cache saved under another name would show up as a missing
  // file.
  [[nodiscard]] fs::path CacheFile() const { return DataPath() / "fm2.cache"; }
};

TEST_F(RowCacheTest, CleanExpiredDropsWhatWasNotUsedForMoreThanADay) {
  struct Case {
    const char* name;
    bool expires;
    bool saveIfChanged;
    std::vector<TimeSpan> ages;
    std::vector<std::int64_t> kept;
    std::vector<std::string> info;
    std::size_t savedEntries;  // entries in the file afterwards (0: no file)
  };
  // "all stale" empties the cache, and saving an empty cache removes its file. "no save" drops key
  // 1 from memory while the file keeps both entries. "exactly a day" lies on the limit and loses
  // nothing.
  const std::vector<Case> cases{
      {"all stale", true, true, {kDay + kTick, Days(3)}, {}, {"Expired DbFieldMaster: 2 items"}, 0},
      {"not expiring", false, true, {Days(10), Days(30)}, {1, 2}, {}, 2},
      {"no save", true, false, {kDay + kTick, TimeSpan(0)}, {2}, {"Expired DbFieldMaster: 1 items"}, 2},
      {"exactly a day", true, true, {kDay, kDay - kTick}, {1, 2}, {}, 2},
      {"one of two", true, true, {Days(2), TimeSpan(1, 0, 0)}, {2}, {"Expired DbFieldMaster: 1 items"}, 1},
  };
  for (const auto& c : cases) {
    auto cache = CacheAged(c.expires, c.ages);
    // Puts both entries into the file first, so its later content tells whether CleanExpired saved
    // again.
    cache->Save();
    log.Clear();
    cache->CleanExpired(c.saveIfChanged);
    EXPECT_EQ(cache->Keys(), c.kept) << c.name;
    EXPECT_EQ(log.Of(Platform::LogKind::Info), c.info) << c.name;
    if (c.savedEntries == 0) {
      EXPECT_FALSE(fs::exists(CacheFile())) << c.name;
    } else {
      std::shared_ptr<RowCache<DbFieldMaster>> saved;
      ASSERT_TRUE(FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), saved)) << c.name;
      EXPECT_EQ(saved->Count(), c.savedEntries) << c.name;
    }
    // Each case must start without a file. Removing one that is already gone is not an error.
    fs::remove(CacheFile());
  }
  // The registry cleans every expiring cache and keeps the others.
  auto expiring = CacheAged(true, {Days(2)});
  // Both entries are two days old at kT0, so the expiry flag is the only difference between the
  // two caches. Neither is handed to the registry here, since Create has already entered them.
  auto keeping = CacheAged(false, {Days(2)});
  RowCacheManager::CleanExpired();
  EXPECT_EQ(expiring->Count(), 0U);
  EXPECT_EQ(keeping->Count(), 1U);
}

TEST_F(RowCacheTest, ReadingAnEntryStampsItAndContainsKeyDoesNot) {
  auto cache = CacheAged(true, {TimeSpan(0), TimeSpan(0), TimeSpan(0), TimeSpan(0)});
  // Entries 1 and 2 are read at twelve hours and then left for thirteen, well within a day.
  // Entries 3 and 4 keep the stamp kT0 and are 25 hours old when CleanExpired runs.
  CacheClock::Advance(TimeSpan(12, 0, 0));
  EXPECT_NE(cache->TryGetValue(1), nullptr);
  EXPECT_NE(cache->Get(2), nullptr);
  EXPECT_TRUE(cache->ContainsKey(3));
  // For a missing key TryGetValue gives null, while Get throws.
  EXPECT_EQ(cache->TryGetValue(99), nullptr);
  EXPECT_THROW((void)cache->Get(99), Platform::KeyNotFoundException);
  EXPECT_EQ(cache->LastAccess(1), kT0 + TimeSpan(12, 0, 0));
  // Asking for the stamp is no use either: entry 3 still has kT0 and is dropped below.
  EXPECT_EQ(cache->LastAccess(3), kT0);
  CacheClock::Advance(TimeSpan(13, 0, 0));
  cache->CleanExpired(false);
  EXPECT_EQ(cache->Keys(), (std::vector<std::int64_t>{1, 2}));

  // Stamped on construction, 25 hours after kT0. With the day added below, the conversion happens
  // 49 hours after kT0, which is two days and one hour: 27 December, 1 PM.
  DatedValue<std::shared_ptr<DbFieldMaster>> dated(Field(5));
  CacheClock::Advance(kDay);
  std::shared_ptr<DbFieldMaster> row = dated;  // the conversion is a use
  EXPECT_EQ(row->RowID(), 5);
  EXPECT_EQ(dated.LastAccess(), kT0 + TimeSpan(2, 1, 0, 0));
  EXPECT_EQ(DatedValue<std::shared_ptr<DbFieldMaster>>::ValueOf(nullptr), nullptr);
  EXPECT_EQ(DatedValue<std::int64_t>(7).ToString(), "LastAccess: 12/27/2026 1:00:00 PM, value: 7");
}

TEST_F(RowCacheTest, ASavedCacheReadsBackExactlyAndExpiresOnlyWhenTold) {
  // One entry is old enough to expire, the other is a millisecond old, so a stamp saved in whole
  // seconds would not read back equal.
  auto cache = CacheAged(true, {TimeSpan(3, 0, 0, 0), TimeSpan(0, 0, 0, 0, 1)});
  // Added last but first in the file, because entries are kept in ascending key order: -7, 1, 2.
  cache->Add(Field(-7, "Negative"));
  cache->Save();
  const auto text = ReadText(CacheFile());
  EXPECT_TRUE(text.starts_with(R"({"type":"RowCache<DbFieldMaster>","value":[{"key":-7,"lastAccess":{"ticks":)"))
      << text;

  std::shared_ptr<RowCache<DbFieldMaster>> read;
  ASSERT_TRUE(FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), read));
  // The expiry flag is not restored from the file. The saved cache had it on, the one read back
  // has it off until SetExpires is called.
  EXPECT_FALSE(read->Expires());
  EXPECT_EQ(read->Keys(), cache->Keys());
  for (const auto& [key, row] : cache->Snapshot()) {
    EXPECT_EQ(read->LastAccess(key)->Ticks(), cache->LastAccess(key)->Ticks());
    EXPECT_EQ(read->LastAccess(key)->Kind(), Platform::DateTimeKind::Local);
  }
  const auto original = cache->Snapshot();
  // Taking a snapshot does not count as a use, otherwise entry 1 would get a fresh stamp and
  // survive the cleaning below.
  const auto restored = read->Snapshot();
  for (std::size_t i = 0; i < original.size(); ++i) EXPECT_EQ(JsonOf(*restored[i].second), JsonOf(*original[i].second));

  // Entry 1 is three days old but stays while the flag is off. The same call after
  // SetExpires(true) removes it alone.
  read->CleanExpired(true);
  EXPECT_EQ(read->Count(), 3U);
  read->SetExpires(true);
  read->CleanExpired(true);
  EXPECT_EQ(read->Keys(), (std::vector<std::int64_t>{-7, 2}));
  // A cache that came from a file is registered as well. The cast is needed because the registry
  // holds interface pointers.
  EXPECT_THAT(RowCacheManager::Caches(), ::testing::Contains(std::static_pointer_cast<IRowCache>(read)));

  // Emptied, the cache deletes its file and writes none.
  read->Clear();
  read->Save();
  EXPECT_FALSE(fs::exists(CacheFile()));
  // Nothing else is left in the folder either, such as a temporary file from saving.
  EXPECT_TRUE(fs::is_empty(DataPath()));
}

TEST_F(RowCacheTest, AddRefusesAPresentKeyAndAnotherTable) {
  auto cache = RowCache<DbFieldMaster>::Create(false);
  cache->Add(Field(1));
  try {
    cache->Add(Field(1));
    FAIL();
  } catch (const Platform::ArgumentException& e) {
    EXPECT_EQ(e.Message(), "An item with the same key has already been added. Key: 1");
  }
  // Id 2 is still free in the cache, so the table is the only reason to refuse this row.
  auto rating = RowType::Of<DbESRBMaster>().Read(nlohmann::json{{"rowID", 2}, {"name", "E"}});
  try {
    cache->Add(rating);
    FAIL();
  } catch (const Platform::InvalidCastException& e) {
    EXPECT_EQ(e.Message(), "Unable to cast object of type 'DbESRBMaster' to type 'DbFieldMaster'.");
  }
  // Both refusals happen before anything is stored, and the first row stays.
  EXPECT_EQ(cache->Count(), 1U);
}

TEST_F(RowCacheTest, AnUnreadableCacheFileCountsAsMissing) {
  // In order: an entry without a row, a key 2 over a row with id 3, negative ticks, a kind in the
  // wrong letter case, and an object where a list is expected.
  for (const char* value : {R"([{"key":1,"lastAccess":{"ticks":1,"kind":"Local"}}])",
                            R"([{"key":2,"lastAccess":{"ticks":1,"kind":"Local"},"row":{"rowID":3}}])",
                            R"([{"key":1,"lastAccess":{"ticks":-1,"kind":"Local"},"row":{"rowID":1}}])",
                            R"([{"key":1,"lastAccess":{"ticks":1,"kind":"local"},"row":{"rowID":1}}])", R"({})"}) {
    std::ofstream(CacheFile()) << R"({"type":"RowCache<DbFieldMaster>","value":)" << value << "}";
    log.Clear();
    std::shared_ptr<RowCache<DbFieldMaster>> read;
    EXPECT_FALSE(FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), read)) << value;
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(log.Warnings().size(), 1U) << value;
    // The unreadable file is deleted, so the next read finds none instead of failing on it again.
    EXPECT_FALSE(fs::exists(CacheFile()));
  }
  // The empty list is valid in itself. The type name alone, which belongs to another table, makes
  // the file unusable.
  std::ofstream(CacheFile()) << R"({"type":"RowCache<DbESRBMaster>","value":[]})";
  std::shared_ptr<RowCache<DbFieldMaster>> read;
  EXPECT_FALSE(FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), read));
}

// A member-account cache saves through its own row writer: the signed-in member's verifiers are
// kept, another member's are saved as null, and the file reads back as any other cache.
TEST_F(RowCacheTest, ARowWriterGivesTheSavedFormOfItsTable) {
  const std::string hash = "$pbkdf2-sha256$i=1000$c2FsdHNhbHRzYWx0c2FsdA$a2V5a2V5a2V5";
  const std::string temporary = "$pbkdf2-sha256$i=1000$dGVtcHRlbXB0ZW1wdGVtcA$dGVtcA";
  // True when the first and the last place of the text are the same, so it occurs exactly once.
  const auto once = [](const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos && text.find(part) == text.rfind(part);
  };
  auto cache = RowCache<DbMemberData>::Create(false);
  for (const std::int64_t member : {42, 43}) {
    // Both members get the same hash and temporary password. Finding each text once in the file
    // therefore means that one row has lost it, and the read below shows that it was member 43.
    cache->Add(RowType::Of<DbMemberData>().Read(nlohmann::json{
        {"member", member}, {"passwordHash", hash}, {"temporaryPassword", temporary}, {"roleQuantity", 2}}));
  }
  // Called for each row as the cache is saved, and appends that row's text to the output. The
  // captured choice of member 42 lives in the writer, not in the cache.
  cache->SetRowWriter([](const DbMemberData& row, std::string& out) { out += row.WriteTextForCache(42); });
  cache->Save();
  const auto file = DataPath() / RowCache<DbMemberData>::Filename();
  const auto text = ReadText(file);
  EXPECT_TRUE(once(text, hash) && once(text, temporary)) << "only the signed-in member's verifiers: " << text;

  std::shared_ptr<RowCache<DbMemberData>> read;
  ASSERT_TRUE(FileUtils::Deserialize(RowCache<DbMemberData>::Filename(), read));
  EXPECT_EQ(read->Get(42)->PasswordHash(), hash);
  EXPECT_EQ(read->Get(42)->TemporaryPassword(), temporary);
  EXPECT_EQ(read->Get(43)->PasswordHash(), std::nullopt);
  EXPECT_EQ(read->Get(43)->TemporaryPassword(), std::nullopt);
  // The other columns of member 43 survive, so the writer blanks the two verifiers and not the
  // row.
  EXPECT_EQ(read->Get(43)->RoleQuantity(), 2);

  // Without it, every column is saved as the table writes it.
  cache->SetRowWriter({});
  cache->Save();
  const auto all = ReadText(file);
  EXPECT_FALSE(once(all, hash) || once(all, temporary)) << all;
  fs::remove(file);
}

TEST(TryResult, ConvertsToItsFlagAndValue) {
  TryResult<std::int64_t> found = std::int64_t{42};
  // A plain false becomes the flag of a failed result and leaves the value at its default, here 0.
  // A value of the result type becomes a success. The text form follows the same split: the value
  // if found, otherwise "False".
  TryResult<std::int64_t> none = false;
  EXPECT_TRUE(found);
  EXPECT_FALSE(none);
  EXPECT_EQ(static_cast<std::int64_t>(found), 42);
  EXPECT_EQ(static_cast<std::int64_t>(none), 0);
  EXPECT_EQ(found.ToString(), "42");
  EXPECT_EQ(none.ToString(), "False");
  TryResult<std::string> text = std::string("abc");
  EXPECT_EQ(text.ToString(), "abc");
  TryResult<std::shared_ptr<DbFieldMaster>> row = false;
  EXPECT_EQ(row.value, nullptr);
  EXPECT_EQ(TryResult<DateTime>(kT0).ToString(), "12/25/2026 12:00:00 PM");
}

// Caches made on eight threads while the registry is cleaned and a client merges search answers.
TEST_F(RowCacheTest, ConcurrencyCachesBuiltWhileCleaningAndMerging) {
  // With the real clock the entries are moments old, so the cleaning finds nothing stale and the
  // merged cache can be expected to keep all its rows.
  CacheClock::Unpin();
  auto transport = std::make_shared<Client::Testing::FakeTransport>();
  nlohmann::json answer = nlohmann::json::array();
  // Every search answers with the same keys 1 to 20. Twenty merges must leave 20 rows, so a merge
  // has to accept keys that are present, unlike Add.
  for (int k = 1; k <= 20; ++k) answer.push_back(JsonOf(*Field(k)));
  transport->SetResponder([body = answer.dump()](const Client::HttpRequest&) {
    return std::optional<Client::HttpResponse>(Client::HttpResponse{200, body});
  });
  Client::KelvoraClient client(transport);
  auto merged = RowCache<DbFieldMaster>::Create(true);
  client.AddRowCache<DbFieldMaster>(merged);

  std::atomic<int> building{8};
  std::vector<std::thread> builders;
  for (int t = 0; t < 8; ++t) {
    builders.emplace_back([&building, t] {
      for (int round = 0; round < 20; ++round) {
        auto cache = RowCache<DbFieldMaster>::Create(round % 2 == 0);
        // Keys do not overlap between threads or rounds: thread 3 in round 5 adds 3050 to 3059,
        // and a thread uses fewer than its 1000 numbers.
        for (int k = 0; k < 10; ++k) cache->Add(Field(t * 1000 + round * 10 + k));
        (void)cache->TryGetValue(t * 1000 + round * 10);
        cache->CleanExpired(false);
      }
      // The last step of a builder, so the main thread goes on cleaning for as long as any of them
      // is still working.
      --building;
    });
  }
  // Holds a reference to the client and must be joined before that goes out of scope. The
  // ten-second limit turns a hang into a failure.
  std::thread merger([&client] {
    for (int i = 0; i < 20; ++i) (void)Platform::SyncWait(client.SearchRows<DbFieldMaster>(), std::chrono::seconds(10));
  });
  while (building.load() > 0) {
    RowCacheManager::CleanExpired();
    (void)merged->Snapshot();
  }
  for (auto& builder : builders) builder.join();
  merger.join();
  // Counted after all threads are joined, when no merge can be under way.
  EXPECT_EQ(merged->Count(), 20U);
  EXPECT_GE(RowCacheManager::Caches().size(), 1U);
}

}  // namespace
}  // namespace Kelvora::App::Data
