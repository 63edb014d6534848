// DbList<T>: the child rows of one parent row in one child table, loaded lazily from the
// service and kept in step with the parent's counter of active children and, for some lists,
// its order column (the numbers of the active children in display order).
//
//   // where the parent builds its lists (the parent is already held by a std::shared_ptr):
//   docsList_ = DbList<DbProjectDocs>::Make(client, self, DbProject::ProjectDocsCountColumn(),
//                                           &DbProject::ProjectDocsCount, &DbProject::SetProjectDocsCount,
//                                           &DbProject::ProjectDocsPID, &DbProject::SetProjectDocsPID);
//   co_await docsList_->Add(doc);                       // numbered, inserted, counted
//   auto active = co_await docsList_->TypedGetActive(); // asks the service only when the counts disagree
//   auto one = co_await docsList_->Get(rowID, true);
//
// The list asks the service only when what it holds cannot be right: the parent's counter
// against its cached active children, the last full count against all it holds. It is live
// once Register ran (its parent is on the service): then reads load and Add inserts.
//
// Add on a live list is serialised: the count that gives the new child its number and the
// insert happen under one asynchronous lock, so two overlapping adds never share a number. The
// parent's counter is raised and the number appended to the order column only after the
// insert succeeded; a failed insert leaves neither the cache nor the counter changed. After
// Register(true), a child whose insert in InsertAll fails leaves the cache, and the counter it
// raised is lowered again. Loaded rows are merged into the cache by key, also a load that
// overlapped another load or an add: one object per key, the cached one (an added child
// stands for its key against a loaded copy), and a loaded row whose number a cached row of
// another key holds is kept beside it (and logged).
// Counter re-reads take the client's road of every in-place refresh: a counter whose update
// is queued or in flight keeps its local value. In an ordered list, Register(true) counts and
// orders the children by the status they have then; the status watcher never throws.
//
// Thread rule: any thread. One re-entrant lock guards the cache; it is never held across an
// await. Handlers of OnChange and OnSetUpRow may run while it is held and may read the list on
// the same thread. Every collection handed out is a snapshot.
// Ownership: made through Create or Make, held by std::shared_ptr (the parent owns it); it
// holds its parent weakly and keeps itself alive while an operation is running. It holds the
// client through a handle: an operation that needs the client after it was destroyed fails
// with InvalidOperationException "The database client was destroyed.".
#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/ConditionOp.h"
#include "Kelvora.Client/CountMismatchException.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/DbRowColumns.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Permissions.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/RowType.h"
#include "Kelvora.Client/UtilitiesProtocol.h"
#include "Kelvora.Client/WhereQuery.h"
#include "Platform/Async/AsyncMutex.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/TypeName.h"

namespace Kelvora::Client {

// What a child row class must be to fill a DbList: a row, a child, readable as JSON.
template <typename T>
concept DbListChild = std::derived_from<T, DbRow> && std::derived_from<T, IDbChild> && JsonRow<T>;

template <typename TKey, DbListChild TValue>
class DbListIndex;

namespace internal {

// The registry entry of a child table class; a class derived from a table class (not in the
// registry itself) is served by the entry of its table's abbreviation.
[[nodiscard]] const DbRow::TableInfo& DbListTableInfo(const std::type_info& type, std::string_view abbr);
// A status carried by a change event, as a number.
[[nodiscard]] std::int32_t DbListStatusNumber(const ColumnValue& value);
// The key of a cached row; none for a serial row whose key is not set yet.
[[nodiscard]] std::optional<std::int64_t> DbListKeyOf(const DbRow& row);
// Through the client's logger, when there is one.
void DbListLog(const std::string& message);
[[noreturn]] void DbListThrowNoMatch();
[[noreturn]] void DbListThrowParentGone();

}  // namespace internal

template <DbListChild T>
class DbList final : public virtual IDbListOf<T>, public std::enable_shared_from_this<DbList<T>> {
  struct Token {
    explicit Token() = default;
  };

