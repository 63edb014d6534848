// DbMemberTasks: one row of table "mt2", a project task assigned to a member role, with the activities logged on it.
// The columns, the tuple and the JSON form come from the generated base; this class adds the child-row role (parent,
// parent list) and the permission-set search.
//
//   auto row = DbRow::Create<DbMemberTasks>(DbStatusMasterKeys::Active);
//   co_await role->MemberTasksList()->Add(row);                       // parentID, num and counter set
//   std::int64_t pid = -1;
//   auto master = row->GetPermissionsInfo(typeid(DbMemberTasks), pid, false);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent role is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbMemberTasksBase.h"

namespace Kelvora::Client::Tables {

class DbMemberTasks final : public DbMemberTasksBase,
                            public virtual IDbChildOf<DbMemberRoleMaster>,
                            public virtual IOptionallyPermissioned {
 public:
  explicit DbMemberTasks(Passkey key) : DbMemberTasksBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbMemberTasksBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbMemberTasksBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbMemberTasksBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbMemberTasksBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables
