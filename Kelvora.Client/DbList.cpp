/*
 * Holds the steps of DbList<T> that need no knowledge of T: table lookup, status and key reading,
 * logging and two throws.
 */
#include "Kelvora.Client/DbList.h"

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "Kelvora.Client/DbRowSerial.h"

namespace Kelvora::Client::internal {

const DbRow::TableInfo& DbListTableInfo(const std::type_info& type, std::string_view abbr) {
  const auto& info = DbRow::Info();
  // An exact entry wins; the scan by abbreviation runs only without one.
  if (auto exact = info.find(std::type_index(type)); exact != info.end()) return exact->second;
  for (const auto& [table, entry] : info) {
    if (entry.Abbr() == abbr) return entry;
  }
  return DbRow::GetTableInfo(type);  // throws the registry's key-not-found error
}

std::int32_t DbListStatusNumber(const ColumnValue& value) {
  return std::visit(
      [](const auto& held) -> std::int32_t {
        using V = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<V, std::int16_t> || std::is_same_v<V, std::int32_t>) {
          return held;
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          return static_cast<std::int32_t>(held);
        } else {
          // OnChildChanged converts both statuses before it takes the lock, so a throw here leaves
          // counter and order column untouched.
          throw Platform::InvalidOperationException("A status change must carry a number.");
        }
      },
      value.Value());
}

std::optional<std::int64_t> DbListKeyOf(const DbRow& row) {
  // Without a key, Merge and DropCachedCopy match nothing, so two rows not yet inserted are never
  // taken for the same child.
  if (const auto* serial = dynamic_cast<const DbRowSerial*>(&row); serial && !serial->PKeySet()) return std::nullopt;
  return row.PKey();
}

void DbListLog(const std::string& message) {
  if (auto logger = KelvoraClient::Logger()) logger->Log(message);
}

void DbListThrowNoMatch() { throw Platform::InvalidOperationException("Sequence contains no matching element"); }

// The list holds its parent weakly, so ParentKey and UpdateActiveCountAsync can find it gone.
void DbListThrowParentGone() {
  throw Platform::InvalidOperationException("The parent row of the list no longer exists.");
}

}  // namespace Kelvora::Client::internal
