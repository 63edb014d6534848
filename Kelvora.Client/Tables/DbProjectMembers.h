// DbProjectMembers: one row of table "pm6", a member role taking part in a project, with the
// project roles it holds there and the dates of invitation, joining and leaving. The rows form
// the project's ProjectMembersList, which is also its MembersList for permission evaluation.
// The columns, the tuple and the JSON form come from the generated base; this class adds the
// child-row and member-row roles and the permission-set search.
//
//   auto member = DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Invited);   // invited now
//   member->SetMemberRoleID(roleKey);
//   member->RoleIDList()->Add(projectRoleKey);
//   co_await project->ProjectMembersList()->Add(member);
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent project is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbMembersChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbProjectMembersBase.h"

namespace Kelvora::Client::Tables {

class DbProjectMembers final : public DbProjectMembersBase,
                               public virtual IDbMembersChild,
                               public virtual IDbChildOf<DbProjectMaster> {
 public:
  explicit DbProjectMembers(Passkey key) : DbProjectMembersBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectMembersBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectMembersBase::SetNum(value); }
  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] const std::shared_ptr<RegistrableList<std::int64_t>>& RoleIDList() const override { return roleIDList; }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectMembersBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectMembersBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables
