/*
 * Keeps a working copy of a permission set's flags and draws a row of boxes from it. Initialize
 * copies the flags, sets the boxes and subscribes to them. A change goes through Apply, which
 * depends on its arguments alone, and ResetToggles then shows the result, so one click can move
 * several boxes.
 */
#include "Kelvora.App/UI/Popups/PermissionsPopupScript.h"

#include <cstdint>

#include "Kelvora.Client/Tables/DbPermissionsMaster.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::Popups {

using Client::PermissionsFlags;

namespace {

constexpr std::uint8_t Bits(PermissionsFlags flags) { return static_cast<std::uint8_t>(flags); }

}  // namespace

PermissionsFlags PermissionsPopupScript::Apply(PermissionsFlags flags, PermissionsFlags flag, bool isOn) {
  if (isOn) {
    if (flag == PermissionsFlags::EditPermissions) return PermissionsFlags::All;
    return flags | flag | PermissionsFlags::View;
  }
  if (flag == PermissionsFlags::EditPermissions)
    return static_cast<PermissionsFlags>(Bits(flags) & ~Bits(PermissionsFlags::EditPermissions | PermissionsFlags::ViewPermissions));
  if (flag == PermissionsFlags::View) return PermissionsFlags::None;
  // EditPermissions goes too, because turning it on means All and it cannot stand beside a missing
  // flag.
  return static_cast<PermissionsFlags>(Bits(flags) & ~Bits(flag) & ~Bits(PermissionsFlags::EditPermissions));
}

void PermissionsPopupScript::Initialize(const std::string& title,
                                        const std::shared_ptr<Client::Tables::DbPermissionsMaster>& permissions) {
  PopupScript::Initialize(title);
  // Without a permission set, editing starts from None.
  currentFlags_ = permissions ? permissions->EveryoneFlags() : PermissionsFlags::None;
  ResetToggles();
  const Platform::ObjectHandle<PermissionsPopupScript> self(
      std::static_pointer_cast<PermissionsPopupScript>(shared_from_this()));
  tokens_->clear();
  for (const auto& toggle : permissionToggles) {
    if (!toggle) continue;
    tokens_->push_back(toggle->OnValueChanged().Subscribe([self](PermissionsFlags flag, bool isOn) {
      const auto popup = self.Get();
      if (!popup) return;
      popup->currentFlags_ = Apply(popup->currentFlags_, flag, isOn);
      popup->ResetToggles();
    }));
  }
}

void PermissionsPopupScript::ResetToggles() {
  for (const auto& toggle : permissionToggles) {
    if (!toggle) continue;
    const auto wanted = Bits(toggle->Permission());
    // Compares with the whole mask: for wanted bits 6 and flags 2 the overlap is 2, so the box
    // stays off.
    toggle->SetIsOn((Bits(currentFlags_) & wanted) == wanted);
  }
}

}  // namespace Kelvora::App::UI::Popups
