// Slider: a value between a minimum and a maximum (0 and 1 unless set), optionally whole numbers.
//
//   auto progress = go->AddComponent<Slider>();
//   Subscription token = progress->OnValueChanged().Subscribe([](float v) { Seek(v); });
//   progress->SetValue(0.5f);                  // raises once; clamped to the range
//   progress->SetValueWithoutNotify(0.25f);    // moves silently
//
// OnValueChanged is raised only when the value (after clamping and rounding) changes.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Selectable.h"

namespace Platform {

class Slider : public Selectable {
 public:
  Slider() = default;

  [[nodiscard]] float MinValue() const noexcept { return minValue_; }
  void SetMinValue(float value);
  [[nodiscard]] float MaxValue() const noexcept { return maxValue_; }
  void SetMaxValue(float value);
  [[nodiscard]] bool WholeNumbers() const noexcept { return wholeNumbers_; }
  void SetWholeNumbers(bool value);

  [[nodiscard]] float Value() const noexcept { return value_; }
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // The value as a fraction of the range (0 when the range is empty).
  [[nodiscard]] float NormalizedValue() const noexcept;
  void SetNormalizedValue(float fraction);

  [[nodiscard]] ControlEvent<float>& OnValueChanged() noexcept { return onValueChanged_; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Slider>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(onValueChanged_);
  }

 private:
  [[nodiscard]] float Clamped(float value) const;
  void Apply(float value, bool notify);

  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  ControlEvent<float> onValueChanged_;
};

}  // namespace Platform
