// DbRow: the base of every table row: the live flag, the load time, the status, the key and
// table abbreviation, the VALUES-tuple text, equality by table and key, and the change events.
//
//   auto row = DbRow::Create<DbMemberEmails>(DbStatusMasterKeys::Active);   // new row to insert
//   auto read = DbRow::CreateForReading<DbMemberEmails>();   // for a reader; fill, then:
//   read->OnDeserialization();                                // runs Initialize() (serial rows: key set)
//   Platform::Subscription s = row->OnChanged().Subscribe(
//       [](DbRow& r, const ColumnInfo& column, const ColumnValue& oldValue, const ColumnValue& newValue) {});
//
// A table class derives from DbRow (or DbRowSerial), takes DbRow::Passkey in its constructors
// (so rows are made only through the factories, always as std::shared_ptr), and implements the
// abstract operations. Its setters call FireChanged after storing a changed value.
//
// Live rows: only a row whose FireEvents() is true raises events; the client sets it when it
// registers the row and nothing sets it back. Events are raised synchronously on the thread
// that changed the row: first the row's own OnChanged, then the static OnColumnChanged (or
// OnArrayItemChanged). A handler that throws makes the setter throw after the value was stored.
// Events may be subscribed from any thread; rows themselves are not locked, except for the load
// time and a dated row's last-updated time, which the client stamps and reads on several
// threads: both are read and written under TimesLock().
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "Kelvora.Client/ColumnInfo.h"
#include "Kelvora.Client/ColumnValue.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/IDbRow.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client {

class Condition;

class DbRow : public virtual IDbRow, public std::enable_shared_from_this<DbRow> {
 public:
  // (row, column, old value, new value); for an element change the old value is the index.
  using ChangedEvent = Platform::Event<DbRow&, const ColumnInfo&, const ColumnValue&, const ColumnValue&>;
  // (row, column, new value)
  using ColumnChangedEvent = Platform::Event<DbRow&, const ColumnInfo&, const ColumnValue&>;
  // (row, column, index, element)
  using ArrayItemChangedEvent = Platform::Event<DbRow&, const ColumnInfo&, std::int32_t, const ColumnValue&>;

  // The qualified status column of a table, {0} its abbreviation (for the client).
  static constexpr std::string_view StatusColumnFormat = "{0}.status";
  // The key, as SQL text, of a table's default row.
  static constexpr std::string_view DefaultRowID = "1";

  // One entry of the table registry: the table's abbreviation, its key column and, for a child
  // table, its two parent-condition functions (empty otherwise).
  class TableInfo final {
   public:
    using GeneralConditionFunc = std::function<std::shared_ptr<Condition>()>;
    using SpecificConditionFunc = std::function<std::shared_ptr<Condition>(std::int64_t parentID)>;

    TableInfo(std::string abbr, ColumnInfo pKey, GeneralConditionFunc generalParentConditionFunc,
              SpecificConditionFunc specificParentConditionFunc)
        : abbr_(std::move(abbr)),
          pKey_(std::move(pKey)),
          generalParentConditionFunc_(std::move(generalParentConditionFunc)),
          specificParentConditionFunc_(std::move(specificParentConditionFunc)) {}

    [[nodiscard]] const std::string& Abbr() const noexcept { return abbr_; }
    [[nodiscard]] const ColumnInfo& PKey() const noexcept { return pKey_; }
    [[nodiscard]] const GeneralConditionFunc& GeneralParentConditionFunc() const noexcept {
      return generalParentConditionFunc_;
    }
    [[nodiscard]] const SpecificConditionFunc& SpecificParentConditionFunc() const noexcept {
      return specificParentConditionFunc_;
    }

   private:
    std::string abbr_;
    ColumnInfo pKey_;
    GeneralConditionFunc generalParentConditionFunc_;
    SpecificConditionFunc specificParentConditionFunc_;
  };

  DbRow(DbRow&&) = delete;
  DbRow& operator=(const DbRow&) = delete;
  DbRow& operator=(DbRow&&) = delete;
  ~DbRow() override = default;

  // A new row to insert: T's Passkey constructor, then Status (no event: not live), then
  // Initialize(), then T's SetDefaults(), in this order.
  template <std::derived_from<DbRow> T>
  [[nodiscard]] static std::shared_ptr<T> Create(DbStatusMasterKeys status) {
    auto row = std::make_shared<T>(Passkey{});
    DbRow& base = *row;  // the hooks are protected: call them through the base
    base.SetStatus(status);
    base.Initialize();
    base.SetDefaults();
    return row;
  }
  // An empty row for a reader (JSON, local files): nothing set, Initialize() not run. The
  // reader fills the fields and then calls OnDeserialization().
  template <std::derived_from<DbRow> T>
  [[nodiscard]] static std::shared_ptr<T> CreateForReading() {
    return std::make_shared<T>(Passkey{});
  }

