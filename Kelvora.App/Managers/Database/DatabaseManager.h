// AppManager::DatabaseManager: the owner of the app's one database client, of the catalogue
// caches the UI reads all the time, of the screen and field maps, and of the time the app was
// opened before this run; the loader of the tables' row caches at start-up; hashtags, copies of
// permission sets and postal codes.
//
//   co_await AppManager::DatabaseManager::Create();             // start-up: first manager
//   auto field = co_await database->GetField(ScreenName::LCHome, "First Name");
//   auto tag = co_await database->GetHashtag("#Makers");           // found or created as "#makers"
//   auto roles = co_await database->GetUpdatedCache<DbRoleMaster>(/*getAll=*/true, nullptr, true);
//   auto changed = co_await database->GetNew<DbSphereMaster>(nullptr, false);
//
// Create makes the manager (into AppManager::Database, and among the application object's
// cleanup handlers) and runs the start-up loads one after another: features (key 1 or category
// Screen), their fields, content ratings and relationship categories whole; hashtags, help texts,
// permission sets, needs, stories, states, countries and time zones as read. Then it builds the
// maps: feature row 1 is the app feature; a feature named exactly after a ScreenName member is
// that screen's (the first such row per name wins; others are skipped with a warning); a field
// belongs to each screen feature and to the app feature its FeatureMasterIDList names (app fields:
// first per name wins, with a warning; screen fields: the last per name wins); an id naming no
// loaded feature is skipped with a warning, other features are ignored. A failed load (an outage)
// fails Create with its error and deletes nothing; Create called again goes on with the loads not
// done, on the same manager.
//
// GetUpdatedCache<T> reads the table's cache file ("<abbr>.cache"), registers the cache as the
// client's row cache of T and fetches only the rows changed since the previous start: of the
// cached keys (getAll false: the cache holds what the app read; its entries expire) or of the
// whole table as `query` selects it (getAll true: nothing expires; new rows join). The fetch
// takes changed rows of any status, so a row deactivated on the service since the previous
// start leaves the cache when `excludeInactive` is set. Without a file the cache starts empty
// and, with getAll, is filled by one search. The cache is saved at the end (an empty one deletes
// its file; a whole table whose refresh changed nothing keeps its file as it is). A cache stays
// registered once its load began; a second load of one table on this manager (a retry) goes on
// with the same cache and registers nothing twice.
// GetNew<T> searches the rows of T whose last-updated column is later than LastOpenedTime.
//
// The previous start time is read from "lopnt.data" by the constructor (the earliest time when
// the file is missing or unreadable); the time of this start is written there only once the
// whole start-up succeeded (StartCompleted), so a start whose loads fail fetches the same
// changes next time.
//
// The cleanup hook (layer DbUpdate) never vetoes: towards a home screen it starts a
// remote-settings refresh when the last one is more than the client's MinUpdateInterval old (a
// failure is logged) and reloads the signed-in member role (nothing when nobody is signed in;
// the client skips a role loaded less than that interval ago).
// Texts placed in queries (hashtags, postal codes) go in only through the client's literal
// encoder.
// Thread rule: any thread; loads continue on worker threads after each exchange; the maps are
// published whole once built.
// Ownership: held by the AppManager slot; owns the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/ILogger.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/Tables/DbESRBMaster.h"
#include "Kelvora.Client/Tables/DbFeatureMaster.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Kelvora.Client/Tables/DbHashtagMaster.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::App {

class AppManager::DatabaseManager final : public IDatabaseManager, public IScreenCleanupHandler {
 public:
  // What the client logs goes to the engine's log as information.
  class Logger final : public Client::ILogger {
   public:
    void Log(std::string_view message) override;
  };
  using Clock = std::function<Platform::DateTime()>;

  // A client over `transport`, or over libcurl to Settings::BaseApiUrl when null, logging
  // through a Logger; reads the previous start time.
  explicit DatabaseManager(std::shared_ptr<Client::HttpTransport> transport = nullptr);
  ~DatabaseManager() override;

  // The start-up step (see the banner); `transport` as for the constructor.
  [[nodiscard]] static Platform::Task<> Create(std::shared_ptr<Client::HttpTransport> transport = nullptr);

  [[nodiscard]] std::shared_ptr<Client::KelvoraClient> Client() const override { return client_; }
  // Writes this start's time to "lopnt.data".
  void StartCompleted() override { SaveOpenedTime(); }

  // Content ratings by key; relationship categories in the cache's order.
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbESRBMaster>> Ratings() const;
  [[nodiscard]] std::vector<std::shared_ptr<Client::Tables::DbRelationReputationCategories>> RelRepCategories() const;

