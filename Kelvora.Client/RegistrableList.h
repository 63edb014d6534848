// RegistrableList<T>: the value of an array column of a row: an ordered list with a lock of its
// own whose every real change raises one change record on OnChange().
//
//   auto tags = std::make_shared<RegistrableList<std::int64_t>>();
//   Platform::Subscription s = tags->OnChange().Subscribe([](const RegistrableList<std::int64_t>::ChangedEventInfo& r)
//   {
//     if (r.Type() == ListEventType::Add) Use(r.Index(), r.Item());
//   });
//   tags->Add(7);                       // handlers receive Count (OldCount 0), then Add (Index 0, Item 7)
//   tags->Set(0, 8);                    // SetItem (OldItem 7, Item 8)
//   std::vector<std::int64_t> now = tags->Snapshot();
//   tags->Populate(std::vector<std::int64_t>{1, 2});   // silent refill (rows read from the service)
//
// Records. Each mutation changes the elements under one hold of the lock, releases it and then
// raises its record on the calling thread; RemoveAll alone raises its records while its walk
// holds the lock. The count relay, the first handler of every list, announces every Add,
// Insert, Remove and SetList by raising a Count record (OldCount = the count before that change)
// from inside its own handling, so every later handler receives Count first. Operations that
// change nothing, and Populate, raise nothing. A handler that throws stops the delivery of that
// change; the exception reaches the caller and the change stays made.
//
// Element types: any copyable T with equality. Floats compare NaN equal to NaN; text lists use
// std::optional<std::string> (a missing text equals only a missing text), and Add, Insert, Set
// and SetItems refuse a text that is not valid UTF-8 with ArgumentException before changing
// anything (every text list is an array column that travels as JSON text). A type that writes
// its own SQL element text (ToSqlElementText(), e.g. a task's action item) reaches the row
// events as ColumnValue::SqlLiteral; RegistrableListElement<T> may be specialised instead.
//
// Thread rule: any thread. The lock is re-entrant, so a handler may read or change the list
// again on the same thread; handlers and the predicates of RemoveAll and FindIndex must not wait
// for other threads that use the same list. Reads hand out copies, never the live content.
// Ownership: rows hold their lists as std::shared_ptr; a record refers to its list, which must
// outlive the delivery. Not copyable or movable (copies of rows build new lists from Snapshot()).
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.Client/ChangedEventType.h"
#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/ListEventType.h"
#include "Platform/Core/Event.h"

namespace Kelvora::Client {

namespace internal {
void RequireUtf8Element(const std::optional<std::string>& value, const char* paramName);
}  // namespace internal

// Element rules of a list: equality (no change when equal; Contains, IndexOf, Remove) and the
// element's value in row events. Specialise for an element type that needs other rules.
template <typename T>
struct RegistrableListElement {
  static bool Equals(const T& a, const T& b) {
    if constexpr (std::floating_point<T>) {
      return a == b || (std::isnan(a) && std::isnan(b));  // +0 == -0 already holds
    } else {
      return a == b;
    }
  }
  // Throws ArgumentException for an element the list must not take (invalid UTF-8 text).
  static void Check(const T& value, const char* paramName) {
    if constexpr (std::same_as<T, std::optional<std::string>>) internal::RequireUtf8Element(value, paramName);
  }
  static ColumnValue ToColumnValue(const T& value) {
    if constexpr (requires {
                    { value.ToSqlElementText() } -> std::convertible_to<std::string>;
                  }) {
      return ColumnValue::Literal(std::string(value.ToSqlElementText()));
    } else {
      return ColumnValue(value);
    }
  }
};

namespace internal {
[[noreturn]] void ThrowRecordHasNoIndex();
[[noreturn]] void ThrowRecordHasNoOldCount();
[[noreturn]] void ThrowRecordHasNoItem();
[[noreturn]] void ThrowRecordHasNoOldItem(const char* member = "OldItem");
[[noreturn]] void ThrowRecordHasNoStoredList();
[[noreturn]] void ThrowListIndexOutOfRange();
[[noreturn]] void ThrowListInsertOutOfRange();
[[noreturn]] void ThrowMoveIndexOutOfRange(const char* paramName);
[[noreturn]] void ThrowCopyToOutOfRange();
[[noreturn]] void ThrowCopyToTooSmall();
ColumnInfo EmptyColumn();
}  // namespace internal

template <typename T>
class RegistrableList final {
 public:
  using value_type = T;

  // One change: what changed, where, and in which list. An immutable value; the readers that
  // the kind does not carry throw InvalidOperationException.
  class ChangedEventInfo final {
   public:
    ChangedEventInfo(RegistrableList& list, ListEventType type, std::int32_t index, T item)
        : item_(std::move(item)), index_(index), list_(&list), type_(type) {}

    [[nodiscard]] RegistrableList& List() const noexcept { return *list_; }
    [[nodiscard]] ListEventType Type() const noexcept { return type_; }
    // Add: the count before adding; Insert, Remove, SetItem: the position; Move: the new position.
    [[nodiscard]] std::int32_t Index() const {
      if (HasCountOnly()) internal::ThrowRecordHasNoIndex();
      return index_;
    }
    // SetList and Count: the number of elements before the change.
    [[nodiscard]] std::int32_t OldCount() const {
      if (!HasCountOnly()) internal::ThrowRecordHasNoOldCount();
      return index_;
    }
    // The element concerned. For SetItem, the element now at Index, read through the list; when
    // another thread has since shortened the list below Index, the value that change stored.
    [[nodiscard]] T Item() const {
      if (HasCountOnly()) internal::ThrowRecordHasNoItem();
      if (type_ == ListEventType::SetItem) {
        std::lock_guard lock(list_->lock_);
        if (index_ < static_cast<std::int32_t>(list_->items_.size()))
          return list_->items_[static_cast<std::size_t>(index_)];
        return *stored_;
      }
      return item_;
    }
    // SetItem only: the replaced element.
    [[nodiscard]] const T& OldItem() const {
      if (type_ != ListEventType::SetItem) internal::ThrowRecordHasNoOldItem();
      return item_;
    }
    // SetItem only: the element this change stored, whatever later changes put at Index. Handlers
    // that account for each change (counters) read this one, not Item().
    [[nodiscard]] const T& StoredItem() const {
      if (type_ != ListEventType::SetItem) internal::ThrowRecordHasNoOldItem("StoredItem");
      return *stored_;
    }
    // SetList only: the content this change left, whatever later changes did to the list.
    [[nodiscard]] const std::vector<T>& StoredList() const {
      if (type_ != ListEventType::SetList) internal::ThrowRecordHasNoStoredList();
      return *storedList_;
    }

   private:
    friend class RegistrableList;
    struct NoItem {};
    // SetList and Count: no element, the old count in place of the index.
    ChangedEventInfo(RegistrableList& list, ListEventType type, std::int32_t oldCount, NoItem)
        : item_(), index_(oldCount), list_(&list), type_(type) {}
    [[nodiscard]] bool HasCountOnly() const noexcept {
      return type_ == ListEventType::SetList || type_ == ListEventType::Count;
    }

    T item_;              // SetItem: the replaced element; SetList, Count: T{}
    std::int32_t index_;  // SetList, Count: the old count
    RegistrableList* list_;
    ListEventType type_;
    std::int32_t countBefore_ = 0;  // the count before the change, taken under the lock (for the relay)
    std::optional<T> stored_;       // SetItem: the value stored
    std::shared_ptr<const std::vector<T>> storedList_;  // SetList: the content left
  };

  using ChangeEvent = Platform::Event<const ChangedEventInfo&>;

  // An empty list; Column() is empty until the owning row wires it.
  RegistrableList() { Initialize(); }
  // A list holding the sequence's elements, in order; no record. For readers and row copies.
  template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, T>
  explicit RegistrableList(R&& sequence) : items_(ToVector(std::forward<R>(sequence))) { Initialize(); }
  RegistrableList(std::initializer_list<T> items) : items_(items) { Initialize(); }
  RegistrableList(const RegistrableList&) = delete;
  RegistrableList& operator=(const RegistrableList&) = delete;

  // --- mutations ---