  DbRow& AsRow() override { return *this; }
  const DbRow& AsRow() const override { return *this; }

  // The key widened to 64 bits.
  [[nodiscard]] virtual std::int64_t PKey() const = 0;
  [[nodiscard]] virtual DbStatusMasterKeys Status() const = 0;
  // Sets the status column (with a change event when live and changed).
  virtual void SetStatus(DbStatusMasterKeys status) = 0;
  [[nodiscard]] virtual ColumnInfo PKeyColumn() const = 0;
  [[nodiscard]] virtual ColumnInfo RowStatusColumn() const = 0;
  [[nodiscard]] virtual std::string_view TableAbbr() const = 0;
  // Same run-time class and same key. Null: false.
  [[nodiscard]] virtual bool Equals(const DbRow* other) const;
  // The row as the text of one PostgreSQL VALUES tuple (sent on insert).
  [[nodiscard]] virtual std::string ToRowString() const = 0;
  // The after-reading hook, run by every reader once the fields are filled: Initialize().
  virtual void OnDeserialization();

  // Status above 0.
  [[nodiscard]] bool IsActive() const { return IsActiveStatus(Status()); }
  [[nodiscard]] bool FireEvents() const noexcept { return fireEvents_.load(std::memory_order_acquire); }
  void SetFireEvents(bool value) noexcept { fireEvents_.store(value, std::memory_order_release); }
  // When the row was last loaded from or written to the service; absent on a new row.
  [[nodiscard]] std::optional<Platform::DateTime> DbTimestamp() const {
    auto lock = TimesLock();
    return dbTimestamp_;
  }
  void SetDbTimestamp(std::optional<Platform::DateTime> value) {
    auto lock = TimesLock();
    dbTimestamp_ = value;
  }
  // The lock of every row's load time and last-updated time (one for all rows, re-entrant, held
  // only for a copy or for a refresh of a live row's columns in place).
  [[nodiscard]] static std::unique_lock<std::recursive_mutex> TimesLock();

  [[nodiscard]] ChangedEvent& OnChanged() noexcept { return onChanged_; }
  // A whole column of a live row changed (any row of any table).
  [[nodiscard]] static ColumnChangedEvent& OnColumnChanged();
  // One element of an array column of a live row changed (any row of any table).
  [[nodiscard]] static ArrayItemChangedEvent& OnArrayItemChanged();

