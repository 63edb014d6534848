// The database manager against the test service: the start-up loads of a first and a later
// start, an outage and its retry, the screen and field maps as one table, hashtags, postal codes,
// copies of permission sets and the cleanup hook with its clocks injected.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App/Data/CacheClock.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Utilities.h"
#include "Kelvora.Client/WhereQuery.h"
#include "tests/Integration/AppManagers/ManagerServiceTest.h"
#include "tests/Kelvora.App/ManagerSteps.h"
#include "tests/Kelvora.App/ShellTest.h"

namespace Kelvora::App::Testing {
namespace {

using Client::DbStatusMasterKeys;
using Client::ServiceTesting::Wait;
using Client::Tables::DbFieldMaster;
using Client::Tables::DbHashtagMaster;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbPermissionsMaster;
using Database = AppManager::DatabaseManager;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::UnorderedElementsAre;

[[maybe_unused]] auto* const kEnvironment = DevService::Testing::DevServiceEnvironment::Register();

class DatabaseManagerService : public ManagerServiceTest {
 protected:
  // A catalogue feature: category 5 is Screen.
  static void Feature(std::int64_t key, const std::string& name, int category, const std::string& fields) {
    Sql("INSERT INTO \"fm\" (\"rowid\", \"name\", \"featurecategory\", \"type\", \"helpcode\", \"fieldidlist\", "
        "\"lastupdated\", \"status\") VALUES (" +
        std::to_string(key) + ", '" + name + "', " + std::to_string(category) + ", '', 0, '{" + fields +
        "}', now() AT TIME ZONE 'UTC', 1)");
  }
  static void Field(std::int64_t key, const std::string& name, const std::string& features) {
    Sql("INSERT INTO \"fm2\" (\"rowid\", \"name\", \"featuremasteridlist\", \"helpcode\", \"lastupdated\", "
        "\"status\") VALUES (" +
        std::to_string(key) + ", '" + name + "', '{" + features + "}', 0, now() AT TIME ZONE 'UTC', 1)");
  }
  static void Zip(std::int32_t key, const std::string& code) {
    Sql("INSERT INTO \"zc\" (\"rowid\", \"zipcode\", \"city\", \"state\", \"country\", \"decomissionedstatus\", "
        "\"lastupdated\", \"status\") VALUES (" +
        std::to_string(key) + ", $q$" + code + "$q$, 'Town', 1, 1, 0, now() AT TIME ZONE 'UTC', 1)");
  }
  // The start-up step, as the app's factory takes it: the first call of a start makes the
  // manager, a retry loads again on the same one.
  void Create() {
    if (!made) made = Install(std::make_shared<Database>(transport));
    Wait(made->UpdateCaches());
  }
  std::shared_ptr<Database> Manager() { return made; }
  // A new start: empty slots, a new transport and client.
  void Restart() {
    AppManager::Reset();
    made.reset();
    transport = std::make_shared<Client::ServiceTesting::RecordingTransport>(BaseUrl());
  }
  std::vector<std::string> WhereTexts() const {
    std::vector<std::string> texts;
    for (const auto& text : transport->Searches()) texts.push_back(Client::Utilities::RemoveSafeStringGuard(text));
    return texts;
  }
  bool CacheFile(std::string_view abbr) const {
    return std::filesystem::exists(DataPath() / (std::string(abbr) + ".cache"));
  }

