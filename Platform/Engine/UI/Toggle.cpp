#include "Platform/Engine/UI/Toggle.h"

namespace Platform {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged_.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowState();
}

void Toggle::SetCheckGraphic(std::shared_ptr<Graphic> graphic) {
  checkGraphic_ = std::move(graphic);
  ShowState();
}

void Toggle::ShowState() {
  if (checkGraphic_ && checkGraphic_->Exists()) checkGraphic_->SetEnabled(isOn_);
}

bool Toggle::Click() {
  if (!Exists() || !IsActiveAndEnabled() || !IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(const PointerEventData& data) {
  if (data.Button == 0) Click();
}

void Toggle::OnSubmit(const PointerEventData&) { Click(); }

}  // namespace Platform
