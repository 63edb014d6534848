#include "Kelvora.Client/RowType.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#if __has_include("Kelvora.Client/Tables/AllTables.h")
#include "Kelvora.Client/Tables/AllTables.h"
#define KELVORA_HAS_TABLES 1
#endif

namespace Kelvora::Client {

namespace {

struct Registry {
  std::mutex mutex;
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
  auto [at, added] = registry.types.try_emplace(type.Type(), nullptr);
  if (added) at->second = std::make_unique<RowType>(std::move(type));
  return *at->second;
}

const RowType* RowType::Find(std::type_index type) {
  static std::once_flag tablesAdded;
  std::call_once(tablesAdded, AddTables);
  auto& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto found = registry.types.find(type);
  return found == registry.types.end() ? nullptr : found->second.get();
}

}  // namespace Kelvora::Client
