// RowMap<T>: an in-memory, locked map of live rows by key that hands out one object per key,
// also to callers that ask for a missing key at the same time (member accounts, member roles).
//
//   RowMap<DbMemberRoleMaster> roles;
//   auto role = co_await roles.GetOrLoad(id, [&] { return client.GetRow<DbMemberRoleMaster>(id, true); });
//   roles.TryGet(id);                      // the stored row, or null
//   roles.GetOrAdd(id, searched);          // a search's row: the stored one when there is one
//   roles.RemoveIf([](std::int64_t id) { return id > 9; });   // trimmed under one lock
//   for (const auto& role : roles.Snapshot()) ...   // the rows as they were, walked unlocked
//
// GetOrLoad answers the stored row at once; otherwise it starts `load` outside the lock, and
// every caller that asks for the key while that load runs waits for the same load. A row the
// load answers is stored unless one was stored meanwhile (the stored one wins); a null answer
// or a failure stores nothing and reaches every waiter. Thread rule: any thread.
// Ownership: the map shares its rows with the client's registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"

namespace Kelvora::App::Data {

template <typename T>
class RowMap final {
 public:
  using Load = std::function<Platform::Task<std::shared_ptr<T>>()>;

  [[nodiscard]] std::shared_ptr<T> TryGet(std::int64_t key) const {
    std::lock_guard lock(mutex_);
    const auto found = rows_.find(key);
    return found == rows_.end() ? nullptr : found->second;
  }
  // Stores `row` under `key` unless a row is stored there; answers the stored row.
  std::shared_ptr<T> GetOrAdd(std::int64_t key, std::shared_ptr<T> row) {
    std::lock_guard lock(mutex_);
    return rows_.try_emplace(key, std::move(row)).first->second;
  }
  // Stores `row` under `key` when nothing is stored there; false (and nothing stored) otherwise.
  bool TryAdd(std::int64_t key, std::shared_ptr<T> row) {
    std::lock_guard lock(mutex_);
    return rows_.try_emplace(key, std::move(row)).second;
  }
  [[nodiscard]] bool ContainsKey(std::int64_t key) const {
    std::lock_guard lock(mutex_);
    return rows_.contains(key);
  }
  // The stored rows as they are now (in no particular order), for walks that await.
  [[nodiscard]] std::vector<std::shared_ptr<T>> Snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<T>> rows;
    rows.reserve(rows_.size());
    for (const auto& [key, row] : rows_) rows.push_back(row);
    return rows;
  }
  [[nodiscard]] std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
  }
  // Removes, under one hold of the lock, every stored row whose key `remove` answers true for;
  // answers how many went. Loads running meanwhile still store their row when they end.
  template <typename Predicate>
  std::size_t RemoveIf(Predicate remove) {
    std::lock_guard lock(mutex_);
    return std::erase_if(rows_, [&remove](const auto& entry) { return remove(entry.first); });
  }

  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetOrLoad(std::int64_t key, Load load) {
    // Every waiter has a completion of its own, so no two awaiters share one task's result.
    auto mine = std::make_shared<Platform::TaskCompletionSource<std::shared_ptr<T>>>();
    bool loads = false;
    {
      std::lock_guard lock(mutex_);
      if (const auto found = rows_.find(key); found != rows_.end()) co_return found->second;
      auto [waiting, first] = waiters_.try_emplace(key);
      loads = first;
      if (!loads) waiting->second.push_back(mine);
    }
    if (!loads) co_return co_await Client::Utilities::ReleaseContext(mine->GetTask());

    std::shared_ptr<T> loaded;
    std::exception_ptr failure;
    try {
      loaded = co_await Client::Utilities::ReleaseContext(load());
    } catch (...) {
      failure = std::current_exception();
    }
    std::vector<std::shared_ptr<Platform::TaskCompletionSource<std::shared_ptr<T>>>> others;
    {
      std::lock_guard lock(mutex_);
      others = std::move(waiters_[key]);
      waiters_.erase(key);
      if (loaded) loaded = rows_.try_emplace(key, loaded).first->second;
    }
    for (const auto& other : others) {
      if (failure) {
        other->SetException(failure);
      } else {
        other->SetResult(loaded);
      }
    }
    if (failure) std::rethrow_exception(failure);
    co_return loaded;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::int64_t, std::shared_ptr<T>> rows_;
  // The keys being loaded, with the callers waiting for each load.
  std::unordered_map<std::int64_t, std::vector<std::shared_ptr<Platform::TaskCompletionSource<std::shared_ptr<T>>>>>
      waiters_;
};

}  // namespace Kelvora::App::Data
