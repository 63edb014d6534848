/*
 * Keeps one process-wide, mutex-guarded list of weak references to caches, and prunes dead ones
 * whenever the list is read.
 */
#include "Kelvora.App/Data/RowCacheManager.h"

#include <mutex>

namespace Kelvora::App::Data {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::weak_ptr<IRowCache>> caches;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::vector<std::shared_ptr<IRowCache>> RowCacheManager::Caches() {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::vector<std::shared_ptr<IRowCache>> caches;
  caches.reserve(registry.caches.size());
  std::erase_if(registry.caches, [](const auto& weak) { return weak.expired(); });
  // A cache can still die between the pruning and this lock(), so the result is tested again.
  for (const auto& weak : registry.caches)
    if (auto cache = weak.lock()) caches.push_back(std::move(cache));
  return caches;
}

void RowCacheManager::CleanExpired() {
  // Caches() has released the registry's lock by now, so slow file writes here do not block
  // Register, and the shared pointers keep each cache alive meanwhile.
  for (const auto& cache : Caches()) cache->CleanExpired(true);
}

void RowCacheManager::Register(const std::shared_ptr<IRowCache>& cache) {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.caches.push_back(cache);
}

void RowCacheManager::Reset() {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.caches.clear();
}

}  // namespace Kelvora::App::Data
