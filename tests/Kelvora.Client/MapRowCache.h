// MapRowCache: the simplest row cache a test can give the client, rows by key in a map, locked
// by the cache's own SyncRoot as the client expects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/IDbRowCache.h"

namespace Kelvora::Client::Testing {

class MapRowCache final : public IDbRowCache {
 public:
  std::recursive_mutex& SyncRoot() override { return mutex_; }
  void Add(std::shared_ptr<DbRow> row) override { rows_[row->PKey()] = std::move(row); }
  bool ContainsKey(std::int64_t pKey) const override { return rows_.count(pKey) != 0; }
  std::shared_ptr<DbRow> TryGetValue(std::int64_t pKey) const override {
    auto found = rows_.find(pKey);
    return found == rows_.end() ? nullptr : found->second;
  }

 private:
  std::recursive_mutex mutex_;
  std::map<std::int64_t, std::shared_ptr<DbRow>> rows_;
};

}  // namespace Kelvora::Client::Testing
