// RowCacheManager: the registry of every row cache made since start-up, in order of making,
// through which navigation drops stale entries when a home screen is reached.
//
//   RowCacheManager::CleanExpired();              // CleanExpired(true) on each live cache, in order
//   auto caches = RowCacheManager::Caches();      // a snapshot
//
// Caches add themselves when made. The registry holds them weakly: a cache that its owner
// dropped leaves the walk. Thread rule: any thread; the registry is locked and walked as a
// snapshot, so caches may be made on workers while the main thread walks it.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Data/IRowCache.h"

namespace Kelvora::App::Data {

class RowCacheManager final {
 public:
  RowCacheManager() = delete;

  [[nodiscard]] static std::vector<std::shared_ptr<IRowCache>> Caches();
  static void CleanExpired();
  static void Register(const std::shared_ptr<IRowCache>& cache);
  // Forgets every cache (tests, between cases).
  static void Reset();
};

}  // namespace Kelvora::App::Data
