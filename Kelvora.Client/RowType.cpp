/*
 * Keeps the process-wide registry of row types and supplies the JSON-tree way of reading,
 * refilling and writing rows for classes that do not handle text straight. Of enters a class
 * through Add; Find looks one up and, on its first call, enters the generated tables if they are
 * built in. The reading functions parse the text, call the type's Read and report format and JSON
 * faults as a row fault naming the class; refilling and writing go through Populate and Write.
 */
#include "Kelvora.Client/RowType.h"

#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/JsonConverters/WireJson.h"
#include "Platform/Core/Exceptions.h"

#if __has_include("Kelvora.Client/Tables/AllTables.h")
#include "Kelvora.Client/Tables/AllTables.h"
#define KELVORA_HAS_TABLES 1
#endif

namespace Kelvora::Client {

namespace {

struct Registry {
  std::mutex mutex;
  // Entries are never removed and each sits behind its own pointer, so references handed out by
  // Add and Find stay valid while the map grows.
  std::unordered_map<std::type_index, std::unique_ptr<RowType>> types;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

#ifdef KELVORA_HAS_TABLES
template <typename... T>
void AddAll(Tables::TableTypeList<T...>) {
  (static_cast<void>(RowType::Of<T>()), ...);
}
#endif

void AddTables() {
#ifdef KELVORA_HAS_TABLES
  AddAll(Tables::AllTableTypes{});
#endif
}

}  // namespace

const RowType& RowType::Add(RowType type) {
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // The first entry for a class wins: a later one is dropped and its caller gets the existing
  // entry.
  auto [at, added] = registry.types.try_emplace(type.Type(), nullptr);
  if (added) at->second = std::make_unique<RowType>(std::move(type));
  return *at->second;
}

namespace {

// A text that the JSON library refuses, as the readers' FormatException.
nlohmann::json ParseTree(const RowType& type, std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    JsonConverters::ThrowRowFault(type.Name(), {}, e.what());
  }
}

template <typename F>
auto AsRowFault(const RowType& type, F&& f) {
  try {
    return f();
  } catch (const Platform::FormatException& e) {
    JsonConverters::ThrowRowFault(type.Name(), {}, e.Message());
  } catch (const nlohmann::json::exception& e) {
    JsonConverters::ThrowRowFault(type.Name(), {}, e.what());
  }
}

}  // namespace

// Moves the rows over in run order: runs of 3, 0 and 2 rows give 5. A single run is passed on
// whole.
std::vector<DecodedRow> RowType::JoinRuns(std::vector<std::vector<DecodedRow>> runs) {
  if (runs.size() == 1) return std::move(runs.front());
  std::size_t total = 0;
  for (const auto& run : runs) total += run.size();
  std::vector<DecodedRow> rows;
  rows.reserve(total);
  for (auto& run : runs) std::move(run.begin(), run.end(), std::back_inserter(rows));
  return rows;
}

std::vector<DecodedRow> RowType::TreeReadAnswer(const RowType& type, const std::string& text) {
  const nlohmann::json answer = ParseTree(type, text);
  if (!answer.is_array()) JsonConverters::ThrowRowFault(type.Name(), {}, "The answer is not a JSON array.");
  std::vector<DecodedRow> rows;
  rows.reserve(answer.size());
  for (const auto& item : answer) {
    std::shared_ptr<DbRow> row = AsRowFault(type, [&] { return type.Read(item); });
    // Taken before the row is moved into the result, because the moved-from pointer is null. It
    // stays valid as long as the row lives.
    auto* parent = dynamic_cast<IDbParent*>(row.get());
    rows.push_back(DecodedRow{std::move(row), {}, std::make_shared<const nlohmann::json>(item), parent});
  }
  return rows;
}

std::shared_ptr<DbRow> RowType::TreeReadText(const RowType& type, std::string_view text) {
  const nlohmann::json item = ParseTree(type, text);
  return AsRowFault(type, [&] { return type.Read(item); });
}

void RowType::TreeRefill(const DecodedRow& fresh, DbRow& row, std::span<const std::string> keepLocal) {
  const RowType* type = Find(typeid(row));
  if (type == nullptr || !fresh.members) return;
  // A copy, because the decoded members are shared and const. Erasing a name makes Populate leave
  // that column alone, since it sets only the columns present.
  nlohmann::json values = *fresh.members;
  if (values.is_object()) {
    for (const auto& name : keepLocal) values.erase(name);
  }
  type->Populate(values, row);
}

void RowType::TreeWriteText(const RowType& type, const DbRow& row, std::string& out) {
  nlohmann::json values = nlohmann::json::object();
  type.Write(row, values);
  out += values.dump();
}

const RowType* RowType::Find(std::type_index type) {
  static std::once_flag tablesAdded;
  // Must come before the lock: entering the tables goes through Add, which takes the same
  // non-recursive mutex and would deadlock.
  std::call_once(tablesAdded, AddTables);
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.types.find(type);
  return found == registry.types.end() ? nullptr : found->second.get();
}

}  // namespace Kelvora::Client
