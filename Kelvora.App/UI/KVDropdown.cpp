/*
 * Colours a drop-down by validity and applies the viewer's rights to it; once InvalidateOnDefault
 * has subscribed, a change of value passes through SetIsValid before the caller's action.
 */
#include "Kelvora.App/UI/KVDropdown.h"

#include <utility>

#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

void KVDropdown::SetIsValid(bool value) {
  isValid_ = value;
  if (const auto& graphic = TargetGraphic()) graphic->SetColor(value ? Settings::DefaultColor : Settings::InvalidColor);
}

void KVDropdown::InvalidateOnDefault(std::function<void(int)> afterValidation) {
  SetIsValid(Value() != 0);
  // Held weakly: the subscription is stored in the drop-down itself, so a strong reference would
  // form a cycle.
  std::weak_ptr<KVDropdown> self = std::static_pointer_cast<KVDropdown>(shared_from_this());
  tokens_->push_back(OnValueChanged().Subscribe([self, afterValidation = std::move(afterValidation)](int value) {
    const auto dropdown = self.lock();
    if (!dropdown) return;
    dropdown->SetIsValid(value != 0);
    if (afterValidation) afterValidation(value);
  }));
}

void KVDropdown::SetPermissions(Client::PermissionsFlags permissions) {
  const auto owner = Owner();
  if (!ShowForView(owner, permissions)) return;
  const bool edit = Client::HasFlag(permissions, Client::PermissionsFlags::Edit);
  // Compares with the current state, so a repeated call leaves the images alone.
  if (edit == Interactable()) return;
  SetInteractable(edit);
  EnableImages(*owner, edit);
}

}  // namespace Kelvora::App::UI