 public:
  using CountReader = std::function<std::int32_t()>;
  using CountWriter = std::function<void(std::int32_t)>;
  using Ordering = std::shared_ptr<RegistrableList<std::int32_t>>;
  using Predicate = std::function<bool(const T&)>;
  using Rows = std::vector<std::shared_ptr<T>>;
  // (list, child); the child is null after a load.
  using ChildEvent = Platform::Event<DbList&, const std::shared_ptr<T>&>;

  // The counter column is the parent's column of active children (kind Object); its reader
  // and writer should hold the parent weakly. `ordering` is the parent's order column, or null.
  [[nodiscard]] static std::shared_ptr<DbList> Create(KelvoraClient& client, Permissions permissions,
                                                      ColumnInfo countColumn, CountReader getCountColumn,
                                                      CountWriter setCountColumn, Ordering ordering = nullptr) {
    return Create(client.GetHandle(), std::move(permissions), std::move(countColumn), std::move(getCountColumn),
                  std::move(setCountColumn), std::move(ordering));
  }
  // The same over a handle on the client (a list built after the parent was set up).
  [[nodiscard]] static std::shared_ptr<DbList> Create(KelvoraClient::Handle client, Permissions permissions,
                                                      ColumnInfo countColumn, CountReader getCountColumn,
                                                      CountWriter setCountColumn, Ordering ordering = nullptr) {
    return std::make_shared<DbList>(Token{}, std::move(client), std::move(permissions), std::move(countColumn),
                                    std::move(getCountColumn), std::move(setCountColumn), std::move(ordering));
  }

  // The list of a parent P from P's counter and permission-set accessors, each reached
  // through a weak handle on the parent (so the list never keeps it alive).
  template <typename P>
  requires std::derived_from<P, IDbParent>
  [[nodiscard]] static std::shared_ptr<DbList> Make(
      KelvoraClient& client, const std::shared_ptr<P>& parent, ColumnInfo countColumn,
      std::int32_t (std::type_identity_t<P>::*getCount)() const,
      void (std::type_identity_t<P>::*setCount)(std::int32_t),
      std::optional<std::int64_t> (std::type_identity_t<P>::*getPid)() const,
      void (std::type_identity_t<P>::*setPid)(std::optional<std::int64_t>), Ordering ordering = nullptr) {
    return Make<P>(client.GetHandle(), parent, std::move(countColumn), getCount, setCount, getPid, setPid,
                   std::move(ordering));
  }
  template <typename P>
  requires std::derived_from<P, IDbParent>
  [[nodiscard]] static std::shared_ptr<DbList> Make(
      KelvoraClient::Handle client, const std::shared_ptr<P>& parent, ColumnInfo countColumn,
      std::int32_t (std::type_identity_t<P>::*getCount)() const,
      void (std::type_identity_t<P>::*setCount)(std::int32_t),
      std::optional<std::int64_t> (std::type_identity_t<P>::*getPid)() const,
      void (std::type_identity_t<P>::*setPid)(std::optional<std::int64_t>), Ordering ordering = nullptr) {
    std::weak_ptr<P> weak = parent;
    Permissions permissions(
        std::weak_ptr<IDbParent>(std::static_pointer_cast<IDbParent>(parent)),
        [weak, getPid]() -> std::optional<std::int64_t> {
          auto p = weak.lock();
          return p ? ((*p).*getPid)() : std::nullopt;
        },
        [weak, setPid](std::optional<std::int64_t> value) {
          if (auto p = weak.lock()) ((*p).*setPid)(value);
        });
    return Create(
        std::move(client), std::move(permissions), std::move(countColumn),
        [weak, getCount]() -> std::int32_t {
          auto p = weak.lock();
          return p ? ((*p).*getCount)() : 0;
        },
        [weak, setCount](std::int32_t value) {
          if (auto p = weak.lock()) ((*p).*setCount)(value);
        },
        std::move(ordering));
  }

  DbList(Token, KelvoraClient::Handle client, Permissions permissions, ColumnInfo countColumn,
         CountReader getCountColumn, CountWriter setCountColumn, Ordering ordering)
      : ordering_(std::move(ordering)),
        client_(std::move(client)),
        countColumn_(std::move(countColumn)),
        getCountColumn_(std::move(getCountColumn)),
        setCountColumn_(std::move(setCountColumn)),
        permissions_(std::move(permissions)) {}
  DbList(const DbList&) = delete;
  DbList& operator=(const DbList&) = delete;