  // The table registry: every table class (the exact class, never a base) and its entry. Built
  // once on first use, read-only afterwards, readable from any thread.
  [[nodiscard]] static const std::unordered_map<std::type_index, TableInfo>& Info();
  // The entry of a table class; KeyNotFoundException for a class without one (DbRowSerial itself).
  [[nodiscard]] static const TableInfo& GetTableInfo(const std::type_info& table);
  template <typename T>
  [[nodiscard]] static const std::string& GetTableAbbr() {
    return GetTableInfo(typeid(T)).Abbr();
  }
  template <typename T>
  [[nodiscard]] static const ColumnInfo& GetPKey() {
    return GetTableInfo(typeid(T)).PKey();
  }
  // "<key column> = <pKey>" of table T.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<Condition> GetPKeyCondition(std::int64_t pKey) {
    return GetPKeyCondition(typeid(T), pKey);
  }
  // "<T's parentID> = <parentID>"; InvalidOperationException for a table that is not a child.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<Condition> GetParentCondition(std::int64_t parentID) {
    return GetParentCondition(typeid(T), parentID);
  }
  [[nodiscard]] static std::shared_ptr<Condition> GetPKeyCondition(const std::type_info& table, std::int64_t pKey);
  [[nodiscard]] static std::shared_ptr<Condition> GetParentCondition(const std::type_info& table,
                                                                     std::int64_t parentID);
  // "<PKeyColumn> = <PKey>" of this row (the key error for a serial row without a key).
  [[nodiscard]] std::shared_ptr<Condition> GetPKeyCondition() const;

  // The hash of PKey (throws the key error for a serial row without a key).
  [[nodiscard]] std::int32_t GetHashCode() const;

  // Both null: equal; one null: not; else a->Equals(b).
  [[nodiscard]] static bool Equals(const DbRow* a, const DbRow* b) { return a ? a->Equals(b) : b == nullptr; }
  friend bool operator==(const DbRow& a, const DbRow& b) { return a.Equals(&b); }

  // Hash and equality by table and key, for containers of row pointers.
  struct PtrHash {
    std::size_t operator()(const std::shared_ptr<DbRow>& row) const {
      return row ? static_cast<std::size_t>(static_cast<std::uint32_t>(row->GetHashCode())) : 0;
    }
  };
  struct PtrEqual {
    bool operator()(const std::shared_ptr<DbRow>& a, const std::shared_ptr<DbRow>& b) const {
      return Equals(a.get(), b.get());
    }
  };

 protected:
  // Only DbRow and table classes can make one, so rows are made through the factories.
  struct Passkey {
    explicit Passkey() = default;
  };

  // Sets nothing: the fields keep their zero, false or absent values.
  DbRow() = default;
  // For a table's copy operations: the copy is not live, has no load time and no handlers.
  DbRow(const DbRow& other);

  // Creates and wires the array columns where missing; runs once per object, from Create or
  // from OnDeserialization. Empty in the base.
  virtual void Initialize() {}
  // The column defaults of a new row (empty texts, creation times); run by Create only.
  virtual void SetDefaults() {}

  // For setters, after storing a changed value: raises OnChanged, then OnColumnChanged, when live.
  void FireChanged(const ColumnInfo& column, const ColumnValue& oldValue, const ColumnValue& newValue);
  // For array columns: raises OnChanged (index as old value), then OnArrayItemChanged, when live.
  void FireArrayItemChanged(const ColumnInfo& column, std::int32_t index, const ColumnValue& value);

  // For Initialize, once per array column in column order: stores a new empty list when `list`
  // holds none, sets the list's Column and subscribes OnListChanged<T> for the list's whole
  // life. The handler holds the row weakly, so a list that outlives its row raises nothing.
  template <typename T>
  void WireList(std::shared_ptr<RegistrableList<T>>& list, ColumnInfo column) {
    std::weak_ptr<DbRow> weak = weak_from_this();
    if (weak.expired()) {
      throw Platform::InvalidOperationException("Array columns can only be wired on rows made by DbRow's factories.");
    }
    if (!list) list = std::make_shared<RegistrableList<T>>();
    list->SetColumn(std::move(column));
    list->OnChange()
        .Subscribe([weak = std::move(weak)](const typename RegistrableList<T>::ChangedEventInfo& record) {
          if (auto row = weak.lock()) row->OnListChanged<T>(record);
        })
        .Detach();
  }

  // A list's change record as a row event, while live: Add and SetItem change one element
  // (FireArrayItemChanged at Index with Item); Insert, Remove and Move change the whole column
  // with Index as old value, SetList with OldCount as old value (FireChanged, the list's
  // content as new value); Count changes nothing. The column is the record's list's Column.
  template <typename T>
  void OnListChanged(const typename RegistrableList<T>::ChangedEventInfo& record) {
    if (!FireEvents()) return;
    RegistrableList<T>& list = record.List();
    switch (record.Type()) {
      case ListEventType::Add:
      case ListEventType::SetItem:
        FireArrayItemChanged(list.Column(), record.Index(), RegistrableListElement<T>::ToColumnValue(record.Item()));
        return;
      case ListEventType::Insert:
      case ListEventType::Remove:
      case ListEventType::Move:
        FireChanged(list.Column(), ColumnValue(record.Index()), ColumnValue(ListValue(list)));
        return;
      case ListEventType::SetList:
        FireChanged(list.Column(), ColumnValue(record.OldCount()), ColumnValue(ListValue(list)));
        return;
      case ListEventType::Count:
        return;
    }
  }

 private:
  template <typename T>
  static ColumnValue::Array ListValue(const RegistrableList<T>& list) {
    ColumnValue::Array array;
    for (const T& item : list.Snapshot()) array.push_back(RegistrableListElement<T>::ToColumnValue(item));
    return array;
  }

  std::atomic<bool> fireEvents_{false};
  std::optional<Platform::DateTime> dbTimestamp_;
  ChangedEvent onChanged_;
};

}  // namespace Kelvora::Client

template <>
struct std::hash<Kelvora::Client::DbRow> {
  std::size_t operator()(const Kelvora::Client::DbRow& row) const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(row.GetHashCode()));
  }
};
