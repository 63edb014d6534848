// RowCache<T>: the persistent cache of one table's rows, by 64-bit key, each with the time it
// was last used. The client consults it before asking the service (KelvoraClient::AddRowCache)
// and adds what it loads; the file "<table abbreviation>.cache" keeps it across starts.
//
//   auto cache = RowCache<DbFieldMaster>::Create(/*expires=*/true);   // registered
//   client.AddRowCache<DbFieldMaster>(cache);
//   ...                                                               // searches fill it
//   cache->Save();                                                    // or deletes the file when empty
//   std::shared_ptr<RowCache<DbFieldMaster>> saved;
//   if (FileUtils::Deserialize(RowCache<DbFieldMaster>::Filename(), saved)) saved->SetExpires(true);
//
// The saved form holds the entries only: key, the row as its table's JSON, LastAccess as ticks
// and kind. A table whose saved form differs from its JSON sets its own row writer
// (SetRowWriter), e.g. member accounts without another member's verifiers. A cache read back
// does not expire anything until its owner sets Expires. Entries older than
// Settings::CacheExpireTime (strictly) go in CleanExpired, which logs "Expired {0}: {1} items".
// Reading an entry (TryGetValue, Get) stamps it; ContainsKey and Snapshot do not.
//
// Thread rule: any thread. Every operation holds SyncRoot(), the cache's own re-entrant lock,
// which the client also holds across a whole merge; Save and CleanExpired hold it too.
// Ownership: shared by the owner, the client and (weakly) RowCacheManager.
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
#include <utility>
#include <vector>

#include "Kelvora.App/Data/DatedValue.h"
#include "Kelvora.App/Data/IRowCache.h"
#include "Kelvora.App/Data/RowCacheManager.h"
#include "Kelvora.App/Shell/FileUtils.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/RowType.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::App::Data {

// The untyped part of every row cache.
class RowCacheBase : public IRowCache {
 public:
  [[nodiscard]] std::recursive_mutex& SyncRoot() override { return mutex_; }
  // Stores a row of this cache's table under its key, stamped now. Another table's row throws
  // InvalidCastException; a key already present throws ArgumentException.
  void Add(std::shared_ptr<Client::DbRow> row) override;
  [[nodiscard]] bool ContainsKey(std::int64_t pKey) const override;
  [[nodiscard]] std::shared_ptr<Client::DbRow> TryGetValue(std::int64_t pKey) const override;
  void Save() override;
  void CleanExpired(bool saveIfChanged) override;
  [[nodiscard]] std::size_t Count() const override;

  [[nodiscard]] bool Expires() const noexcept { return expires_.load(); }
  void SetExpires(bool expires) noexcept { expires_.store(expires); }
  [[nodiscard]] std::vector<std::int64_t> Keys() const;
  // The stamp of an entry, without counting as a use.
  [[nodiscard]] std::optional<Platform::DateTime> LastAccess(std::int64_t pKey) const;
  bool Remove(std::int64_t pKey);
  void Clear();

  // The file's value: [{"key":..,"lastAccess":{"ticks":..,"kind":".."},"row":{...}}, ...].
  [[nodiscard]] std::string WriteEntries() const;
  // The abbreviation and Settings::TableCacheFileExtension.
  [[nodiscard]] static std::string CacheFileName(std::string_view tableAbbr);

  // Appends a row's saved JSON object to the file's text.
  using RowWriter = std::function<void(const Client::DbRow&, std::string&)>;

 protected:
  RowCacheBase(const Client::RowType& rowType, bool expires, std::string fileType);
  // Restores the entries of a saved value (throws FormatException on anything else).
  void ReadEntries(std::string_view json);
  // The entry's row, stamped; KeyNotFoundException when absent.
  [[nodiscard]] std::shared_ptr<Client::DbRow> GetRow(std::int64_t pKey) const;
  [[nodiscard]] std::vector<std::pair<std::int64_t, std::shared_ptr<Client::DbRow>>> RowSnapshot() const;
  // Saves rows with `writer`; an empty one restores the table's own writer (RowType::WriteText).
  void SetRowWriter(RowWriter writer);

 private:
  const Client::RowType& rowType_;
  RowWriter rowWriter_;
  std::string filename_;
  std::string fileType_;
  std::atomic<bool> expires_;
  mutable std::recursive_mutex mutex_;
  std::map<std::int64_t, DatedValue<std::shared_ptr<Client::DbRow>>> entries_;
};

template <Client::JsonRow T>
class RowCache final : public RowCacheBase {
  struct Passkey {};

 public:
  RowCache(Passkey, bool expires) : RowCacheBase(Client::RowType::Of<T>(), expires, FileType()) {}

  // An empty cache, registered with RowCacheManager.
  [[nodiscard]] static std::shared_ptr<RowCache> Create(bool expires) {
    auto cache = std::make_shared<RowCache>(Passkey{}, expires);
    RowCacheManager::Register(cache);
    return cache;
  }
  // A cache of a saved value, not expiring, registered (throws FormatException on a bad value).
  [[nodiscard]] static std::shared_ptr<RowCache> Restore(std::string_view json) {
    auto cache = std::make_shared<RowCache>(Passkey{}, false);
    cache->ReadEntries(json);
    RowCacheManager::Register(cache);
    return cache;
  }

  // Saves each row with `writer` in place of the table's own writer; empty restores that. The
  // member manager's account cache:
  //   cache->SetRowWriter([me](const DbMemberData& row, std::string& out) { out += row.WriteTextForCache(me); });
  // The writer must give text the table's reader reads back (a restored cache reads it as usual).
  void SetRowWriter(std::function<void(const T&, std::string&)> writer) {
    if (!writer) return RowCacheBase::SetRowWriter({});
    RowCacheBase::SetRowWriter([writer = std::move(writer)](const Client::DbRow& row, std::string& out) {
      writer(static_cast<const T&>(row), out);
    });
  }

  // "<table abbreviation>.cache", directly in the data folder.
  [[nodiscard]] static std::string Filename() { return CacheFileName(Client::RowType::Of<T>().Abbr()); }
  // The type the file's envelope names: "RowCache<DbFieldMaster>".
  [[nodiscard]] static std::string FileType() { return Platform::TypeName<RowCache<T>>(); }

  [[nodiscard]] std::shared_ptr<T> TryGet(std::int64_t pKey) const {
    return std::static_pointer_cast<T>(TryGetValue(pKey));
  }
  // The row of a present key, stamped; KeyNotFoundException otherwise.
  [[nodiscard]] std::shared_ptr<T> Get(std::int64_t pKey) const { return std::static_pointer_cast<T>(GetRow(pKey)); }
  // Keys and rows as they are now, without counting as a use.
  [[nodiscard]] std::vector<std::pair<std::int64_t, std::shared_ptr<T>>> Snapshot() const {
    std::vector<std::pair<std::int64_t, std::shared_ptr<T>>> rows;
    for (auto& [key, row] : RowSnapshot()) rows.emplace_back(key, std::static_pointer_cast<T>(row));
    return rows;
  }
};

}  // namespace Kelvora::App::Data

namespace Kelvora::App {

// A row cache as a saved file (FileUtils::Serialize / Deserialize).
template <Client::JsonRow T>
struct FileFormat<std::shared_ptr<Data::RowCache<T>>> {
  static inline const std::string Type = Data::RowCache<T>::FileType();
  static std::string Write(const std::shared_ptr<Data::RowCache<T>>& cache) { return cache->WriteEntries(); }
  static std::shared_ptr<Data::RowCache<T>> Read(std::string_view json) { return Data::RowCache<T>::Restore(json); }
};

}  // namespace Kelvora::App
