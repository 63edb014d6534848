/*
 * Keeps an on/off state in step with a check graphic and an optional group. Clicks and submits go
 * through Click into SetIsOn, which stores and shows the state, settles the group and raises the
 * change last. Disabling leaves the group but keeps group_, so enabling can join it again.
 */
#include "Platform/Engine/UI/Toggle.h"

namespace Platform {

// Members the group switches off come back here with on false, so they do not notify the group
// again.
void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  // The others go off before this one reports, so a handler sees the group settled.
  if (on && group_ && group_->Exists() && IsActiveAndEnabled()) group_->NotifyToggleOn(*this);
  onValueChanged_.Raise(on);
}

void Toggle::SetGroup(std::shared_ptr<ToggleGroup> group) {
  // Leaving comes before group_ is replaced, or the former group would still list this toggle.
  if (group_) group_->Unregister(*this);
  group_ = std::move(group);
  if (group_ && IsActiveAndEnabled()) {
    group_->Register(std::static_pointer_cast<Toggle>(shared_from_this()));
    if (isOn_) group_->NotifyToggleOn(*this);
  }
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (group_ && group_->Exists()) group_->Register(std::static_pointer_cast<Toggle>(shared_from_this()));
}

void Toggle::OnDisable() {
  if (group_) group_->Unregister(*this);
  Selectable::OnDisable();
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
  if (isOn_ && group_ && group_->Exists() && !group_->AllowSwitchOff()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(const PointerEventData& data) {
  if (data.Button == 0) Click();
}

void Toggle::OnSubmit(const PointerEventData&) { Click(); }

}  // namespace Platform
