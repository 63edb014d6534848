// AddRowScript: the base of the "add" rows under the project-work lists: a text field in which
// the user names what to add. The row shows only for a viewer with Add on the row its screen
// shows, and starts empty each time it shows.
//
//   Extensions::SetUIPermissions(task, {addActionItem, ...});   // shown exactly with Add
//   addActionItem->Select();                                    // focus its field
//
// Thread rule: main thread only. Ownership: a component of the row; its field is the scene's.
#pragma once

#include <memory>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW::Base {

class AddRowScript : public Platform::Component, public IPermissionedUI {
 public:
  [[nodiscard]] const std::shared_ptr<KVInputField>& Field() const noexcept { return field; }
  // Gives the field input focus.
  void Select();
  // Shows the row exactly when the flags hold Add.
  void SetPermissions(Client::PermissionsFlags flags) override;

  // The row's text field (set in the scene).
  std::shared_ptr<KVInputField> field;

 protected:
  AddRowScript() = default;
  AddRowScript(const AddRowScript&) = default;

  void OnEnable() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(field);
  }
};

}  // namespace Kelvora::App::UI::LW::Base