  // Appends `item`: Count, then Add (Index = the count before adding).
  void Add(T item) {
    RegistrableListElement<T>::Check(item, "item");
    std::int32_t index;
    {
      std::lock_guard lock(lock_);
      index = CountLocked();
      items_.push_back(item);
    }
    Raise(ListEventType::Add, index, std::move(item), index);
  }
  // Inserts before position `index` (0 to Count()): Count, then Insert.
  void Insert(std::int32_t index, T item) {
    RegistrableListElement<T>::Check(item, "item");
    std::int32_t before;
    {
      std::lock_guard lock(lock_);
      before = CountLocked();
      if (index < 0 || index > before) internal::ThrowListInsertOutOfRange();
      items_.insert(items_.begin() + index, item);
    }
    Raise(ListEventType::Insert, index, std::move(item), before);
  }
  // Removes the element at `index`: Count, then Remove (its position, the element).
  void RemoveAt(std::int32_t index) {
    std::int32_t before;
    T removed;
    {
      std::lock_guard lock(lock_);
      before = CountLocked();
      CheckIndex(index, before);
      removed = TakeAt(index);
    }
    Raise(ListEventType::Remove, index, std::move(removed), before);
  }
  // Removes the first element equal to `item`, as RemoveAt; false (no record) when none is.
  bool Remove(const T& item) {
    std::int32_t index;
    std::int32_t before;
    T removed;
    {
      std::lock_guard lock(lock_);
      index = IndexOfLocked(item);
      if (index < 0) return false;
      before = CountLocked();
      removed = TakeAt(index);
    }
    Raise(ListEventType::Remove, index, std::move(removed), before);
    return true;
  }
  // Removes every element for which `match` holds, from the last position to the first; each
  // removal raises Count and Remove before the next position is examined, under the lock.
  template <typename Pred>
  std::int32_t RemoveAll(Pred&& match) {
    std::lock_guard lock(lock_);
    std::int32_t removedCount = 0;
    for (std::int32_t i = CountLocked() - 1; i >= 0; --i) {
      // A handler may have shortened the list meanwhile (same thread, re-entrant lock).
      if (i >= CountLocked()) continue;
      if (!match(std::as_const(items_[static_cast<std::size_t>(i)]))) continue;
      const std::int32_t before = CountLocked();
      T removed = TakeAt(i);
      ++removedCount;
      Raise(ListEventType::Remove, i, std::move(removed), before);
    }
    return removedCount;
  }
  // Takes the element at `fromIndex` out and inserts it at `toIndex` (a position in the
  // shortened list): Move (Index = toIndex, Item = the element), no Count. Equal indexes: nothing.
  void Move(std::int32_t fromIndex, std::int32_t toIndex) {
    T moved;
    {
      std::lock_guard lock(lock_);
      const std::int32_t count = CountLocked();
      if (fromIndex < 0 || fromIndex >= count) internal::ThrowMoveIndexOutOfRange("fromIndex");
      if (toIndex < 0 || toIndex >= count) internal::ThrowMoveIndexOutOfRange("toIndex");
      if (fromIndex == toIndex) return;
      moved = TakeAt(fromIndex);
      items_.insert(items_.begin() + toIndex, moved);
    }
    Raise(ListEventType::Move, toIndex, std::move(moved), 0);
  }
  // The indexer's setter: SetItem (OldItem = the replaced element), no Count; nothing when
  // `value` equals the element there.
  void Set(std::int32_t index, T value) {
    RegistrableListElement<T>::Check(value, "value");
    T old;
    {
      std::lock_guard lock(lock_);
      CheckIndex(index, CountLocked());
      T& slot = items_[static_cast<std::size_t>(index)];
      if (RegistrableListElement<T>::Equals(slot, value)) return;
      old = std::exchange(slot, value);
    }
    ChangedEventInfo record(*this, ListEventType::SetItem, index, std::move(old));
    record.stored_ = std::move(value);
    onChange_.Raise(record);
  }
  // Removes all elements: Count, then SetList (OldCount = the count before); nothing when empty.
  void Clear() {
    std::int32_t before;
    {
      std::lock_guard lock(lock_);
      before = CountLocked();
      if (before == 0) return;
      items_.clear();
    }
    RaiseSetList(before, {});
  }
  // Replaces the content by the sequence's elements: Count, then SetList; nothing when the new
  // content equals the old element by element.
  template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, T>
  void SetItems(R&& sequence) {
    std::vector<T> next = ToVector(std::forward<R>(sequence));  // outside the lock
    for (const T& item : next) RegistrableListElement<T>::Check(item, "sequence");
    std::vector<T> content;
    std::int32_t before;
    {
      std::lock_guard lock(lock_);
      before = CountLocked();
      if (SameContent(next)) return;
      items_ = std::move(next);
      content = items_;
    }
    RaiseSetList(before, std::move(content));
  }
  void SetItems(std::initializer_list<T> items) { SetItems(std::vector<T>(items)); }
  // Replaces the content silently: no record at all. Used when rows are read from the service.
  template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, T>
  void Populate(R&& sequence) {
    std::vector<T> next = ToVector(std::forward<R>(sequence));
    std::lock_guard lock(lock_);
    items_ = std::move(next);
  }
  void Populate(std::initializer_list<T> items) { Populate(std::vector<T>(items)); }

  // --- reads, each under the lock ---

  [[nodiscard]] std::int32_t Count() const {
    std::lock_guard lock(lock_);
    return CountLocked();
  }
  // The indexer's getter; ArgumentOutOfRangeException for a position outside the list.
  [[nodiscard]] T Get(std::int32_t index) const {
    std::lock_guard lock(lock_);
    CheckIndex(index, CountLocked());
    return items_[static_cast<std::size_t>(index)];
  }
  [[nodiscard]] T operator[](std::int32_t index) const { return Get(index); }
  [[nodiscard]] bool Contains(const T& item) const { return IndexOf(item) >= 0; }
  // The first position of an equal element, or -1.
  [[nodiscard]] std::int32_t IndexOf(const T& item) const {
    std::lock_guard lock(lock_);
    return IndexOfLocked(item);
  }
  // The first position whose element satisfies `match` (run under the lock), or -1.
  template <typename Pred>
  [[nodiscard]] std::int32_t FindIndex(Pred&& match) const {
    std::lock_guard lock(lock_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (match(items_[i])) return static_cast<std::int32_t>(i);
    }
    return -1;
  }
  // Copies every element into `array` from `arrayIndex` on.
  void CopyTo(std::span<T> array, std::int32_t arrayIndex) const {
    std::lock_guard lock(lock_);
    if (arrayIndex < 0) internal::ThrowCopyToOutOfRange();
    if (static_cast<std::size_t>(arrayIndex) > array.size() || array.size() - arrayIndex < items_.size()) {
      internal::ThrowCopyToTooSmall();
    }
    std::copy(items_.begin(), items_.end(), array.begin() + arrayIndex);
  }
  // A copy of the elements taken under the lock: what enumeration walks.
  [[nodiscard]] std::vector<T> Snapshot() const {
    std::lock_guard lock(lock_);
    return items_;
  }

  static constexpr bool IsReadOnly() noexcept { return false; }
  static constexpr bool IsFixedSize() noexcept { return false; }
  static constexpr bool IsSynchronized() noexcept { return false; }
  // The list's lock (re-entrant), for code that must do several operations under one hold.
  [[nodiscard]] std::recursive_mutex& SyncRoot() const noexcept { return lock_; }

  // The column whose value this list is; empty until the owning row's Initialize sets it. For
  // the database client only.
  [[nodiscard]] ColumnInfo Column() const {
    std::lock_guard lock(lock_);
    return column_;
  }
  void SetColumn(ColumnInfo column) {
    std::lock_guard lock(lock_);
    column_ = std::move(column);
  }

  // The change event. The count relay is its first handler, for the list's whole life.
  [[nodiscard]] ChangeEvent& OnChange() noexcept { return onChange_; }

 private:
  template <typename R>
  static std::vector<T> ToVector(R&& sequence) {
    std::vector<T> out;
    if constexpr (std::ranges::sized_range<R>) out.reserve(std::ranges::size(sequence));
    for (auto&& item : sequence) out.emplace_back(std::forward<decltype(item)>(item));
    return out;
  }

  void Initialize() { onChange_.Subscribe(&RegistrableList::CountRelay).Detach(); }

  // Announces the count before every change that alters, or may alter, the number of elements.
  static void CountRelay(const ChangedEventInfo& record) {
    switch (record.type_) {
      case ListEventType::Add:
      case ListEventType::Insert:
      case ListEventType::Remove:
      case ListEventType::SetList:
        record.list_->RaiseWithoutItem(ListEventType::Count, record.countBefore_);
        return;
      default:
        return;  // Move, SetItem and Count itself
    }
  }

  void RaiseWithoutItem(ListEventType type, std::int32_t oldCount) {
    ChangedEventInfo record(*this, type, oldCount, typename ChangedEventInfo::NoItem{});
    record.countBefore_ = oldCount;
    onChange_.Raise(record);
  }
  void RaiseSetList(std::int32_t oldCount, std::vector<T> content) {
    ChangedEventInfo record(*this, ListEventType::SetList, oldCount, typename ChangedEventInfo::NoItem{});
    record.countBefore_ = oldCount;
    record.storedList_ = std::make_shared<const std::vector<T>>(std::move(content));
    onChange_.Raise(record);
  }
  void Raise(ListEventType type, std::int32_t index, T item, std::int32_t countBefore) {
    ChangedEventInfo record(*this, type, index, std::move(item));
    record.countBefore_ = countBefore;
    onChange_.Raise(record);
  }

  [[nodiscard]] std::int32_t CountLocked() const noexcept { return static_cast<std::int32_t>(items_.size()); }
  static void CheckIndex(std::int32_t index, std::int32_t count) {
    if (index < 0 || index >= count) internal::ThrowListIndexOutOfRange();
  }
  T TakeAt(std::int32_t index) {
    auto it = items_.begin() + index;
    T value = std::move(*it);
    items_.erase(it);
    return value;
  }
  [[nodiscard]] std::int32_t IndexOfLocked(const T& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (RegistrableListElement<T>::Equals(items_[i], item)) return static_cast<std::int32_t>(i);
    }
    return -1;
  }
  [[nodiscard]] bool SameContent(const std::vector<T>& other) const {
    if (other.size() != items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (!RegistrableListElement<T>::Equals(items_[i], other[i])) return false;
    }
    return true;
  }

  std::vector<T> items_;
  mutable std::recursive_mutex lock_;
  ColumnInfo column_ = internal::EmptyColumn();
  ChangeEvent onChange_;
};

}  // namespace Kelvora::Client
