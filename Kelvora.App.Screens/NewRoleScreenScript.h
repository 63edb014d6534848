// NewRoleScreenScript: another role (persona) of the signed-in member (scene NewRole). The form
// starts as a copy of the signed-in role except for dontCopyFields, which start with the scene's
// text; a copied value that is not valid for the new role is shown but not stored. Nothing of
// the new role reaches the server before confirm, which inserts it (its permission set first),
// counts it on the account and switches to it (MyProfile of the new role).
//
//   Arguments: none, or 0: the DbMemberRoleMaster being created (handed back by going back).
//   Return data: newRole.
//
// The new role's id is the member number times 100 plus the account's RoleQuantity.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App.Screens/MemCreateScript.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens {

class NewRoleScreenScript final : public MemCreateScript, public IScreenLoadedHandler {
 public:
  // Template parts: hidden for an organisation's account; fields not prefilled from the signed-in role.
  std::vector<std::shared_ptr<Platform::GameObject>> nonOrgOnlyFields;
  FieldList dontCopyFields;
  RolePtr newRole;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  [[nodiscard]] Platform::Task<> OnConfirm() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemCreateScript::RemapReferences(map);
    map.Remap(nonOrgOnlyFields);
    map.Remap(dontCopyFields);
  }
};

}  // namespace Kelvora::App::Screens
