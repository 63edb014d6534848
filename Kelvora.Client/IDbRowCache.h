// IDbRowCache: the row cache of one table class that the app registers with the client
// (KelvoraClient::AddRowCache), through which searches of that table return one object per key.
//
//   std::lock_guard lock(cache.SyncRoot());
//   if (auto row = cache.TryGetValue(7)) return row;
//   cache.Add(newRow);                      // stored under newRow->PKey(); a present key throws
//
// Thread rule: every access holds SyncRoot(), a re-entrant lock of the cache's own; the client
// holds it for each look-up and add, and across the merge of a whole search answer.
// Ownership: the app makes and keeps the cache; the client keeps a shared reference.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

namespace Kelvora::Client {

class DbRow;

class IDbRowCache {
 public:
  virtual ~IDbRowCache() = default;
  [[nodiscard]] virtual std::recursive_mutex& SyncRoot() = 0;
  // Stores the row under its key; a key already present throws ArgumentException (the client
  // adds only rows it did not find).
  virtual void Add(std::shared_ptr<DbRow> row) = 0;
  [[nodiscard]] virtual bool ContainsKey(std::int64_t pKey) const = 0;
  // The stored row of that key, or null.
  [[nodiscard]] virtual std::shared_ptr<DbRow> TryGetValue(std::int64_t pKey) const = 0;

 protected:
  IDbRowCache() = default;
  IDbRowCache(const IDbRowCache&) = delete;
  IDbRowCache& operator=(const IDbRowCache&) = delete;
};

}  // namespace Kelvora::Client
