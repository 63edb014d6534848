/*
 * Pointer clicks with button 0 and submits both end in Click, which raises the event only while
 * the button is usable.
 */
#include "Platform/Engine/UI/Button.h"

namespace Platform {

bool Button::Click() {
  if (!Exists() || !IsActiveAndEnabled() || !IsInteractable()) return false;
  onClick_.Raise();
  return true;
}

void Button::OnPointerClick(const PointerEventData& data) {
  if (data.Button == 0) Click();
}

void Button::OnSubmit(const PointerEventData&) { Click(); }

}  // namespace Platform
