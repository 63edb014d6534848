/*
 * Keeps the chosen index, the caption and the open state of the list in step. Both setters go
 * through Apply, which clamps, updates the caption and then raises the event if asked to.
 */
#include "Platform/Engine/UI/Dropdown.h"

#include <algorithm>

#include "Platform/Core/Exceptions.h"

namespace Platform {

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& text : texts) options_.push_back({text, nullptr});
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
}

void Dropdown::ClearOptions() {
  options_.clear();
  // Set directly rather than through Apply, so clearing raises no event.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::Apply(int value, bool notify) {
  // Without options last is 0, which keeps the clamp range valid; with three options a value of 7
  // becomes 2.
  int last = std::max(0, static_cast<int>(options_.size()) - 1);
  int next = std::clamp(value, 0, last);
  if (next == value_) return;
  value_ = next;
  RefreshShownValue();
  if (notify) onValueChanged_.Raise(value_);
}

void Dropdown::SetValue(int value) { Apply(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Apply(value, false); }

void Dropdown::RefreshShownValue() {
  if (!captionText_) return;
  captionText_->SetText(options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)].Text);
}

void Dropdown::Show() {
  if (Usable()) expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

bool Dropdown::ChooseOption(int index) {
  // Checked before usability, so a bad index throws even on a disabled control.
  if (index < 0 || index >= static_cast<int>(options_.size()))
    throw ArgumentOutOfRangeException("index", "The option index is outside the options.", std::to_string(index));
  if (!Usable()) return false;
  SetValue(index);
  // Closes the list even when the index was already chosen and SetValue raised nothing.
  Hide();
  return true;
}

void Dropdown::OnPointerClick(const PointerEventData& data) {
  if (data.Button != 0 || !Usable()) return;
  if (expanded_)
    Hide();
  else
    Show();
}

void Dropdown::OnSubmit(const PointerEventData&) { Show(); }
void Dropdown::OnCancel(const PointerEventData&) { Hide(); }

}  // namespace Platform
