/*
 * Loads a project's rights and roles, shows the project's own set, and only then subscribes to
 * input. Picking an object goes through ChooseObject to SetCurrentPermissioned, which reads the
 * governing set; DisplayPermissions then derives currentFlags_ and roleIndex_ from that set and
 * the picked role. A switched box runs OnFlagChanged, which writes through SetCurrentFlags and
 * redraws. SetCurrentFlags relies on the index left by the last redraw, so the two must stay in
 * step. Coroutines keep only a weak pointer across their awaits and check the screen again
 * afterwards.
 */
#include "Kelvora.App.Screens/LW/LWProjectPermissionsScreenScript.h"

#include <exception>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Permissions.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

using Client::IPermissioned;
using Client::PermissionsFlags;
using Client::Tables::DbProjectMaster;

namespace {

// Tests both the pointer and Exists, because a component can be destroyed while something still
// holds a pointer to it.
bool Alive(const std::shared_ptr<LWProjectPermissionsScreenScript>& screen) { return screen && screen->Exists(); }

// Whether the object carries a set of its own (else it follows the project's).
bool HasOwnSet(const std::shared_ptr<IPermissioned>& value) {
  // A value that is not optionally permissioned counts as having its own set, and so does null;
  // callers therefore rule out null first.
  const auto optional = std::dynamic_pointer_cast<Client::IOptionallyPermissioned>(value);
  return !optional || optional->PermissionsID().has_value();
}

std::shared_ptr<Platform::Button> CopyButton(const std::shared_ptr<Platform::GameObject>& message) {
  // The argument true includes inactive children, needed because the scene builds the message
  // inactive. The first button found is taken.
  return message ? message->GetComponentInChildren<Platform::Button>(true) : nullptr;
}

}  // namespace

LWProjectPermissionsScreenScript::Self LWProjectPermissionsScreenScript::Weak() {
  // Needs the component to be owned by a shared pointer already, so it cannot be used in a
  // constructor.
  return std::static_pointer_cast<LWProjectPermissionsScreenScript>(shared_from_this());
}

Platform::Task<> LWProjectPermissionsScreenScript::OnScreenLoaded(const Data::Args& data) {
  const Self self = Weak();
  const auto project = Extensions::Extract<std::shared_ptr<DbProjectMaster>>(data);
  // Stored before the first await, so the toggle handlers and the copy step can reach the project
  // later.
  project_ = project;
  projectNameText->SetText(Platform::Format("Permissions for {0}", project->Name().value_or("")));

  // The project screen offers this screen only with EditPermissions; the flags are read again
  // here, since what that screen showed may be stale or the screen opened another way.
  auto reading = Extensions::GetPermissions(project);
  const auto flags = co_await std::move(reading);
  {
    const auto screen = self.lock();
    if (!Alive(screen)) co_return;
    // Stays false until this read ends, so an early call of SetCurrentFlags is refused.
    screen->canEdit_ = Client::HasFlag(flags, PermissionsFlags::EditPermissions);
  }

  // The lambda is an ordinary function run at once: its strong pointer ends when it returns the
  // task, so the await below does not keep the screen alive through it. The roles come before the
  // first object, because SetCurrentPermissioned selects a row of this list.
  auto picking = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    if (!Alive(screen)) return Platform::Task<>::CompletedTask();
    return screen->rolesDisplay->Initialize(project, nullptr, [self] {
      // Another role needs no new read, as the same set holds the flags of all its roles. Before
      // the first set has arrived the redraw returns at once.
      if (const auto alive = self.lock(); Alive(alive)) alive->DisplayPermissions();
    });
  }();
  co_await std::move(picking);

  auto choosing = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return Alive(screen) ? screen->SetCurrentPermissioned(project) : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(choosing);

  const auto screen = self.lock();
  if (!Alive(screen)) co_return;
  screen->DisplayPermissions();
  if (const auto button = CopyButton(screen->inheritMessage)) {
    // The static coroutine gets the weak pointer, not this, so it may outlive the screen.
    screen->tokens_.push_back(button->OnClick().Subscribe([self] { Platform::Forget(GiveOwnSet(self)); }));
  }
  for (const auto& box : screen->permissionToggles) {
    if (!box) continue;
    screen->tokens_.push_back(box->OnValueChanged().Subscribe([self](PermissionsFlags flag, bool isOn) {
      if (const auto alive = self.lock(); Alive(alive)) alive->OnFlagChanged(flag, isOn);
    }));
  }
  // Each getter runs when its toggle is switched on, not now, so it sees the project's state at
  // that moment.
  screen->BindObjectToggle(screen->projectToggle,
                           [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> { return p; });
  screen->BindObjectToggle(screen->deliverablesToggle,
                           [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> { return p->ProjectDeliverablesList(); });
  screen->BindObjectToggle(screen->tasksToggle, [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> {
    // Tasks are reached through a permission set number, wrapped here. Each pick makes a new
    // wrapper, so picking Tasks twice counts as two choices and the earlier read is dropped.
    return std::make_shared<Client::Permissions>(p->ProjectTasksPID());
  });
  screen->BindObjectToggle(screen->activityToggle, [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> {
    return std::make_shared<Client::Permissions>(p->ProjectActivityPID());
  });
  screen->BindObjectToggle(screen->membersToggle,
                           [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> { return p->ProjectMembersList(); });
  screen->BindObjectToggle(screen->docsToggle,
                           [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> { return p->ProjectDocsList(); });
  screen->BindObjectToggle(screen->photosToggle,
                           [](const std::shared_ptr<DbProjectMaster>& p) -> std::shared_ptr<IPermissioned> { return p->ProjectPhotosList(); });
  // Comes after the first display. Object toggles and role rows stay usable, so a viewer without
  // the right can still look at the flags.
  if (!screen->canEdit_) screen->LockEditing();
}

void LWProjectPermissionsScreenScript::BindObjectToggle(
    const std::shared_ptr<Platform::Toggle>& toggle,
    std::function<std::shared_ptr<IPermissioned>(const std::shared_ptr<DbProjectMaster>&)> object) {
  if (!toggle) return;
  const Self self = Weak();
  // A strong pointer here would form a cycle, since the screen owns the subscription that owns
  // this handler.
  tokens_.push_back(toggle->OnValueChanged().Subscribe([self, object = std::move(object)](bool isOn) {
    const auto screen = self.lock();
    // In a toggle group one pick also switches the previous toggle off; that change is ignored so
    // only the new object is loaded.
    if (!isOn || !Alive(screen) || !screen->project_) return;
    Platform::Forget(ChooseObject(self, object(screen->project_)));
  }));
}

void LWProjectPermissionsScreenScript::LockEditing() {
  for (const auto& box : permissionToggles) {
    if (!box) continue;
    // Only stops input; SetCurrentFlags and GiveOwnSet check canEdit_ themselves.
    if (const auto toggle = box->GetComponentInChildren<Platform::Toggle>(true)) toggle->SetInteractable(false);
  }
  if (const auto button = CopyButton(inheritMessage)) button->SetInteractable(false);
}

// The value is taken by copy so it lives in the coroutine's frame, whatever the caller does with
// its own pointer.
Platform::Task<> LWProjectPermissionsScreenScript::ChooseObject(Self self, std::shared_ptr<IPermissioned> value) {
  auto choosing = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    return Alive(screen) ? screen->SetCurrentPermissioned(std::move(value)) : Platform::Task<>::CompletedTask();
  }();
  co_await std::move(choosing);
}

Platform::Task<> LWProjectPermissionsScreenScript::SetCurrentPermissioned(std::shared_ptr<IPermissioned> value) {
  // Thrown inside a coroutine, so the caller meets it when awaiting the task.
  if (!value) throw Platform::ArgumentNullException("value");
  const Self self = Weak();
  // Set before the await so the check after it can tell an outdated read: if Documents is picked
  // while Tasks is being read, the Tasks result finds another pointer here and is dropped.
  currentPermissioned_ = value;
  auto reading = Client::PermissionUtils::GetPermissionsRow(*AppManager::Database()->Client(), value);
  const auto row = co_await std::move(reading);
  const auto screen = self.lock();
  if (!Alive(screen)) co_return;
  // A later choice made while this set was read wins.
  if (screen->currentPermissioned_ != value) co_return;
  screen->currentPermissionsRow_ = row;
  // Turning the any-member row on runs the refresh itself; already on, it is run here.
  if (!screen->rolesDisplay || !screen->rolesDisplay->SelectAnyMembersRow()) screen->DisplayPermissions();
  const bool own = HasOwnSet(value);
  // The notice and the flag displays are switched from one value, so they are never both left
  // showing.
  if (screen->inheritMessage) screen->inheritMessage->SetActive(!own);
  for (const auto& display : screen->permissionsDisplays)
    if (display) display->SetActive(own);
}

void LWProjectPermissionsScreenScript::DisplayPermissions() {
  const auto& set = currentPermissionsRow_;
  if (!set) return;
  // Used with no role picked, and for a role with neither listed nor default flags. The involved
  // flags win over the everyone flags once they have a value.
  const auto fallback = set->InvolvedFlags().value_or(set->EveryoneFlags());
  const auto role = rolesDisplay ? rolesDisplay->SelectedRole() : nullptr;
  if (role) {
    // IndexOf gives -1 for an unlisted role. With roles [4, 7] and flags [View], role 7 gets index
    // 1, which is past the flags, so its defaults are shown while the index is kept for the first
    // write.
    roleIndex_ = set->RoleIDList()->IndexOf(role->RowID());
    // A listed role without its flags entry (lists of unequal length) shows like an unlisted one.
    if (roleIndex_ >= 0 && roleIndex_ < set->RoleFlagsList()->Count()) {
      currentFlags_ = set->RoleFlagsList()->Get(roleIndex_);
    } else {
      currentFlags_ = role->DefaultPermissionsFlags().value_or(fallback);
    }
  } else {
    roleIndex_ = -1;
    currentFlags_ = fallback;
  }
  const auto shown = static_cast<std::uint8_t>(currentFlags_);
  for (const auto& box : permissionToggles) {
    if (!box) continue;
    const auto wanted = static_cast<std::uint8_t>(box->Permission());
    // A box is on only if all bits of its permission are present: with 0101 shown, 0100 is on and
    // 0110 is off.
    box->SetIsOn((shown & wanted) == wanted);
  }
}

void LWProjectPermissionsScreenScript::SetCurrentFlags(PermissionsFlags value) {
  // Also means that setting an unlisted role to the flags it already shows does not list it.
  if (value == currentFlags_) return;
  const auto& set = currentPermissionsRow_;
  if (!set) return;
  if (!canEdit_) {
    Platform::Log::Warning(Platform::Format(
        "LWProjectPermissions: changing the permissions of project {0} needs EditPermissions; nothing was written.",
        project_ ? project_->RowID() : -1));
    return;
  }
  // An object that follows the project's set is edited only once it has a copy of its own.
  if (!currentPermissioned_ || !HasOwnSet(currentPermissioned_)) return;
  currentFlags_ = value;
  const auto role = rolesDisplay ? rolesDisplay->SelectedRole() : nullptr;
  if (!role) {
    // From now on DisplayPermissions takes these in place of the everyone flags.
    set->SetInvolvedFlags(value);
    return;
  }
  auto& ids = *set->RoleIDList();
  auto& flags = *set->RoleFlagsList();
  if (roleIndex_ == -1) {
    // The count before adding is the new role's position: with [4, 7] listed, role 9 gets index 2.
    roleIndex_ = ids.Count();
    ids.Add(role->RowID());
  }
  // The flags go to the role's own position, whatever the flags list held before it.
  while (flags.Count() < roleIndex_) flags.Add(PermissionsFlags::None);
  // With roles [4, 7, 9], flags [View] and a change for role 9 at index 2, the loop has added one
  // None and the value is appended third. A flags list already reaching the index has that entry
  // replaced.
  if (flags.Count() == roleIndex_) {
    flags.Add(value);
  } else {
    flags.Set(roleIndex_, value);
  }
}

void LWProjectPermissionsScreenScript::OnFlagChanged(PermissionsFlags flag, bool isOn) {
  // Starts from the flags last derived or written, not from the boxes' states.
  SetCurrentFlags(UI::Popups::PermissionsPopupScript::Apply(currentFlags_, flag, isOn));
  // The flag rule can change more than the switched box, and a refused write leaves currentFlags_
  // as it was, so all boxes are redrawn from it.
  DisplayPermissions();
}

Platform::Task<> LWProjectPermissionsScreenScript::GiveOwnSet(Self self) {
  std::shared_ptr<DbProjectMaster> project;
  std::shared_ptr<IPermissioned> object;
  {
    const auto screen = self.lock();
    if (!Alive(screen) || !screen->project_ || !screen->currentPermissioned_) co_return;
    if (!screen->canEdit_) co_return;
    // A second click after the first copy has been set ends here, so the object's own set is not
    // replaced.
    if (HasOwnSet(screen->currentPermissioned_)) co_return;
    project = screen->project_;
    // Both pointers are copied out so the block can release the screen. The copy goes to the
    // object chosen at the click, even if the screen closes meanwhile.
    object = screen->currentPermissioned_;
  }
  auto copying = AppManager::Database()->CopyPermissions(project->PermissionsID());
  auto loading = AppManager::Popups()->ShowLoading(std::move(copying), false);
  std::shared_ptr<Client::Tables::DbPermissionsMaster> copy;
  std::exception_ptr failure;
  try {
    copy = co_await std::move(loading);
  } catch (...) {
    failure = std::current_exception();
  }
  // The indicator was left up for the showing below; a failed copy shows nothing, so it goes.
  if (failure) {
    AppManager::Popups()->ForceHideLoading();
    std::rethrow_exception(failure);
  }
  // Must precede the showing, because SetCurrentPermissioned reads the set and chooses between
  // notice and flags from the object's state.
  Client::PermissionUtils::SetPermissions(*object, *copy);
  auto showing = [&]() -> Platform::Task<> {
    const auto screen = self.lock();
    // With the screen gone a finished task is still passed on, so the final ShowLoading call runs
    // and the indicator is not left up.
    return Alive(screen) ? screen->SetCurrentPermissioned(object) : Platform::Task<>::CompletedTask();
  }();
  auto shown = AppManager::Popups()->ShowLoading(std::move(showing), true);
  co_await std::move(shown);
}

void LWProjectPermissionsScreenScript::OnDestroy() {
  // Subscriptions end first, so no handler runs against the references dropped below.
  tokens_.clear();
  projectNameText.reset();
  projectToggle.reset();
  deliverablesToggle.reset();
  tasksToggle.reset();
  activityToggle.reset();
  membersToggle.reset();
  docsToggle.reset();
  photosToggle.reset();
  inheritMessage.reset();
  permissionsDisplays.clear();
  rolesDisplay.reset();
  permissionToggles.clear();
}

}  // namespace Kelvora::App::Screens::LW
