// DbStoryMembers: one row of table "sm6", a member role featured in a story, with the roles it
// holds there. A child of DbStoryMaster: its rights come from its own permission set, else the
// story's members-list set, else the story's own. The columns, the tuple (an empty role list
// writes NULL) and the JSON form come from the generated base (schema.json).
//
//   auto members = co_await story->StoryMembersList()->TypedGetActive();
//   std::int64_t pid = -1;
//   auto master = members[0]->GetPermissionsInfo(typeid(DbStoryMembers), pid, false);   // the story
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
#include "Kelvora.Client/Tables/Generated/DbStoryMembersBase.h"

namespace Kelvora::Client::Tables {

class DbStoryMembers final : public DbStoryMembersBase,
                             public virtual IDbChildOf<DbStoryMaster>,
                             public virtual IDbMembersChild {
 public:
  explicit DbStoryMembers(Passkey key) : DbStoryMembersBase(key) {}

  [[nodiscard]] std::int64_t MemberRoleID() const override { return memberRoleID; }
  [[nodiscard]] const std::shared_ptr<RegistrableList<std::int64_t>>& RoleIDList() const override { return roleIDList; }
  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbStoryMembersBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbStoryMembersBase::SetNum(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbStoryMembersBase::SetDbParent(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbStoryMembersBase::SetPermissionsID(value); }
};

}  // namespace Kelvora::Client::Tables
