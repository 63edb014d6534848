// Permissions: how a child-row list reaches its parent's permission-set column of one child
// kind (for example projectDocsPID of a project).
//
//   std::weak_ptr<DbProject> weak = project;
//   Permissions permissions(project,
//       [weak] { auto p = weak.lock(); return p ? p->ProjectDocsPID() : std::nullopt; },
//       [weak](std::optional<std::int64_t> v) { if (auto p = weak.lock()) p->SetProjectDocsPID(v); });
//   std::int64_t pid = -1;
//   auto master = permissions.GetPermissionsInfo(typeid(DbProjectDocs), pid, true);
//   permissions.Set(42);   // the parent's setter: a live parent sends the change
//
// The handle stores no id of its own: every read and write goes to the parent's column.
// A value type: copies share the reader and writer. It holds the parent row weakly (the parent
// owns its lists, which own this value); once the parent is gone, Row() is null and
// GetPermissionsInfo answers null. The reader and writer should hold the parent weakly too.
// Thread rule: as thread-safe as the reader and writer it was given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>

#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"

namespace Kelvora::Client {

class IDbMasterParent;

class Permissions final : public IOptionallyPermissioned {
 public:
  using Reader = std::function<std::optional<std::int64_t>()>;
  using Writer = std::function<void(std::optional<std::int64_t>)>;

  Permissions(std::weak_ptr<IDbParent> row, Reader getFunc, Writer setAction)
      : row_(std::move(row)), getFunc_(std::move(getFunc)), setAction_(std::move(setAction)) {}
  Permissions(const Permissions&) = default;
  Permissions& operator=(const Permissions&) = default;

  // The parent row, or null once it is gone.
  [[nodiscard]] std::shared_ptr<IDbParent> Row() const { return row_.lock(); }

  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override {
    return getFunc_ ? getFunc_() : std::nullopt;
  }
  void SetPermissionsID(std::optional<std::int64_t> value) override {
    if (setAction_) setAction_(value);
  }
  // The same as SetPermissionsID: writes the parent's column through its setter.
  void Set(std::optional<std::int64_t> value) { SetPermissionsID(value); }

  // With `pid` -1 and an id in the column, `pid` becomes that id; then the parent row answers.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override {
    if (pid == -1) {
      if (auto id = PermissionsID()) pid = *id;
    }
    auto row = Row();
    return row ? row->GetPermissionsInfo(initialType, pid, fromDbList) : nullptr;
  }

 private:
  std::weak_ptr<IDbParent> row_;
  Reader getFunc_;
  Writer setAction_;
};

}  // namespace Kelvora::Client
