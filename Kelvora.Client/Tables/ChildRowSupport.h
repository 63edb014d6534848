// ChildRowSupport: the two child-row answers that every child table gives alike, over its
// parent's list of its kind.
//
//   std::shared_ptr<IDbList> DbProjectDocs::ParentList() const {
//     return ChildRowSupport::ParentList(DbParent(), &DbProjectMaster::ProjectDocsList);
//   }
//   ... GetPermissionsInfo(initialType, pid, fromDbList) {
//     return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectMaster::ProjectDocsList,
//                                             &DbProjectMaster::ProjectDocsPID, initialType, pid);
//   }
//
// Stateless; as thread-safe as the getters it is given.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/IDbMasterParent.h"

namespace Kelvora::Client::Tables::ChildRowSupport {

// The parent's list of this child kind, or null without a parent.
template <typename Parent, typename ListGetter>
[[nodiscard]] std::shared_ptr<IDbList> ParentList(const std::shared_ptr<Parent>& parent, ListGetter list) {
  return parent ? std::shared_ptr<IDbList>(std::invoke(list, *parent)) : nullptr;
}

// The permission-set search of a child row: its own set (`own`) when `pid` is -1, then the
// parent's list of its kind. A parent whose lists are not built yet answers as that list would:
// the list's permission-set column, then the parent. Null without a parent.
template <typename Parent, typename ListGetter, typename PidGetter>
[[nodiscard]] std::shared_ptr<IDbMasterParent> PermissionsInfo(std::optional<std::int64_t> own,
                                                               const std::shared_ptr<Parent>& parent, ListGetter list,
                                                               PidGetter listPid, std::type_index initialType,
                                                               std::int64_t& pid) {
  if (pid == -1 && own) pid = *own;
  if (!parent) return nullptr;
  if (const auto& children = std::invoke(list, *parent)) return children->GetPermissionsInfo(initialType, pid, false);
  if (pid == -1) {
    if (auto id = std::invoke(listPid, *parent)) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

}  // namespace Kelvora::Client::Tables::ChildRowSupport
