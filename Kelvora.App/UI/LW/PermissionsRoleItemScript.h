// PermissionsRoleItemScript: the picker of whose permissions the project permissions screen
// edits: one toggle row per role the project asks for, and a fixed row for any member. The
// choice is SelectedRole on the list the screen initialised (null: any member); turning a row on
// sets it and runs the screen's refresh. Turning a row off does nothing; whether the rows
// exclude each other is the scene's toggle group.
//
//   co_await roles->Initialize(project, infoField, [this] { ShowPermissions(roles->SelectedRole()); });
//   if (!roles->SelectAnyMembersRow()) ShowPermissions(nullptr);   // already on: refresh by hand
//
// A role id whose catalogue role is missing or inactive is left out with a warning; the other
// roles are listed. Any other failure of the role loads ends the build.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// anyMembersRow is the scene's.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {

class PermissionsRoleItemScript final
    : public Base::ProjectItemScript<Client::Tables::DbProjectMaster, std::shared_ptr<Client::Tables::DbRoleMaster>,
                                     PermissionsRoleItemScript> {
 public:
  using RolePtr = std::shared_ptr<Client::Tables::DbRoleMaster>;

  PermissionsRoleItemScript() = default;
  PermissionsRoleItemScript(const PermissionsRoleItemScript&) = default;

  // Throws ArgumentNullException "refreshDisplay" (or "project") before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  // The role whose permissions are shown, or null for any member.
  [[nodiscard]] const RolePtr& SelectedRole() const noexcept { return *selectedRole_; }
  void SetSelectedRole(RolePtr role) { *selectedRole_ = std::move(role); }
  // Turns the any-member row on (its handler chooses any member and refreshes) and answers
  // true; answers false, changing nothing, when it is on already.
  bool SelectAnyMembersRow();

  // Scene references: the role name of a row, and the any-member toggle outside the rows.
  std::shared_ptr<KVText> nameText;
  std::shared_ptr<Platform::Toggle> anyMembersRow;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PermissionsRoleItemScript>(*this);
  }

 protected:
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameText, anyMembersRow);
  }

 private:
  Platform::NotCopied<RolePtr> selectedRole_;
  Platform::NotCopied<Platform::Subscription> anyMembersToken_;
  Platform::NotCopied<Platform::Subscription> toggleToken_;
};

}  // namespace Kelvora::App::UI::LW
