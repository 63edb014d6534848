// IRowCacheLoader: the start-up loads of the managers' row caches, one of the database manager's
// two roles (the other, IDatabaseManager, is what the shell and the screens call). The database
// manager implements it; the composition root hands it to the managers that keep caches of
// their own (members, projects, spheres), so no screen reaches it and no slot holds it.
//
//   auto roles = co_await caches->GetUpdatedCache<DbRoleMaster>(/*getAll=*/true, nullptr, true);
//   auto changed = co_await caches->GetNew<DbSphereMaster>(nullptr, false);
//   caches->Client()->Register(row);
//
// GetUpdatedCache<T> answers the cache registered as the client's row cache of T, refreshed with
// the rows changed since the previous start (see DatabaseManager); GetNew<T> the rows of T whose
// last-updated column is later than LastOpenedTime, AND `additionalQuery` when given. Both
// forward to the untyped forms, which a loader implements once for every table.
// Thread rule: any thread; loads continue on worker threads after each exchange.
// Ownership: shared by the managers that load through it, for the life of the app.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/RowCache.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {
class KelvoraClient;
}

namespace Kelvora::App {

class IRowCacheLoader {
 public:
  virtual ~IRowCacheLoader() = default;

  // The client every loaded row is registered with.
  [[nodiscard]] virtual std::shared_ptr<Client::KelvoraClient> Client() const = 0;
  // When the app was opened before this run (UTC 0001-01-01 when unknown).
  [[nodiscard]] virtual Platform::DateTime LastOpenedTime() const = 0;

  template <Client::JsonRow T>
  [[nodiscard]] Platform::Task<std::shared_ptr<Data::RowCache<T>>> GetUpdatedCache(
      bool getAll, Client::WhereQueryPtr query = nullptr, bool excludeInactive = true) {
    auto loading = LoadCache(Client::RowType::Of<T>(), CacheFile::Of<T>(), getAll, std::move(query), excludeInactive);
    auto cache = co_await Client::Utilities::ReleaseContext(std::move(loading));
    auto typed = std::dynamic_pointer_cast<Data::RowCache<T>>(std::move(cache));
    if (!typed) {
      throw Platform::InvalidOperationException(
          Platform::Format("The cache loaded for {0} is not one of its rows.", Client::RowType::Of<T>().Name()));
    }
    co_return typed;
  }

  template <Client::JsonRow T>
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<T>>> GetNew(Client::WhereQueryPtr additionalQuery = nullptr,
                                                                       bool excludeInactive = true) {
    auto searching = GetNew(Client::RowType::Of<T>(), std::move(additionalQuery), excludeInactive);
    auto rows = co_await Client::Utilities::ReleaseContext(std::move(searching));
    std::vector<std::shared_ptr<T>> typed;
    typed.reserve(rows.size());
    for (auto& row : rows) typed.push_back(std::dynamic_pointer_cast<T>(std::move(row)));
    co_return typed;
  }
  [[nodiscard]] virtual Platform::Task<std::vector<std::shared_ptr<Client::DbRow>>> GetNew(
      const Client::RowType& rowType, Client::WhereQueryPtr additionalQuery, bool excludeInactive) = 0;

 protected:
  // The typed part of a load: the cache file of one table, read back, or a new empty cache.
  struct CacheFile {
    // The saved cache, or null when its file is missing or unreadable.
    std::shared_ptr<Data::RowCacheBase> (*read)();
    // A new empty cache (registered with RowCacheManager).
    std::shared_ptr<Data::RowCacheBase> (*create)(bool expires);

    template <Client::JsonRow T>
    [[nodiscard]] static CacheFile Of() {
      return {[]() -> std::shared_ptr<Data::RowCacheBase> {
                std::shared_ptr<Data::RowCache<T>> cache;
                if (!FileUtils::Deserialize(Data::RowCache<T>::Filename(), cache)) return nullptr;
                return cache;
              },
              [](bool expires) -> std::shared_ptr<Data::RowCacheBase> { return Data::RowCache<T>::Create(expires); }};
    }
  };

  // The untyped load behind GetUpdatedCache: the cache of rowType (read through `file` the first
  // time), registered with the client and refreshed.
  [[nodiscard]] virtual Platform::Task<std::shared_ptr<Data::RowCacheBase>> LoadCache(const Client::RowType& rowType,
                                                                                      CacheFile file, bool getAll,
                                                                                      Client::WhereQueryPtr query,
                                                                                      bool excludeInactive) = 0;

  IRowCacheLoader() = default;
  IRowCacheLoader(const IRowCacheLoader&) = delete;
  IRowCacheLoader& operator=(const IRowCacheLoader&) = delete;
};

}  // namespace Kelvora::App
