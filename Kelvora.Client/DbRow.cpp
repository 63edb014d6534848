/*
 * Implements what table rows share: equality and hashing by key, SQL conditions, and change
 * events. The static condition functions look the table up by its exact class and throw when it
 * has no entry; the member one asks the row itself. Both raise functions do nothing until the row
 * is live, then run the row's own handlers before the static event's.
 */
#include "Kelvora.Client/DbRow.h"

#include <typeinfo>

#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Utilities.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/RuntimeTypeName.h"

namespace Kelvora::Client {

std::unique_lock<std::recursive_mutex> DbRow::TimesLock() {
  static std::recursive_mutex mutex;
  // The caller holds the lock until the returned object is destroyed, so it must be kept in a
  // variable.
  return std::unique_lock(mutex);
}

DbRow::DbRow(const DbRow& /*other*/) : IDbRow(), std::enable_shared_from_this<DbRow>() {}

bool DbRow::Equals(const DbRow* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  // Compared before the keys, so key 5 in two table classes is not a match.
  if (typeid(*this) != typeid(*other)) return false;
  return PKey() == other->PKey();
}

const DbRow::TableInfo& DbRow::GetTableInfo(const std::type_info& table) {
  const auto& info = Info();
  auto it = info.find(std::type_index(table));
  if (it == info.end()) {
    throw Platform::KeyNotFoundException(
        Platform::Format("The given key '{0}' was not present in the dictionary.", Platform::TypeNameOf(table)));
  }
  return it->second;
}

std::shared_ptr<Condition> DbRow::GetPKeyCondition(const std::type_info& table, std::int64_t pKey) {
  return Condition::Make(GetTableInfo(table).PKey(), Utilities::ToSqlString(pKey), ConditionOp::Equal);
}

std::shared_ptr<Condition> DbRow::GetParentCondition(const std::type_info& table, std::int64_t parentID) {
  const auto& entry = GetTableInfo(table);
  // An empty function marks a table without a parent; calling it would throw
  // std::bad_function_call instead.
  if (!entry.SpecificParentConditionFunc()) {
    throw Platform::InvalidOperationException(
        Platform::Format("{0} is not a child table.", Platform::TypeNameOf(table)));
  }
  return entry.SpecificParentConditionFunc()(parentID);
}

std::shared_ptr<Condition> DbRow::GetPKeyCondition() const {
  return Condition::Make(PKeyColumn(), Utilities::ToSqlString(PKey()), ConditionOp::Equal);
}

void DbRow::OnDeserialization() { Initialize(); }

DbRow::ColumnChangedEvent& DbRow::OnColumnChanged() {
  static ColumnChangedEvent event;
  return event;
}

DbRow::ArrayItemChangedEvent& DbRow::OnArrayItemChanged() {
  static ArrayItemChangedEvent event;
  return event;
}

std::int32_t DbRow::GetHashCode() const {
  const auto key = static_cast<std::uint64_t>(PKey());
  // Folds the high half into the low: key 4294967298 (2^32 + 2) gives 2 ^ 1 = 3. The class is not
  // mixed in, so equal keys of different tables collide and Equals separates them.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(key ^ (key >> 32)));
}

void DbRow::FireChanged(const ColumnInfo& column, const ColumnValue& oldValue, const ColumnValue& newValue) {
  if (!FireEvents()) return;
  onChanged_.Raise(*this, column, oldValue, newValue);
  OnColumnChanged().Raise(*this, column, newValue);
}

void DbRow::FireArrayItemChanged(const ColumnInfo& column, std::int32_t index, const ColumnValue& value) {
  if (!FireEvents()) return;
  onChanged_.Raise(*this, column, ColumnValue(index), value);
  OnArrayItemChanged().Raise(*this, column, index, value);
}

}  // namespace Kelvora::Client
