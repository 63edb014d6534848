// LWProjectPermissionsScreenScript: the permission editor of a project (scene
// LWProjectPermissions, argument [the project]; no return data). The viewer picks the object
// (the project, or one of its deliverables, tasks, activity, members, documents or photos),
// whose flags to edit (a role the project asks for, or any member of the project), and switches
// the flags; every change is written to the governing permission set at once, kept consistent by
// the permission boxes' flag rule (any right brings View, EditPermissions brings all).
//
//   Open(ScreenName::LWProjectPermissions, {project});
//   co_await screen->SetCurrentPermissioned(project->ProjectDeliverablesList());
//   screen->SetCurrentFlags(PermissionsFlags::View | PermissionsFlags::Add);   // written
//
// An object that follows the project's set shows inheritMessage instead of the flags; its
// button gives the object a copy of the project's set, edited separately from then on. A role
// the set does not list shows its default flags until its first change, which lists it; a role
// listed without flags (the set's lists of unequal length) counts as not yet listed, and its
// first change pads the flags list so the flags land on that role. The viewer's own flags on the
// project are read at load: without EditPermissions the flag boxes and the copy button are
// locked and nothing is written.
// Thread rule: main thread only. Ownership: a component of the screen's root; handlers hold the
// screen weakly and OnDestroy drops the scene references and subscriptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/PermissionsRoleItemScript.h"
#include "Kelvora.App/UI/PermissionToggleScript.h"
#include "Kelvora.Client/IPermissioned.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::Screens::LW {

class LWProjectPermissionsScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVText> projectNameText;
  std::shared_ptr<Platform::Toggle> projectToggle;
  std::shared_ptr<Platform::Toggle> deliverablesToggle;
  std::shared_ptr<Platform::Toggle> tasksToggle;
  std::shared_ptr<Platform::Toggle> activityToggle;
  std::shared_ptr<Platform::Toggle> membersToggle;
  std::shared_ptr<Platform::Toggle> docsToggle;
  std::shared_ptr<Platform::Toggle> photosToggle;
  std::shared_ptr<Platform::GameObject> inheritMessage;
  std::vector<std::shared_ptr<Platform::GameObject>> permissionsDisplays;
  std::shared_ptr<UI::LW::PermissionsRoleItemScript> rolesDisplay;
  std::vector<std::shared_ptr<UI::PermissionToggleScript>> permissionToggles;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  // Makes value the object shown: its governing set read, any member chosen, the flags or the
  // inherit message shown.
  [[nodiscard]] Platform::Task<> SetCurrentPermissioned(std::shared_ptr<Client::IPermissioned> value);
  // Derives the flags and the role's index from the set and the chosen role and draws them on
  // the boxes; writes nothing.
  void DisplayPermissions();
  [[nodiscard]] Client::PermissionsFlags CurrentFlags() const noexcept { return currentFlags_; }
  // Writes the flags to the set (for the chosen role, else as the involved flags); an equal
  // value, or a viewer without EditPermissions on the project, writes nothing.
  void SetCurrentFlags(Client::PermissionsFlags value);

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbProjectMaster>& Project() const noexcept { return project_; }
  [[nodiscard]] const std::shared_ptr<Client::IPermissioned>& CurrentPermissioned() const noexcept {
    return currentPermissioned_;
  }
  [[nodiscard]] const std::shared_ptr<Client::Tables::DbPermissionsMaster>& CurrentPermissionsRow() const noexcept {
    return currentPermissionsRow_;
  }
  [[nodiscard]] std::int32_t RoleIndex() const noexcept { return roleIndex_; }
  // Whether the viewer may change the permissions (EditPermissions on the project at load).
  [[nodiscard]] bool CanEdit() const noexcept { return canEdit_; }

 protected:
  void OnDestroy() override;

 private:
  using Self = std::weak_ptr<LWProjectPermissionsScreenScript>;

  [[nodiscard]] Self Weak();
  void OnFlagChanged(Client::PermissionsFlags flag, bool isOn);
  void BindObjectToggle(const std::shared_ptr<Platform::Toggle>& toggle,
                        std::function<std::shared_ptr<Client::IPermissioned>(const std::shared_ptr<Client::Tables::DbProjectMaster>&)> object);
  void LockEditing();
  static Platform::Task<> ChooseObject(Self self, std::shared_ptr<Client::IPermissioned> value);
  static Platform::Task<> GiveOwnSet(Self self);

  std::shared_ptr<Client::Tables::DbProjectMaster> project_;
  std::shared_ptr<Client::IPermissioned> currentPermissioned_;
  std::shared_ptr<Client::Tables::DbPermissionsMaster> currentPermissionsRow_;
  Client::PermissionsFlags currentFlags_ = Client::PermissionsFlags::None;
  std::int32_t roleIndex_ = -1;
  bool canEdit_ = false;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW
