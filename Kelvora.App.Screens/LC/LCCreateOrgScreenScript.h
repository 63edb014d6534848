// LCCreateOrgScreenScript: the signed-in member creates an organisation that becomes its child
// (scene LCCreateGroup): a new Active account of an organisation membership type with two roles,
// the administrator "Admin" (adminFields) and the organisation role named after the chosen type
// (groupFields). Both start as copies of the signed-in member's values except dontCopyFields
// (among them the administrator's e-mail address: one address names one role for sign-in).
// Confirm inserts the account and its roles, sends and at once accepts a request from the
// signed-in role to the organisation role with the form's spheres, marks the creator's
// connection row as pointing to a child, and signs in as the organisation.
//
//   Arguments: none, or coming back: 0: DbMemberData, 1: the administrator's and 2: the
//              organisation's DbMemberRoleMaster, 3: the DbRequestedConnectionsMaster.
//   Return data: the same four rows.
//
// The membership types offered are the catalogue row's OtherValueList of the drop-down's field,
// each a membership type key; texts that do not parse or name no type are skipped with a
// warning. Option 0 is no choice (membership type -1) and keeps the form unfinished. A failure
// of confirm after the account was inserted deactivates it (best effort) before it goes on, so
// no organisation nobody can reach stays active.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/MemCreateScript.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVDropdown.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"

namespace Kelvora::App::Screens::LC {

class LCCreateOrgScreenScript final : public MemCreateScript, public IScreenLoadedHandler {
 public:
  static constexpr const char* AdminRoleName = "Admin";
  static constexpr const char* ParentChildWhy = "Auto-generated parent-child relationship connection.";

  // Scene references.
  std::shared_ptr<UI::KVDropdown> memberTypeDropdown;  // a FieldScript on its object lists the types
  FieldList adminFields;
  FieldList groupFields;
  FieldList dontCopyFields;
  std::shared_ptr<UI::SpheresPickerScript> sphereData;  // on the screen's own object

  DataPtr newData;
  RolePtr newAdminRole;
  RolePtr newOrgRole;
  std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> connection;
  std::vector<std::shared_ptr<Client::Tables::DbMembershipTypes>> membershipOptions;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

 protected:
  [[nodiscard]] bool CheckValidity(bool fieldValue) override;
  [[nodiscard]] Platform::Task<> OnConfirm() override;
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemCreateScript::RemapReferences(map);
    map.Remap(memberTypeDropdown);
    map.Remap(adminFields);
    map.Remap(groupFields);
    map.Remap(dontCopyFields);
    map.Remap(sphereData);
  }

 private:
  [[nodiscard]] Platform::Task<> TakeOver(const FieldList& list, RolePtr role);
  [[nodiscard]] Platform::Task<> SetUpMembershipDropdown();
  void OnMembershipChanged(int index);
  [[nodiscard]] Platform::Task<> CreateOrganisation();

  std::vector<Platform::Subscription> tokens_;
  std::vector<std::string> sceneOptions_;  // the drop-down's entries before the types
  bool dropdownReady_ = false;
};

}  // namespace Kelvora::App::Screens::LC