  // The mapped field or feature row (through the client, which answers from the caches); a
  // screen or name without a mapping throws KeyNotFoundException at once, nothing sent.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> GetAppField(
      const std::string& fieldName) override;
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> GetField(
      ScreenName screen, const std::string& fieldName) override;
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbFeatureMaster>> GetFeature(ScreenName screen) override;

  // The active set of that key (the client's not-found failure otherwise), copied.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbPermissionsMaster>> CopyPermissions(
      std::int64_t rowID);
  // A deep copy of the set, inserted: it carries its own new key.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbPermissionsMaster>> CopyPermissions(
      std::shared_ptr<Client::Tables::DbPermissionsMaster> permissions);

  // The first active postal-code row of exactly that code, or null.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbZipCodes>> GetZip(std::string zip);

  // Not empty and beginning with "#".
  [[nodiscard]] static bool HashtagValid(std::string_view hashtag);
  // The row named as the lower-cased text: from the hashtag cache, else searched; null when none.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbHashtagMaster>> GetHashtagOrDefault(
      std::string hashtag);
  [[nodiscard]] Platform::Task<bool> HashtagExists(std::string hashtag);
  // The existing row, else a new active one named as the lower-cased text, inserted. An invalid
  // text throws ArgumentException "\"{0}\" is not a valid hashtag." ("hashtag"), nothing sent.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbHashtagMaster>> GetHashtag(std::string hashtag);

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::DbUpdate; }
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // The hook's clock (default DateTime::Now; null restores it). For tests.
  void SetClock(Clock clock);

  // When the app was opened before this run (UTC 0001-01-01 when unknown).
  [[nodiscard]] Platform::DateTime LastOpenedTime() const noexcept { return lastOpenedTime_; }
  // When this run was opened (local time, taken by the constructor).
  [[nodiscard]] Platform::DateTime OpenedTime() const noexcept { return openedTime_; }
  // Writes OpenedTime to "lopnt.data"; false (logged by the file layer) when it could not.
  bool SaveOpenedTime() const;

  template <Client::JsonRow T>
  [[nodiscard]] Platform::Task<std::shared_ptr<Data::RowCache<T>>> GetUpdatedCache(
      bool getAll, Client::WhereQueryPtr query = nullptr, bool excludeInactive = true) {
    auto [cache, fromFile] = TakeCache<T>(getAll);
    co_await Client::Utilities::ReleaseContext(
        Refresh(cache, Client::RowType::Of<T>(), fromFile, getAll, std::move(query), excludeInactive));
    co_return cache;
  }

  template <Client::JsonRow T>
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<T>>> GetNew(Client::WhereQueryPtr additionalQuery = nullptr,
                                                                       bool excludeInactive = true) {
    return client_->SearchRows<T>(ChangedSince(Client::RowType::Of<T>(), std::move(additionalQuery)), excludeInactive);
  }
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<Client::DbRow>>> GetNew(
      const Client::RowType& rowType, Client::WhereQueryPtr additionalQuery, bool excludeInactive);

 private:
  // The start-up loads and maps.
  static constexpr int kStartLoads = 12;
  struct Maps {
    std::shared_ptr<Client::Tables::DbFeatureMaster> appFeature;
    std::map<std::string, std::int64_t, std::less<>> appFields;
    std::map<ScreenName, std::int64_t> screenFeatures;
    std::map<ScreenName, std::map<std::string, std::int64_t, std::less<>>> screenFields;
  };
  [[nodiscard]] Platform::Task<> UpdateCaches();
  [[nodiscard]] Platform::Task<> RunStartLoad(int step);
  [[nodiscard]] std::shared_ptr<const Maps> BuildMaps() const;
  [[nodiscard]] std::shared_ptr<const Maps> TheMaps() const;
  [[nodiscard]] Platform::DateTime Now() const;

  struct Registered {
    std::shared_ptr<Data::RowCacheBase> cache;
    bool fromFile = false;
  };

  // The cache this manager registered for T, else the file's or a new one, registered now.
  template <Client::JsonRow T>
  std::pair<std::shared_ptr<Data::RowCache<T>>, bool> TakeCache(bool getAll) {
    const Client::RowType& rowType = Client::RowType::Of<T>();
    if (auto found = FindRegistered(rowType)) {
      return {std::static_pointer_cast<Data::RowCache<T>>(found->cache), found->fromFile};
    }
    std::shared_ptr<Data::RowCache<T>> cache;
    const bool fromFile = FileUtils::Deserialize(Data::RowCache<T>::Filename(), cache);
    if (!fromFile) cache = Data::RowCache<T>::Create(!getAll);
    Register(rowType, cache, fromFile, getAll);
    return {cache, fromFile};
  }
  [[nodiscard]] std::optional<Registered> FindRegistered(const Client::RowType& rowType) const;
  void Register(const Client::RowType& rowType, const std::shared_ptr<Data::RowCacheBase>& cache, bool fromFile,
                bool getAll);
  // The fetch and save of one cache load (see the banner).
  [[nodiscard]] Platform::Task<> Refresh(std::shared_ptr<Data::RowCacheBase> cache, const Client::RowType& rowType,
                                         bool fromFile, bool getAll, Client::WhereQueryPtr query, bool excludeInactive);
  // "<abbr>.lastUpdated > <previous start>", AND `additionalQuery` when given.
  [[nodiscard]] Client::WhereQueryPtr ChangedSince(const Client::RowType& rowType,
                                                   Client::WhereQueryPtr additionalQuery) const;

  std::shared_ptr<Client::KelvoraClient> client_;
  std::atomic<int> loadsDone_{0};
  mutable std::mutex stateMutex_;  // the caches, the maps and the clock below
  std::shared_ptr<Data::RowCache<Client::Tables::DbFeatureMaster>> featureCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbFieldMaster>> fieldCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbESRBMaster>> esrbCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbRelationReputationCategories>> relRepCatCache_;
  std::shared_ptr<Data::RowCache<Client::Tables::DbHashtagMaster>> hashtagCache_;
  std::shared_ptr<const Maps> maps_;
  Clock clock_;
  Platform::DateTime lastOpenedTime_;
  Platform::DateTime openedTime_;
  mutable std::mutex registeredMutex_;
  std::unordered_map<std::type_index, Registered> registered_;
};

}  // namespace Kelvora::App
