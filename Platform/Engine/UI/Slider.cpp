/*
 * Keeps a value inside a range. The setters for the range, the rounding and the value all end in
 * Apply, which clamps, compares, stores and then notifies.
 */
#include "Platform/Engine/UI/Slider.h"

#include <algorithm>
#include <cmath>

namespace Platform {

float Slider::Clamped(float value) const {
  // std::clamp needs low <= high, so a reversed range is put in order first.
  float low = std::min(minValue_, maxValue_);
  float high = std::max(minValue_, maxValue_);
  value = std::clamp(value, low, high);
  return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Apply(float value, bool notify) {
  float next = Clamped(value);
  if (next == value_) return;
  value_ = next;
  if (notify) onValueChanged_.Raise(value_);
}

void Slider::SetMinValue(float value) {
  minValue_ = value;
  // The current value is fitted to the new range: 0.2 becomes 0.5, with an event, when the minimum
  // rises to 0.5.
  Apply(value_, true);
}

void Slider::SetMaxValue(float value) {
  maxValue_ = value;
  Apply(value_, true);
}

void Slider::SetWholeNumbers(bool value) {
  wholeNumbers_ = value;
  Apply(value_, true);
}

void Slider::SetValue(float value) { Apply(value, true); }
void Slider::SetValueWithoutNotify(float value) { Apply(value, false); }

float Slider::NormalizedValue() const noexcept {
  if (maxValue_ == minValue_) return 0;
  // This holds for a reversed range too: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
  return (value_ - minValue_) / (maxValue_ - minValue_);
}

void Slider::SetNormalizedValue(float fraction) { SetValue(minValue_ + fraction * (maxValue_ - minValue_)); }

}  // namespace Platform
