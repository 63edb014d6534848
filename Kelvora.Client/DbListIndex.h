// DbListIndex<TKey, TValue>: a keyed view over one child-row list: finds a cached child by a
// key computed from it, rebuilding itself at the first lookup after the list changed.
//
//   auto byMember = DbListIndex<std::int64_t, DbMemberConnections>::Create(
//       connectionsList, [](const DbMemberConnections& c) { return c.ToMemberRoleID(); });
//   std::shared_ptr<DbMemberConnections> found;
//   if ((co_await byMember->GetActive())->TryGetValue(otherRoleID, found)) { ... }
//
// It never talks to the service itself: GetActive and GetAll only make the list load, then hand
// back the index. It covers every cached child, active or not; keys must be unique among them
// (a duplicate makes every lookup fail until the list no longer holds both).
// Thread rule: any thread; a rebuild and the lookup after it are one step under the index's own
// lock. The list's change handler only raises a flag and never waits for that lock.
// Ownership: made through Create, held by std::shared_ptr; it keeps its list alive and stays
// subscribed to it for its whole life.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client {

template <typename TKey, DbListChild TValue>
class DbListIndex final : public std::enable_shared_from_this<DbListIndex<TKey, TValue>> {
  struct Token {
    explicit Token() = default;
  };

 public:
  using KeySelector = std::function<TKey(const TValue&)>;

  [[nodiscard]] static std::shared_ptr<DbListIndex> Create(std::shared_ptr<DbList<TValue>> list,
                                                           KeySelector keySelector) {
    if (!list) throw Platform::ArgumentNullException("list");
    if (!keySelector) throw Platform::ArgumentNullException("keySelector");
    return std::make_shared<DbListIndex>(Token{}, std::move(list), std::move(keySelector));
  }

  DbListIndex(Token, std::shared_ptr<DbList<TValue>> list, KeySelector keySelector)
      : list_(std::move(list)), keySelector_(std::move(keySelector)) {
    listChangedSubscription_ =
        list_->OnChange().Subscribe([changed = listChanged_](DbList<TValue>&, const std::shared_ptr<TValue>&) {
          changed->store(true, std::memory_order_release);
        });
  }
  DbListIndex(const DbListIndex&) = delete;
  DbListIndex& operator=(const DbListIndex&) = delete;

  [[nodiscard]] const std::shared_ptr<DbList<TValue>>& List() const noexcept { return list_; }

  // The cached child with that key; KeyNotFoundException when none has it.
  [[nodiscard]] std::shared_ptr<TValue> Item(const TKey& key) {
    std::lock_guard lock(mutex_);
    UpdateIndex();
    auto found = index_.find(key);
    if (found == index_.end()) {
      if constexpr (std::is_arithmetic_v<TKey>) {
        throw Platform::KeyNotFoundException(
            Platform::Format("The given key '{0}' was not present in the dictionary.", key));
      } else {
        throw Platform::KeyNotFoundException("The given key was not present in the dictionary.");
      }
    }
    return snapshot_[static_cast<std::size_t>(found->second)];
  }

  // True and the child when the key is indexed; false and null otherwise.
  [[nodiscard]] bool TryGetValue(const TKey& key, std::shared_ptr<TValue>& value) {
    std::lock_guard lock(mutex_);
    UpdateIndex();
    auto found = index_.find(key);
    if (found == index_.end()) {
      value.reset();
      return false;
    }
    value = snapshot_[static_cast<std::size_t>(found->second)];
    return true;
  }

  // Makes the list load its active children (when needed), then hands back this index.
  [[nodiscard]] Platform::Task<std::shared_ptr<DbListIndex>> GetActive() {
    return GetActiveAsync(this->shared_from_this());
  }
  // Makes the list load all its children (when needed), then hands back this index.
  [[nodiscard]] Platform::Task<std::shared_ptr<DbListIndex>> GetAll() { return GetAllAsync(this->shared_from_this()); }

 private:
  static Platform::Task<std::shared_ptr<DbListIndex>> GetActiveAsync(std::shared_ptr<DbListIndex> self) {
    co_await Utilities::ReleaseContext(self->list_->TypedGetActive());
    co_return self;
  }
  static Platform::Task<std::shared_ptr<DbListIndex>> GetAllAsync(std::shared_ptr<DbListIndex> self) {
    co_await Utilities::ReleaseContext(self->list_->GetAll());
    co_return self;
  }

  // The rebuild (index lock held). The flag is cleared before the snapshot, so a change that
  // the list announces meanwhile makes the next lookup rebuild again.
  void UpdateIndex() {
    if (!listChanged_->load(std::memory_order_acquire) && index_.size() == static_cast<std::size_t>(list_->Count())) {
      return;
    }
    listChanged_->store(false, std::memory_order_release);
    index_.clear();
    snapshot_ = list_->Snapshot();
    for (std::size_t i = 0; i < snapshot_.size(); ++i) {
      if (!index_.emplace(keySelector_(*snapshot_[i]), static_cast<std::int32_t>(i)).second) {
        index_.clear();
        listChanged_->store(true, std::memory_order_release);
        if constexpr (std::is_arithmetic_v<TKey>) {
          throw Platform::ArgumentException(Platform::Format(
              "An item with the same key has already been added. Key: {0}", keySelector_(*snapshot_[i])));
        } else {
          throw Platform::ArgumentException("An item with the same key has already been added.");
        }
      }
    }
  }

  std::shared_ptr<DbList<TValue>> list_;
  KeySelector keySelector_;
  std::mutex mutex_;
  std::unordered_map<TKey, std::int32_t> index_;
  std::vector<std::shared_ptr<TValue>> snapshot_;
  std::shared_ptr<std::atomic<bool>> listChanged_ = std::make_shared<std::atomic<bool>>(true);
  Platform::Subscription listChangedSubscription_;
};

}  // namespace Kelvora::Client