  std::shared_ptr<Database> made;  // this start's manager
};

TEST_F(DatabaseManagerService, FirstAndLaterStartsFetchWholeTablesThenOnlyChanges) {
  Feature(1, "App", 1, "1");
  Feature(2, "LCHome", 5, "2,3");
  Field(1, "Title", "1");
  Field(2, "Title", "2");
  Field(3, "First Name", "2");
  Sql("INSERT INTO \"rrc\" (\"rowid\", \"name\", \"lastupdated\", \"status\") VALUES (9, 'Business', now(), 1)");
  auto set = Client::DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
  Wait(writer.Insert(set));
  auto tag = Client::DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
  tag->SetName("#garden");
  Wait(writer.Insert(tag));

  // First start: the four whole tables, nothing else; no file of the on-demand tables.
  Restart();
  Create();
  EXPECT_THAT(WhereTexts(), SizeIs(4));
  for (const char* abbr : {"fm", "fm2", "em", "rrc"}) EXPECT_TRUE(CacheFile(abbr)) << abbr;
  for (const char* abbr : {"hm", "hm2", "pm", "nm2", "sm5", "sm3", "cm4", "tzm"}) {
    EXPECT_FALSE(CacheFile(abbr)) << abbr;
  }
  EXPECT_FALSE(std::filesystem::exists(DataPath() / "lopnt.data"));
  EXPECT_EQ(Manager()->Ratings().size(), 8U);
  ASSERT_THAT(Manager()->RelRepCategories(), SizeIs(1));
  // The app reads a hashtag and a permission set; its caches are saved later as usual.
  ASSERT_NE(Wait(Manager()->GetHashtagOrDefault("#Garden")), nullptr);
  Wait(Manager()->Client()->GetRow<DbPermissionsMaster>(set->RowID()));
  for (const auto& cache : Data::RowCacheManager::Caches()) cache->Save();
  Manager()->StartCompleted();
  EXPECT_TRUE(std::filesystem::exists(DataPath() / "lopnt.data"));

  // Later start: one search per whole table and per non-empty on-demand cache, each for rows
  // changed after the previous start (and the cached keys).
  for (const char* abbr : {"fm", "fm2", "em", "rrc", "hm", "pm"}) Age(abbr);
  // The bound: the second before that of the previous start (stamps carry whole seconds).
  const auto previous = Client::Utilities::ToSqlString(SetPreviousStart() - Platform::TimeSpan(0, 0, 1));
  Sql("UPDATE \"fm2\" SET \"value1\" = 'Welcome', \"lastupdated\" = now() AT TIME ZONE 'UTC' WHERE \"rowid\" = 2");
  Restart();
  Create();
  const auto texts = WhereTexts();
  ASSERT_THAT(texts, SizeIs(6));
  EXPECT_THAT(texts, Each(HasSubstr(".lastUpdated > " + previous)));
  EXPECT_THAT(texts[4], HasSubstr("hm.rowID = ANY ('{" + std::to_string(tag->RowID()) + "}')"));
  EXPECT_THAT(texts[5], HasSubstr("pm.rowID = ANY ('{" + std::to_string(set->RowID()) + "}')"));
  const auto field = Wait(Manager()->GetField(ScreenName::LCHome, "Title"));
  EXPECT_EQ(field->Value1(), "Welcome");
  EXPECT_THAT(WhereTexts(), SizeIs(6));  // answered from the cache
}

TEST_F(DatabaseManagerService, AnOutageFailsTheStartAndTheRetryGoesOn) {
  Feature(1, "App", 1, "1");
  Field(1, "Title", "1");
  Restart();
  Create();
  Manager()->StartCompleted();
  Platform::DateTime saved;
  ASSERT_TRUE(FileUtils::Deserialize(Settings::LastOpenedTimeFile, saved));

  Restart();
  transport->FailNext(0);    // features: the exchange fails
  transport->FailNext(503);  // ... and once more on the first retry, at the same load
  EXPECT_THROW(Create(), Client::HttpRequestException);
  const auto manager = Manager();
  EXPECT_THROW(Create(), Client::HttpRequestException);
  Create();
  EXPECT_EQ(Manager(), manager);
  EXPECT_EQ(Wait(manager->GetAppField("Title"))->RowID(), 1);
  // Each whole table once after the failures; nothing was deleted and the time is kept until
  // the start completes.
  EXPECT_THAT(WhereTexts(), SizeIs(2 + 4));
  for (const char* abbr : {"fm", "fm2", "em"}) EXPECT_TRUE(CacheFile(abbr)) << abbr;
  Platform::DateTime after;
  ASSERT_TRUE(FileUtils::Deserialize(Settings::LastOpenedTimeFile, after));
  EXPECT_EQ(after.Ticks(), saved.Ticks());
  manager->StartCompleted();
  ASSERT_TRUE(FileUtils::Deserialize(Settings::LastOpenedTimeFile, after));
  EXPECT_EQ(after.Ticks(), manager->OpenedTime().Ticks());
}

TEST_F(DatabaseManagerService, ScreenAndFieldMapsFollowTheCatalogue) {
  Feature(1, "App", 1, "1,7");
  Feature(2, "LCHome", 5, "2,3,4,6");
  Feature(3, "lchome", 5, "5");   // case differs: no screen
  Feature(4, "Gallery", 5, "5");  // no such screen
  Feature(5, "LCHome", 5, "8");   // a second feature for LCHome: skipped
  Feature(6, "LWHome", 5, "3");
  Feature(7, "SignIn", 3, "9");  // not of category Screen: not loaded
  Field(1, "Title", "1");
  Field(2, "Title", "2");
  Field(3, "First Name", "2,6");
  Field(4, "First Name", "2");  // later: wins on LCHome
  Field(5, "Caption", "3,4");
  Field(6, "Ghost", "2,99");  // 99 is no loaded feature
  Field(7, "Title", "1");     // a second app field "Title": skipped
  Field(8, "Banner", "5");
  Field(9, "Name", "7");
  Restart();
  Create();
  driver.Step();  // the log delivers its messages in the frame
  EXPECT_THAT(log.Warnings(), UnorderedElementsAre(HasSubstr("Feature 5 skipped: screen LCHome already has feature 2"),
                                                   HasSubstr("Field 6 (Ghost) names feature 99"),
                                                   HasSubstr("Field 7 skipped: the app field \"Title\" is field 1")));
  const auto manager = Manager();
  const auto sent = transport->Reads();

  struct Lookup {
    std::optional<ScreenName> screen;  // none: the app fields
    std::string name;
    std::optional<std::int64_t> field;  // none: not mapped
  };
  const std::vector<Lookup> lookups{
      {std::nullopt, "Title", 1},
      {ScreenName::LCHome, "Title", 2},
      {ScreenName::LCHome, "title", {}},
      {ScreenName::LCHome, "First Name", 4},
      {ScreenName::LWHome, "First Name", 3},
      {ScreenName::LCHome, "Ghost", 6},
      {ScreenName::LCHome, "Caption", {}},
      {ScreenName::LCHome, "Banner", {}},
      {ScreenName::LWHome, "Title", {}},
      {ScreenName::SignIn, "Name", {}},
      {std::nullopt, "First Name", {}},
  };
  for (const auto& l : lookups) {
    SCOPED_TRACE((l.screen ? Platform::ToString(*l.screen) : std::string("app")) + " " + l.name);
    const auto lookup = [&] {
      return Wait(l.screen ? manager->GetField(*l.screen, l.name) : manager->GetAppField(l.name));
    };
    if (l.field) {
      EXPECT_EQ(lookup()->RowID(), *l.field);
    } else {
      EXPECT_THROW(lookup(), Platform::KeyNotFoundException);
    }
  }
  EXPECT_EQ(Wait(manager->GetFeature(ScreenName::LCHome))->RowID(), 2);
  EXPECT_EQ(Wait(manager->GetFeature(ScreenName::LWHome))->RowID(), 6);
  EXPECT_THROW(Wait(manager->GetFeature(ScreenName::SignIn)), Platform::KeyNotFoundException);
  EXPECT_EQ(transport->Reads(), sent);  // everything from the caches
}

TEST_F(DatabaseManagerService, HashtagsAreFoundOrCreatedInLowerCase) {
  Restart();
  Create();
  const auto manager = Manager();
  const auto created = Wait(manager->GetHashtag("#Foo"));
  EXPECT_EQ(created->Name(), "#foo");
  EXPECT_TRUE(created->PKeySet());
  EXPECT_EQ(Wait(manager->GetHashtag("#FOO")), created);
  EXPECT_TRUE(Wait(manager->HashtagExists("#foo")));
  EXPECT_FALSE(Wait(manager->HashtagExists("foo")));  // searched as written, lower-cased
  EXPECT_THAT(WhereTexts().back(), HasSubstr("hm.name = 'foo'"));

  const auto sent = transport->Reads();
  for (const std::string text : {"foo", ""}) {
    try {
      Wait(manager->GetHashtag(text));
      ADD_FAILURE() << text;
    } catch (const Platform::ArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + text + "\" is not a valid hashtag.");
      EXPECT_EQ(e.ParamName(), "hashtag");
    }
    EXPECT_FALSE(Database::HashtagValid(text));
  }
  EXPECT_EQ(transport->Reads(), sent);
}

// A hashtag found in memory counts as used: used a day after it was stored, it stays through the
// next clean-up and is still answered from memory.
TEST_F(DatabaseManagerService, AHashtagFoundInMemoryIsMarkedAsUsed) {
  Restart();
  Create();
  const auto manager = Manager();
  const auto created = Wait(manager->GetHashtag("#kept"));
  Data::CacheClock::Advance(Platform::TimeSpan(23, 0, 0));
  const auto sent = transport->Reads();
  EXPECT_EQ(Wait(manager->GetHashtagOrDefault("#Kept")), created);
  Data::CacheClock::Advance(Platform::TimeSpan(2, 0, 0));
  Data::RowCacheManager::CleanExpired();  // as reaching a home screen does
  EXPECT_EQ(Wait(manager->GetHashtagOrDefault("#kept")), created);
  EXPECT_EQ(transport->Reads(), sent);
}

// The first call's insert is held on its way: a second call for the same new name waits for it
// instead of searching and inserting a second row, and both answer the one row.
TEST_F(DatabaseManagerService, ConcurrentCallsForOneNewHashtagInsertItOnce) {
  Restart();
  Create();
  const auto manager = Manager();
  transport->Hold([](const Client::HttpRequest& r) { return r.Method == "POST" && r.Path == "database/hm"; });
  auto first = manager->GetHashtag("#twice");
  ASSERT_TRUE(transport->WaitHeld(1));
  const auto sent = transport->Requests().size();
  auto second = manager->GetHashtag("#TWICE");
  EXPECT_EQ(transport->Requests().size(), sent);
  transport->Release();
  const auto row = Wait(std::move(first));
  EXPECT_EQ(Wait(std::move(second)), row);
  Client::KelvoraClient reader(BaseUrl());
  const auto query = Client::WhereQuery::From(Client::Condition::Make(
      DbHashtagMaster::NameColumn(), Client::Utilities::ToSqlString(std::string("#twice")), Client::ConditionOp::Equal));
  EXPECT_THAT(Wait(reader.SearchRows<DbHashtagMaster>(query, false)), SizeIs(1));
}

TEST_F(DatabaseManagerService, QuotesTagsAndWildcardsAreTextLikeAnyOther) {
  const std::vector<std::string> texts{"#it's", "#$o0000001$", "#100%", "#a_b"};
  for (const auto& text : texts) {
    auto row = Client::DbRow::Create<DbHashtagMaster>(DbStatusMasterKeys::Active);
    row->SetName(text);
    Wait(writer.Insert(row));
  }
  std::int32_t key = 1;
  for (const auto& text : texts) Zip(key++, text.substr(1));
  Restart();
  Create();
  const auto manager = Manager();
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    const auto tag = Wait(manager->GetHashtagOrDefault(text));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name(), text);
    const auto zip = Wait(manager->GetZip(text.substr(1)));
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(zip->ZipCode(), text.substr(1));
  }
  EXPECT_EQ(Wait(manager->GetZip("%")), nullptr);
  EXPECT_EQ(Wait(manager->GetHashtagOrDefault("#a%")), nullptr);
}