  // The number of cached children.
  [[nodiscard]] std::int32_t Count() const {
    std::lock_guard lock(lock_);
    return static_cast<std::int32_t>(items_.size());
  }
  // The parent's counter of active children.
  [[nodiscard]] std::int32_t ActiveCount() const override {
    std::lock_guard lock(lock_);
    return getCountColumn_();
  }
  // Writes the parent's counter through its setter (sent when the parent is live).
  void SetActiveCount(std::int32_t value) {
    std::lock_guard lock(lock_);
    setCountColumn_(value);
  }
  // The cached active children; no service access.
  [[nodiscard]] Rows TypedActive() const override {
    std::lock_guard lock(lock_);
    Rows active;
    for (const auto& child : items_) {
      if (child->IsActive()) active.push_back(child);
    }
    return active;
  }
  [[nodiscard]] std::vector<std::shared_ptr<IDbChild>> Active() const override {
    Rows active = TypedActive();
    return {active.begin(), active.end()};
  }
  // The parent row, or null once it is gone.
  [[nodiscard]] std::shared_ptr<IDbParent> Parent() const override { return permissions_.Row(); }
  [[nodiscard]] const ColumnInfo& CountColumn() const noexcept { return countColumn_; }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissions_.PermissionsID(); }
  void SetPermissionsID(std::optional<std::int64_t> value) override { permissions_.SetPermissionsID(value); }

