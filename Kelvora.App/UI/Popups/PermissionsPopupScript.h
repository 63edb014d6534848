// PermissionsPopupScript: the titled popup that edits one permission set's everyone-flags with a
// row of permission boxes, keeping the boxes consistent with the flag rule:
//
//   EditPermissions on         -> All
//   any other flag on          -> the flags, that flag and View
//   EditPermissions off        -> the flags without EditPermissions and ViewPermissions
//   View off                   -> None
//   any other flag off         -> the flags without that flag and without EditPermissions
//
//   auto popup = AppManager::Popups()->Show<PermissionsPopupScript>();
//   popup->Initialize("Everyone", permissionSet);
//
// After every change all boxes are redrawn from CurrentFlags (a box is on when the flags hold all
// of its bits, so a None box is always on). The edited value lives only in the popup: nothing is
// written back to the permission set.
// Thread rule: main thread only. Ownership: a component; the boxes are references into its tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/PermissionToggleScript.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::Client::Tables {
class DbPermissionsMaster;
}

namespace Kelvora::App::UI::Popups {

class PermissionsPopupScript final : public PopupScript {
 public:
  PermissionsPopupScript() = default;
  explicit PermissionsPopupScript(std::shared_ptr<KVText> titleText,
                                  std::vector<std::shared_ptr<PermissionToggleScript>> toggles = {})
      : PopupScript(std::move(titleText)), permissionToggles(std::move(toggles)) {}
  PermissionsPopupScript(const PermissionsPopupScript& other)
      : PopupScript(other), permissionToggles(other.permissionToggles) {}

  std::vector<std::shared_ptr<PermissionToggleScript>> permissionToggles;

  void Initialize(const std::string& title, const std::shared_ptr<Client::Tables::DbPermissionsMaster>& permissions);
  // Every box on exactly when CurrentFlags holds all of its bits (quietly).
  void ResetToggles();
  [[nodiscard]] Client::PermissionsFlags CurrentFlags() const noexcept { return currentFlags_; }
  void SetCurrentFlags(Client::PermissionsFlags flags) noexcept { currentFlags_ = flags; }

  // The rule above: the flags after `flag` was turned on or off.
  [[nodiscard]] static Client::PermissionsFlags Apply(Client::PermissionsFlags flags, Client::PermissionsFlags flag,
                                                      bool isOn);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PermissionsPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    for (auto& toggle : permissionToggles) map.Remap(toggle);
  }

 private:
  Client::PermissionsFlags currentFlags_ = Client::PermissionsFlags::None;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::Popups
