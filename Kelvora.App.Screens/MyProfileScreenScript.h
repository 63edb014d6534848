// MyProfileScreenScript: the own profile (scene MyProfile), one of the home screens. It shows the
// signed-in role; the role drop-down lists the account's roles (member-role id order) and, while
// the account is below its role quota, "New Role" after them. Choosing another role signs it in
// as a role switch (which opens MyProfile again for it); "New Role" opens NewRole. A click on the
// photo picks and crops a gallery picture, shows it, stores it as a new photo of the signed-in
// role and makes it the role's photo. The security button opens ResetPassword.
//
//   Arguments: none. Return data: none.
//
// The option of the role shown is selected at load without signing anything in. "New Role" is
// known by its own option index (after the listed roles), so a role count that differs from the
// list never picks a role past it; it is offered while RoleQuantity is below both the membership
// type's RolesActiveMax and DbMemberData::MaxRoles.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/ProfileScreenScript.h"
#include "Kelvora.App/UI/KVDropdown.h"

namespace Kelvora::App::Screens {

class MyProfileScreenScript final : public ProfileScreenScript {
 public:
  static constexpr const char* NewRoleOption = "New Role";

  std::shared_ptr<UI::KVDropdown> roleDropdown;
  // The roles in the order of the drop-down's options.
  std::vector<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> roles;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Signs in the role at that position of `roles` as a role switch.
  [[nodiscard]] Platform::Task<> SignInRole(int index);
  void OnProfileImageClicked() override;
  void OnUpdateSecurityButtonClicked();

  // The option index of "New Role", when it is offered.
  [[nodiscard]] std::optional<int> NewRoleIndex() const noexcept { return newRoleIndex_; }

 protected:
  void OnDestroy() override;

 private:
  void OnRoleChosen(int value);
  static Platform::Task<> ChangePhoto(std::weak_ptr<MyProfileScreenScript> self);

  std::optional<int> newRoleIndex_;
  Platform::Subscription valueToken_;
};

}  // namespace Kelvora::App::Screens
