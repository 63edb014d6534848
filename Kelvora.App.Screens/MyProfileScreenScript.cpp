/*
 * Shows the signed-in member's own profile and lets them switch role, add a role, change the photo
 * or open the password screen. OnScreenLoaded initializes the body and fills the dropdown from the
 * account's roles, and only then subscribes to it. OnRoleChosen translates a dropdown position
 * into a sign-in or the new-role screen, so the options and the roles vector must keep the same
 * order.
 */
#include "Kelvora.App.Screens/MyProfileScreenScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens {

Platform::Task<> MyProfileScreenScript::OnScreenLoaded(const Data::Args&) {
  const std::weak_ptr<MyProfileScreenScript> self = std::static_pointer_cast<MyProfileScreenScript>(shared_from_this());
  const auto members = AppManager::Members();
  auto data = members->CurrentData();
  auto role = members->Current();
  auto initializing = Initialize(std::move(data), std::move(role));
  co_await std::move(initializing);
  if (self.expired()) co_return;
  nameText->SetText(Extensions::GetFullName(*DisplayRole));

  auto reading = Extensions::GetRoles(DisplayData);
  auto all = co_await std::move(reading);
  if (self.expired()) co_return;
  roles.clear();
  std::vector<std::string> options;
  // Both lists grow in the same pass, so option i always names roles[i]. A role without a name
  // still gets an empty option, since skipping it would shift the later positions.
  for (auto& each : all) {
    options.push_back(each->RoleName().value_or(""));
    roles.push_back(std::move(each));
  }

  // The options and the shown role's, before any listener: this selects nothing.
  roleDropdown->ClearOptions();
  roleDropdown->AddOptions(options);
  const auto shownID = DisplayRole->MemberRoleID();
  const auto shown = std::find_if(roles.begin(), roles.end(), [shownID](const auto& r) { return r->MemberRoleID() == shownID; });
  // The position is looked up by id in the list just read; the role's own index serves only when
  // the list does not contain it.
  roleDropdown->SetValueWithoutNotify(shown != roles.end() ? static_cast<int>(shown - roles.begin())
                                                           : DisplayRole->GetRoleIndex());
  newRoleIndex_.reset();
  const auto membership = Extensions::GetMembership(*DisplayData);
  const auto quantity = DisplayData->RoleQuantity();
  // Both limits must leave room, and an account without a membership is not offered a new role.
  // The extra option goes last, so with two roles at positions 0 and 1 its index is 2.
  if (membership && quantity < membership->RolesActiveMax() && quantity < Client::Tables::DbMemberData::MaxRoles) {
    newRoleIndex_ = static_cast<int>(roles.size());
    roleDropdown->AddOptions(std::vector<std::string>{NewRoleOption});
  }
  roleDropdown->RefreshShownValue();
  valueToken_ = roleDropdown->OnValueChanged().Subscribe([self](int value) {
    if (const auto screen = self.lock()) screen->OnRoleChosen(value);
  });
}

void MyProfileScreenScript::OnRoleChosen(int value) {
  // This comes before the range check because the new-role index equals the size of roles and
  // would be rejected there.
  if (newRoleIndex_ && value == *newRoleIndex_) {
    Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::NewRole));
    return;
  }
  if (value < 0 || value >= static_cast<int>(roles.size())) return;
  Platform::Forget(SignInRole(value));
}

Platform::Task<> MyProfileScreenScript::SignInRole(int index) {
  auto signingIn = AppManager::Members()->SignIn(DisplayData, roles.at(static_cast<std::size_t>(index)), true);
  co_await std::move(signingIn);
}

void MyProfileScreenScript::OnProfileImageClicked() {
  Platform::Forget(ChangePhoto(std::static_pointer_cast<MyProfileScreenScript>(shared_from_this())));
}

// The screen is held weakly, so picking and storing go on if it closes; only the immediate preview
// needs it. A null pick ends the method with nothing changed.
Platform::Task<> MyProfileScreenScript::ChangePhoto(std::weak_ptr<MyProfileScreenScript> self) {
  auto picking = AppManager::Photos()->PickPhoto(true);
  auto picked = co_await std::move(picking);
  if (!picked) co_return;
  if (const auto screen = self.lock(); screen && screen->profileImage) screen->profileImage->SetSprite(picked);
  // The role signed in now: the photo is stored for it, whatever the screen does meanwhile.
  const auto role = AppManager::Members()->Current();
  auto adding = Extensions::AddPhoto(role, picked);
  const auto photoID = co_await std::move(adding);
  // The id exists only once the photo has been added, so the role is updated last.
  role->SetMemberPhotoID(photoID);
}

void MyProfileScreenScript::OnUpdateSecurityButtonClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::ResetPassword));
}

void MyProfileScreenScript::OnDestroy() {
  // Ends the dropdown subscription before the base class cleans up.
  valueToken_.Reset();
  ProfileScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens
