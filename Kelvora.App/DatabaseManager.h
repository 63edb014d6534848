// AppManager::DatabaseManager: the owner of the app's one database client and of the time the
// app was opened before this run, and the loader of the tables' row caches at start-up.
//
//   auto database = std::make_shared<AppManager::DatabaseManager>(transport);   // null: libcurl
//   auto roles = co_await database->GetUpdatedCache<DbRoleMaster>(/*getAll=*/true, nullptr, true);
//   auto changed = co_await database->GetNew<DbSphereMaster>(nullptr, false);
//   database->SaveOpenedTime();   // once the start-up loads succeeded
//
// GetUpdatedCache<T> reads the table's cache file ("<abbr>.cache"), registers the cache as the
// client's row cache of T and fetches only the rows changed since the previous start: of the
// cached keys (getAll false: the cache holds what the app read; its entries expire) or of the
// whole table as `query` selects it (getAll true: nothing expires; new rows join). The fetch
// takes changed rows of any status, so a row deactivated on the service since the previous
// start leaves the cache when `excludeInactive` is set. Without a file the cache starts empty
// and, with getAll, is filled by one search. The cache is saved at the end (an empty one deletes
// its file). A cache stays registered once its load began; a second load of one table on this
// manager (a retry after a failure) goes on with the same cache and registers nothing twice.
// GetNew<T> searches the rows of T whose last-updated column is later than LastOpenedTime.
//
// The previous start time is read from "lopnt.data" by the constructor (the earliest time when
// the file is missing or unreadable); the time of this start is written there by
// SaveOpenedTime only, so a start whose loads fail fetches the same changes next time.
// Thread rule: any thread; loads continue on worker threads after each exchange.
// Ownership: held by the AppManager slot; owns the client.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.App/AppManager.h"
#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.App/IDatabaseManager.h"
#include "Kelvora.Client/HttpTransport.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"

namespace Kelvora::App {

class AppManager::DatabaseManager final : public IDatabaseManager {
 public:
  // A client over `transport`, or over libcurl to Settings::BaseApiUrl when null; reads the
  // previous start time.
  explicit DatabaseManager(std::shared_ptr<Client::HttpTransport> transport = nullptr);
  ~DatabaseManager() override;

  [[nodiscard]] std::shared_ptr<Client::KelvoraClient> Client() const override { return client_; }

  // The screens' field and feature rows by name. The catalogue's name maps are not loaded yet,
  // so every screen and name is unknown: KeyNotFoundException at once.
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbFieldMaster>> GetField(
      ScreenName screen, const std::string& fieldName) override;
  [[nodiscard]] Platform::Task<std::shared_ptr<Client::Tables::DbFeatureMaster>> GetFeature(ScreenName screen) override;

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
  Platform::DateTime lastOpenedTime_;
  Platform::DateTime openedTime_;
  mutable std::mutex registeredMutex_;
  std::unordered_map<std::type_index, Registered> registered_;
};

}  // namespace Kelvora::App