TEST_F(DatabaseManagerService, CopiedPermissionSetsAreIndependentRows) {
  auto set = Client::DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);
  set->SetEveryoneFlags(Client::PermissionsFlags::View);
  set->RoleIDList()->Add(4);
  set->RoleFlagsList()->Add(Client::PermissionsFlags::Edit);
  Wait(writer.Insert(set));
  Restart();
  Create();
  const auto manager = Manager();
  const auto copy = Wait(manager->CopyPermissions(set->RowID()));
  EXPECT_NE(copy->RowID(), set->RowID());
  EXPECT_EQ(copy->EveryoneFlags(), Client::PermissionsFlags::View);
  const auto original = Wait(manager->Client()->GetRow<DbPermissionsMaster>(set->RowID()));
  copy->RoleIDList()->Add(5);
  ASSERT_TRUE(Wait(manager->Client()->WaitUntilFinished()).empty());
  EXPECT_EQ(original->RoleIDList()->Snapshot(), (std::vector<std::int64_t>{4}));
  EXPECT_EQ(Wait(writer.GetRow<DbPermissionsMaster>(copy->RowID(), false))->RoleIDList()->Snapshot(),
            (std::vector<std::int64_t>{4, 5}));
  try {
    Wait(manager->CopyPermissions(987654));
    ADD_FAILURE();
  } catch (const Platform::KeyNotFoundException& e) {
    EXPECT_STREQ(e.what(), "A DbPermissionsMaster with the given pKey was not found.");
  }
}