  // The cached child at `index`; ArgumentOutOfRangeException outside the cache.
  [[nodiscard]] std::shared_ptr<T> ElementAt(std::int32_t index) const {
    std::lock_guard lock(lock_);
    if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) {
      throw Platform::ArgumentOutOfRangeException("index",
                                                  "Index was out of range. Must be non-negative and less "
                                                  "than the size of the collection.");
    }
    return items_[static_cast<std::size_t>(index)];
  }

  // Adds a child. Not live: numbered by its position and cached. Live: numbered by the
  // service's count of the parent's children, inserted, then cached, counted and attached.
  [[nodiscard]] Platform::Task<> Add(std::shared_ptr<T> row) {
    if (!row) throw Platform::ArgumentNullException("row");
    return AddAsync(Self(), std::move(row));
  }

  // One child by key: a cached child of any status at once, else loaded (a list that is not
  // live never loads: KeyNotFoundException).
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> Get(std::int64_t rowID, bool excludeInactive) {
    return GetOneAsync(Self(), rowID, excludeInactive);
  }
  // Several children by key (repeated keys count once), in ascending number; the keys missing
  // from the cache are loaded in one search. KeyNotFoundException when some cannot be found.
  [[nodiscard]] Platform::Task<Rows> Get(std::vector<std::int64_t> rowIDs, bool excludeInactive) {
    return GetManyAsync(Self(), std::move(rowIDs), excludeInactive);
  }
  // GetAll, then the children that pass `predicate`.
  [[nodiscard]] Platform::Task<Rows> Get(Predicate predicate) { return GetWhereAsync(Self(), std::move(predicate)); }
  // The active children, loaded when the parent's counter disagrees with the cache.
  // CountMismatchException when they still disagree after a reload and a re-read of the counter.
  [[nodiscard]] Platform::Task<Rows> TypedGetActive() { return GetActiveAsync(Self()); }
  [[nodiscard]] Platform::Task<Rows> GetActive(Predicate predicate) {
    return GetActiveWhereAsync(Self(), std::move(predicate));
  }
  [[nodiscard]] Platform::Task<std::vector<std::shared_ptr<IDbChild>>> GetActive() override {
    return GetActiveChildrenAsync(Self());
  }
  // The first active child that passes `predicate`; InvalidOperationException when none does.
  [[nodiscard]] Platform::Task<std::shared_ptr<T>> GetFirstActive(Predicate predicate) {
    return GetFirstActiveAsync(Self(), std::move(predicate));
  }
  // All children of any status, loaded when the last full count disagrees with the cache.
  [[nodiscard]] Platform::Task<Rows> GetAll() { return GetAllAsync(Self()); }

  // Inserts every cached child (after the parent's own insert); fails when any insert failed,
  // after all have ended.
  [[nodiscard]] Platform::Task<> InsertAll() override { return InsertAllAsync(Self()); }
  // Re-counts the children on the service, once a count is known.
  [[nodiscard]] Platform::Task<> UpdateFullCount() override { return UpdateFullCountAsync(Self()); }
  // Makes the list live; with `onInsert` (the parent was just inserted) every cached child gets
  // the parent's key, is counted when active and is attached.
  void Register(bool onInsert) override {
    insertRows_.store(true, std::memory_order_release);
    if (!onInsert) return;
    std::lock_guard lock(lock_);
    const std::int64_t parentKey = ParentKey();
    for (const auto& child : Rows(items_)) {
      // The status may have changed since the child was added: the order column follows it now.
      if (ordering_) PlaceInOrder(*child, child->IsActive());
      if (OnAddRow(child, parentKey)) countedBeforeInsert_.insert(child.get());
    }
  }

  // Answered by the parent's permission-set column of this child kind, then by the parent.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) override {
    return permissions_.GetPermissionsInfo(initialType, pid, true);
  }

  [[nodiscard]] ChildEvent& OnChange() noexcept { return onChange_; }
  [[nodiscard]] ChildEvent& OnSetUpRow() noexcept { return onSetUpRow_; }
  // A child left the list: its insert after the parent's failed (raised without the lock held).
  [[nodiscard]] ChildEvent& OnRemoveRow() noexcept { return onRemoveRow_; }

 private:
  template <typename, DbListChild>
  friend class DbListIndex;

  struct Watcher {
    std::weak_ptr<DbRow> row;
    Platform::Subscription subscription;
  };

  std::shared_ptr<DbList> Self() {
    auto self = this->weak_from_this().lock();
    if (!self) throw Platform::InvalidOperationException("A DbList must be made through DbList::Create.");
    return self;
  }
  bool Live() const noexcept { return insertRows_.load(std::memory_order_acquire); }
  // The client for one call (the hold ends with the full expression, before any await).
  KelvoraClient::Handle::Hold Client() const { return client_.Lock(); }

  // Takes out of the cache (lock held) another object of `row`'s key, which stops being watched.
  void DropCachedCopy(const T& row) {
    const auto key = internal::DbListKeyOf(row);
    if (!key) return;
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->get() != &row && internal::DbListKeyOf(**it) == key) {
        Unwatch(*it);
        items_.erase(it);
        return;
      }
    }
  }

  std::int64_t ParentKey() const {
    auto parent = Parent();
    if (!parent) internal::DbListThrowParentGone();
    return parent->RowID();
  }

  WhereQueryPtr GetQuery() {
    std::lock_guard lock(lock_);
    if (!query_) {
      const auto& info = internal::DbListTableInfo(typeid(T), T::Abbr);
      if (!info.SpecificParentConditionFunc()) {
        throw Platform::InvalidOperationException(
            Platform::Format("{0} is not a child table.", Platform::TypeName<T>()));
      }
      query_ = WhereQuery::From(info.SpecificParentConditionFunc()(ParentKey()));
    }
    return query_;
  }

  // One step under the lock: read the counter, change it, write it.
  void AdjustActiveCount(std::int32_t delta) {
    std::lock_guard lock(lock_);
    setCountColumn_(getCountColumn_() + delta);
  }

  std::int32_t CachedActiveCount() const {
    std::lock_guard lock(lock_);
    return static_cast<std::int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const auto& c) { return c->IsActive(); }));
  }

  Rows Snapshot() const {
    std::lock_guard lock(lock_);
    return items_;
  }

  // Attaches a child (lock held): parent link, status watcher, OnSetUpRow.
  void SetUpRow(const std::shared_ptr<T>& child) {
    child->SetDbParent(Parent());
    Watch(child);
    onSetUpRow_.Raise(*this, child);
  }

  // Counts a child in (lock held); true when it raised the counter.
  bool OnAddRow(const std::shared_ptr<T>& child, std::int64_t parentKey) {
    child->SetParentID(parentKey);
    const bool counted = child->IsActive();
    if (counted) AdjustActiveCount(1);
    SetUpRow(child);
    return counted;
  }

  // Subscribes the status watcher once per child object (lock held).
  void Watch(const std::shared_ptr<T>& child) {
    const DbRow* key = child.get();
    if (auto found = watches_.find(key); found != watches_.end()) {
      if (!found->second.row.expired()) return;
      watches_.erase(found);
    }
    if (watches_.size() >= 2 * items_.size() + 16) {
      std::erase_if(watches_, [](const auto& entry) { return entry.second.row.expired(); });
    }
    std::weak_ptr<DbList> weak = this->weak_from_this();
    auto subscription = static_cast<DbRow&>(*child).OnChanged().Subscribe(
        [weak](DbRow& row, const ColumnInfo& column, const ColumnValue& oldValue, const ColumnValue& newValue) {
          if (auto list = weak.lock()) list->OnChildChanged(row, column, oldValue, newValue);
        });
    watches_.emplace(key,
                     Watcher{std::weak_ptr<DbRow>(std::static_pointer_cast<DbRow>(child)), std::move(subscription)});
  }

  // Stops watching a child that left the list (lock held).
  void Unwatch(const std::shared_ptr<T>& child) { watches_.erase(child.get()); }

  // The status watcher: keeps the counter and the order column in step with a child's status.
  void OnChildChanged(DbRow& row, const ColumnInfo& column, const ColumnValue& oldValue, const ColumnValue& newValue) {
    if (!(column == row.RowStatusColumn())) return;
    const bool wasActive = internal::DbListStatusNumber(oldValue) > 0;
    const bool isActive = internal::DbListStatusNumber(newValue) > 0;
    if (wasActive == isActive) return;
    auto* child = dynamic_cast<T*>(&row);
    if (child == nullptr) return;
    std::lock_guard lock(lock_);
    // The order first, then the counter: nothing here throws once the counter moved, so the
    // status setter goes on to send the child's own status.
    if (ordering_) PlaceInOrder(*child, isActive);
    AdjustActiveCount(isActive ? 1 : -1);
  }

  // An active child's number is in the order column once (appended when missing), an inactive
  // child's is not (a missing number is nothing to remove); one hold of the column's lock.
  void PlaceInOrder(const T& child, bool active) {
    std::lock_guard hold(ordering_->SyncRoot());
    const bool present = ordering_->Contains(child.Num());
    if (active && !present) {
      ordering_->Add(child.Num());
    } else if (!active && present) {
      ordering_->Remove(child.Num());
    }
  }

  // Places loaded rows (ascending number) into the cache (lock held) and returns, for each,
  // the object that stands for it: the cached child of the same key, else the loaded row,
  // inserted after every cached child of a smaller or equal number and attached.
  std::shared_ptr<T> Merge(const std::shared_ptr<T>& row, std::size_t& insertIndex) {
    const auto key = internal::DbListKeyOf(*row);
    for (const auto& cached : items_) {
      if (key && internal::DbListKeyOf(*cached) == key) return cached;
    }
    insertIndex = std::min(insertIndex, items_.size());
    while (insertIndex < items_.size() && items_[insertIndex]->Num() <= row->Num()) {
      if (items_[insertIndex]->Num() == row->Num()) {
        const auto other = internal::DbListKeyOf(*items_[insertIndex]);
        internal::DbListLog(Platform::Format(
            "{0}: the loaded row {1} has the number {2} of the cached row {3}; both are kept.", Platform::TypeName<T>(),
            key ? std::to_string(*key) : "?", row->Num(), other ? std::to_string(*other) : "?"));
      }
      ++insertIndex;
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(insertIndex), row);
    ++insertIndex;
    SetUpRow(row);
    return row;
  }

  static void SortByNum(Rows& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->Num() < b->Num(); });
  }

  static Platform::Task<Platform::AsyncMutex::Lock> LockAdds(const std::shared_ptr<DbList>& self) {
    auto lockTask = self->addMutex_.LockAsync();
    if (lockTask.IsCompleted()) co_return co_await std::move(lockTask);
    co_return co_await Utilities::ReleaseContext(std::move(lockTask));
  }

  static Platform::Task<> AddAsync(std::shared_ptr<DbList> self, std::shared_ptr<T> row) {
    auto adding = co_await LockAdds(self);
    if (!self->Live()) {
      {
        std::lock_guard lock(self->lock_);
        row->SetNum(static_cast<std::int32_t>(self->items_.size()));
        self->items_.push_back(row);
      }
      if (row->IsActive() && self->ordering_) self->ordering_->Add(row->Num());
      self->onChange_.Raise(*self, row);
      co_return;
    }

    // Live: the number is the service's count of the parent's children of any status.
    const std::int64_t parentKey = self->ParentKey();
    auto counting = self->Client()->template CountRows<T>(self->GetQuery());
    const auto count = static_cast<std::int32_t>(co_await Utilities::ReleaseContext(std::move(counting)));
    self->fullCount_.store(count, std::memory_order_release);
    row->SetParentID(parentKey);
    row->SetNum(count);
    auto inserting = self->Client()->Insert(row);
    co_await Utilities::ReleaseContext(std::move(inserting));  // a failure leaves cache and counter as they were

    const std::int32_t num = row->Num();
    {
      std::lock_guard lock(self->lock_);
      // A load that overlapped the insert may have cached a copy of the new row: the added
      // object stands for its key.
      self->DropCachedCopy(*row);
      auto at = std::upper_bound(self->items_.begin(), self->items_.end(), num,
                                 [](std::int32_t n, const auto& c) { return n < c->Num(); });
      self->items_.insert(at, row);
      // The service now holds one child more than it counted.
      std::int32_t known = self->fullCount_.load(std::memory_order_acquire);
      while (known >= 0 && !self->fullCount_.compare_exchange_weak(known, std::max(known, num + 1))) {
      }
      if (row->IsActive()) self->AdjustActiveCount(1);
      self->SetUpRow(row);
      if (row->IsActive() && self->ordering_) self->ordering_->Add(num);
    }
    self->onChange_.Raise(*self, row);
  }

  static Platform::Task<> RefreshAsync(std::shared_ptr<DbList> self, bool excludeInactive) {
    {
      std::lock_guard lock(self->lock_);
      self->items_.clear();
    }
    auto loading = self->Client()->template SearchRows<T>(self->GetQuery(), excludeInactive);
    Rows rows = co_await Utilities::ReleaseContext(std::move(loading));
    SortByNum(rows);
    std::lock_guard lock(self->lock_);
    // Another load or an add may have filled the cache meanwhile: merged by key, nothing lost.
    std::size_t insertIndex = 0;
    for (const auto& row : rows) static_cast<void>(self->Merge(row, insertIndex));
    self->onChange_.Raise(*self, nullptr);
  }

  // Reads the parent's counter from the service into the parent, without a change event, on
  // the client's road of in-place refreshes (a counter update still queued or in flight keeps
  // the local value); written under the list's lock, like every change of the counter.
  static Platform::Task<> UpdateActiveCountAsync(std::shared_ptr<DbList> self) {
    auto parent = self->Parent();
    if (!parent) internal::DbListThrowParentGone();
    std::shared_ptr<DbRow> parentRow(parent, &parent->AsRow());
    std::vector<ColumnInfo> columns;
    columns.push_back(self->countColumn_);
    auto refreshing = self->Client()->RefreshColumns(std::move(parentRow), std::move(columns), &self->lock_);
    co_await Utilities::ReleaseContext(std::move(refreshing));
  }

  static Platform::Task<Rows> GetActiveAsync(std::shared_ptr<DbList> self) {
    if (!self->Live() || self->ActiveCount() == self->CachedActiveCount()) co_return self->TypedActive();
    co_await Utilities::ReleaseContext(RefreshAsync(self, true));
    if (self->ActiveCount() != self->Count()) co_await Utilities::ReleaseContext(UpdateActiveCountAsync(self));
    const std::int32_t expected = self->ActiveCount();
    const std::int32_t received = self->Count();
    if (expected != received) {
      throw CountMismatchException(Platform::Format("List type: {0}", Platform::TypeName<T>()), expected, received);
    }
    co_return self->Snapshot();
  }

  static Platform::Task<Rows> GetActiveWhereAsync(std::shared_ptr<DbList> self, Predicate predicate) {
    Rows active = co_await Utilities::ReleaseContext(GetActiveAsync(self));
    std::erase_if(active, [&](const auto& child) { return !predicate(*child); });
    co_return active;
  }

  static Platform::Task<std::vector<std::shared_ptr<IDbChild>>> GetActiveChildrenAsync(std::shared_ptr<DbList> self) {
    Rows active = co_await Utilities::ReleaseContext(GetActiveAsync(self));
    co_return std::vector<std::shared_ptr<IDbChild>>(active.begin(), active.end());
  }

  static Platform::Task<std::shared_ptr<T>> GetFirstActiveAsync(std::shared_ptr<DbList> self, Predicate predicate) {
    if (self->Live() && self->ActiveCount() == self->CachedActiveCount()) {
      for (const auto& child : self->TypedActive()) {
        if (predicate(*child)) co_return child;
      }
      // The service may hold active children that the cache lacks.
      co_await Utilities::ReleaseContext(UpdateActiveCountAsync(self));
    }
    Rows active = co_await Utilities::ReleaseContext(GetActiveAsync(self));
    for (const auto& child : active) {
      if (predicate(*child)) co_return child;
    }
    internal::DbListThrowNoMatch();
  }

  static Platform::Task<Rows> GetAllAsync(std::shared_ptr<DbList> self) {
    if (self->Live() && self->fullCount_.load(std::memory_order_acquire) != self->Count()) {
      co_await Utilities::ReleaseContext(RefreshAsync(self, false));
      self->fullCount_.store(self->Count(), std::memory_order_release);
    }
    co_return self->Snapshot();
  }

  static Platform::Task<Rows> GetWhereAsync(std::shared_ptr<DbList> self, Predicate predicate) {
    Rows all = co_await Utilities::ReleaseContext(GetAllAsync(self));
    std::erase_if(all, [&](const auto& child) { return !predicate(*child); });
    co_return all;
  }

  std::shared_ptr<T> FindCached(std::int64_t rowID) const {
    std::lock_guard lock(lock_);
    for (const auto& child : items_) {
      if (internal::DbListKeyOf(*child) == rowID) return child;
    }
    return nullptr;
  }

  static Platform::Task<std::shared_ptr<T>> GetOneAsync(std::shared_ptr<DbList> self, std::int64_t rowID,
                                                        bool excludeInactive) {
    if (auto cached = self->FindCached(rowID)) co_return cached;
    const auto notFound = [] {
      return Platform::KeyNotFoundException(
          Platform::Format("A {0} with the given {1} was not found.", Platform::TypeName<T>(), "rowID"));
    };
    if (!self->Live()) throw notFound();
    auto loading = self->Client()->template GetRow<T>(rowID, excludeInactive);
    std::shared_ptr<T> row = co_await Utilities::ReleaseContext(std::move(loading));
    if (!row) throw notFound();
    if (row->ParentID() != self->ParentKey()) {
      throw Platform::ArgumentException("The given row is a child of a different row.", "rowID");
    }
    std::lock_guard lock(self->lock_);
    std::size_t insertIndex = 0;
    auto placed = self->Merge(row, insertIndex);
    if (placed == row) self->onChange_.Raise(*self, nullptr);
    co_return placed;
  }

  static Platform::Task<Rows> GetManyAsync(std::shared_ptr<DbList> self, std::vector<std::int64_t> rowIDs,
                                           bool excludeInactive) {
    std::sort(rowIDs.begin(), rowIDs.end());
    rowIDs.erase(std::unique(rowIDs.begin(), rowIDs.end()), rowIDs.end());
    if (rowIDs.size() == 1) {
      // Resumes in the caller's context, like the single-key Get itself.
      std::shared_ptr<T> one = co_await GetOneAsync(self, rowIDs.front(), excludeInactive);
      co_return Rows{std::move(one)};
    }

    Rows found;
    std::unordered_set<std::int64_t> missing(rowIDs.begin(), rowIDs.end());
    {
      std::lock_guard lock(self->lock_);
      for (const auto& child : self->items_) {
        const auto key = internal::DbListKeyOf(*child);
        if (key && missing.erase(*key) != 0) found.push_back(child);
      }
    }
    if (missing.empty()) co_return found;
    if (!self->Live()) {
      throw Platform::KeyNotFoundException(
          Platform::Format("{0} {1} items with given rowIDs were not found.", missing.size(), Platform::TypeName<T>()));
    }

    std::vector<std::int64_t> keys(missing.begin(), missing.end());
    std::sort(keys.begin(), keys.end());
    const ColumnInfo& keyColumn = internal::DbListTableInfo(typeid(T), T::Abbr).PKey();
    auto query = WhereQuery::From(Condition::Create(keyColumn, keys, ConditionOp::Equal, false));
    auto loading = self->Client()->template SearchRows<T>(std::move(query), excludeInactive);
    Rows loaded = co_await Utilities::ReleaseContext(std::move(loading));
    SortByNum(loaded);

    Rows rows;
    const std::int64_t parentKey = self->ParentKey();
    {
      std::lock_guard lock(self->lock_);
      std::size_t insertIndex = 0;
      for (const auto& row : loaded) {
        if (row->ParentID() != parentKey) {
          throw Platform::ArgumentException("A given row is a child of a different row.", "rowIDs");
        }
        rows.push_back(self->Merge(row, insertIndex));
      }
      self->onChange_.Raise(*self, nullptr);
    }
    if (rows.size() != missing.size()) {
      throw Platform::KeyNotFoundException(Platform::Format("{0} {1} items with given rowIDs were not found.",
                                                            missing.size() - rows.size(), Platform::TypeName<T>()));
    }
    found.insert(found.end(), rows.begin(), rows.end());
    SortByNum(found);
    co_return found;
  }

  static Platform::Task<> InsertAllAsync(std::shared_ptr<DbList> self) {
    Rows children = self->Snapshot();
    std::vector<Platform::Task<>> inserts;
    inserts.reserve(children.size());
    for (const auto& child : children) inserts.push_back(self->Client()->Insert(child));

    std::exception_ptr firstFailure;
    for (std::size_t i = 0; i < inserts.size(); ++i) {
      try {
        co_await Utilities::ReleaseContext(std::move(inserts[i]));
        std::lock_guard lock(self->lock_);
        self->countedBeforeInsert_.erase(children[i].get());
      } catch (...) {
        if (!firstFailure) firstFailure = std::current_exception();
        self->DropFailedInsert(children[i]);
      }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
  }

  // A child whose insert failed and that is not on the service leaves the cache, and the
  // counter and order entry it was given are taken back.
  void DropFailedInsert(const std::shared_ptr<T>& child) {
    if (child->FireEvents()) return;  // live already: it is on the service
    {
      std::lock_guard lock(lock_);
      if (std::erase(items_, child) == 0) return;
      if (countedBeforeInsert_.erase(child.get()) != 0) AdjustActiveCount(-1);
      if (ordering_) PlaceInOrder(*child, false);
      Unwatch(child);
      child->SetDbParent(nullptr);
    }
    onRemoveRow_.Raise(*this, child);
  }

  static Platform::Task<> UpdateFullCountAsync(std::shared_ptr<DbList> self) {
    if (self->fullCount_.load(std::memory_order_acquire) == -1) co_return;
    auto counting = self->Client()->template CountRows<T>(self->GetQuery());
    const auto count = co_await Utilities::ReleaseContext(std::move(counting));
    self->fullCount_.store(static_cast<std::int32_t>(count), std::memory_order_release);
  }

  mutable std::recursive_mutex lock_;
  Rows items_;
  Ordering ordering_;
  KelvoraClient::Handle client_;
  ColumnInfo countColumn_;
  CountReader getCountColumn_;
  CountWriter setCountColumn_;
  Permissions permissions_;
  WhereQueryPtr query_;
  std::atomic<std::int32_t> fullCount_{-1};
  std::atomic<bool> insertRows_{false};
  Platform::AsyncMutex addMutex_;
  // Children counted by Register(true) whose insert has not succeeded yet.
  std::unordered_set<const DbRow*> countedBeforeInsert_;
  std::unordered_map<const DbRow*, Watcher> watches_;
  ChildEvent onChange_;
  ChildEvent onSetUpRow_;
  ChildEvent onRemoveRow_;
};

}  // namespace Kelvora::Client
