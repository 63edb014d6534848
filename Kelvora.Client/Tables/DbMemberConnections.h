// DbMemberConnections: one row of table "mc2", one side of an established connection between
// two member roles. A connection is two mirror rows: the row owned by role A (parentID A)
// points at role B through toMemberRoleID, and B owns the row that points back at A. Each row
// holds what its owner keeps about the connection (date, favourite, notes, photo, shared
// spheres, reason) and the roles given to it, with the status of each role in a parallel list.
// The columns, tuple and JSON form come from the generated base; this class adds the child-row
// role, the permission-set search and the bounds-checked reading of the role lists.
//
//   auto link = DbRow::Create<DbMemberConnections>(DbStatusMasterKeys::Active);   // dated now
//   link->SetToMemberRoleID(otherRole);
//   co_await role->MemberConnectionsList()->Add(link);                             // numbered
//   for (std::int64_t roleID : link->RolesInForce()) Use(roleID);
//
// roleIDList and statusList are two lists that the row does not keep in step: a role without
// a status entry (the status list is shorter) counts as not in force.
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbMemberConnectionsBase.h"

namespace Kelvora::Client::Tables {

class DbMemberConnections final : public DbMemberConnectionsBase,
                                  public virtual IDbChildOf<DbMemberRoleMaster>,
                                  public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberConnections(Passkey key) : DbMemberConnectionsBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberConnectionsBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberConnectionsBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override {
    DbMemberConnectionsBase::SetPermissionsID(value);
  }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberConnectionsBase::SetDbParent(value); }


  // The status of the role at `index` of RoleIDList: the entry of StatusList at the same index,
  // or absent when the status list (or the list itself) has no such entry.
  [[nodiscard]] std::optional<DbStatusMasterKeys> RoleStatusAt(std::size_t index) const;
  // The role at `index` is in force: its status entry exists and is Active.
  [[nodiscard]] bool IsRoleInForce(std::size_t index) const;
  // The roles of RoleIDList in force, in list order.
  [[nodiscard]] std::vector<std::int64_t> RolesInForce() const;
};

}  // namespace Kelvora::Client::Tables