TEST_F(DatabaseManagerService, TheHookRefreshesSettingsAndTheRoleAtMostOncePerIntervalAndFailsOffline) {
  auto now = std::make_shared<Platform::DateTime>(Platform::DateTime::Now());
  const auto clock = [now] { return *now; };
  Settings::SetClock(clock);
  static_cast<void>(Settings::LastUpdated());  // initialised at the start
  auto role = DbMemberRoleMaster::Create(writer, DbMemberRoleMaster::CreateID(77, 0), DbStatusMasterKeys::Active);
  role->SetPermissionsID(5);
  Wait(writer.Insert(role));
  Restart();
  Create();
  const auto manager = Manager();
  manager->SetClock(clock);
  manager->Client()->SetClock(clock);
  auto members = std::make_shared<FakeMemberManager>();
  members->current = Wait(manager->Client()->GetRow<DbMemberRoleMaster>(role->MemberRoleID()));
  AppManager::SetMembers(members);
  const auto forced = [&] { return services.remoteSettings->ForceUpdateCount(); };

  struct Move {
    int seconds;  // since the start
    ScreenName next;
    bool signedIn;
    int refreshes;  // settings refreshes so far
    bool reads;     // the move asked the service for the role
  };
  const std::vector<Move> moves{
      {10, ScreenName::LCHome, true, 0, false},     // settings and role both fresh
      {60, ScreenName::LWHome, true, 1, true},      // both older than 30 s
      {80, ScreenName::MyProfile, true, 1, false},  // 20 s later: neither again
      {200, ScreenName::SignIn, true, 1, false},    // not a home screen: nothing
      {300, ScreenName::LCHome, false, 2, false},   // nobody signed in: settings only
  };
  const auto start = *now;
  const auto signedIn = members->current;
  for (const auto& m : moves) {
    SCOPED_TRACE(m.seconds);
    *now = start + Platform::TimeSpan(0, 0, m.seconds);
    if (!m.signedIn) members->current = nullptr;
    const auto sent = transport->Reads();
    EXPECT_TRUE(Wait(manager->OnScreenCleanup(m.next, false)));
    EXPECT_EQ(forced(), m.refreshes);
    EXPECT_EQ(transport->Reads() > sent, m.reads);
  }
  EXPECT_EQ(manager->Layer(), CleanupLayer::DbUpdate);

  // Offline, the role's reload fails, and with it the hook: the move towards the home screen
  // does not happen.
  members->current = signedIn;
  *now = start + Platform::TimeSpan(0, 0, 400);
  transport->FailNext(0);
  EXPECT_THROW(Wait(manager->OnScreenCleanup(ScreenName::LCHome, false)), Client::HttpRequestException);
}

}  // namespace
}  // namespace Kelvora::App::Testing
