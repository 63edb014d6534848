#include "Kelvora.Client/DbRow.h"

#include <typeinfo>

namespace Kelvora::Client {

DbRow::DbRow(const DbRow& /*other*/) : IDbRow(), std::enable_shared_from_this<DbRow>() {}

bool DbRow::Equals(const DbRow* other) const {
  if (other == nullptr) return false;
  if (other == this) return true;
  if (typeid(*this) != typeid(*other)) return false;
  return PKey() == other->PKey();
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
