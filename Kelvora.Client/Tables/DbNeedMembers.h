// DbNeedMembers: one row of table "nm3", a member role taking part in a need, with the roles it
// holds there. A child of DbNeedMaster: its list sets it up, and its rights come from its own
// permission set, else the need's members-list set, else the need's own. The columns, the tuple
// and the JSON form come from the generated base (schema.json).
//
//   co_await need->NeedMembersList()->Add(member);          // numbered and inserted
//   std::int64_t pid = -1;
//   auto master = member->GetPermissionsInfo(typeid(DbNeedMembers), pid, false);   // the need
//
// Rows are held as std::shared_ptr; the parent is held weakly. Not locked: setters raise their
// events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbMembersChild.h"
#include "Kelvora.Client/Tables/Generated/DbNeedMembersBase.h"

namespace Kelvora::Client::Tables {

class DbNeedMembers final : public DbNeedMembersBase,
                            public virtual IDbChildOf<DbNeedMaster>,
                            public virtual IDbMembersChild {
 public:
  explicit DbNeedMembers(Passkey key) : DbNeedMembersBase(key) {}

  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] const std::shared_ptr<RegistrableList<std::int64_t>>& RoleIDList() const override { return roleIDList; }
  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbNeedMembersBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbNeedMembersBase::SetNum(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbNeedMembersBase::SetDbParent(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbNeedMembersBase::SetPermissionsID(value); }
};

}  // namespace Kelvora::Client::Tables
