// AspectRatioFitter: keeps an object's rectangle at an aspect ratio (width / height), sized by
// its width, its height, or to fit inside or envelop its parent.
//
//   auto fitter = background->AddComponent<AspectRatioFitter>();
//   fitter->SetAspectMode(AspectMode::FitInParent);
//   fitter->SetAspectRatio(16.0f / 9);
//   fitter->SetEnabled(false);                 // the rectangle is left alone
//
// The layout pass applies it; whether it is on is the component's enabled flag. Fitting in or
// enveloping the parent stretches the anchors over the parent and centres the rectangle. A
// ratio that is not positive and finite leaves the rectangle alone (with a warning).
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };
PLATFORM_ENUM_NAMES(AspectMode, None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent)

class AspectRatioFitter final : public Component {
 public:
  AspectRatioFitter() = default;

  [[nodiscard]] AspectMode GetAspectMode() const noexcept { return aspectMode_; }
  void SetAspectMode(AspectMode mode) { SetLayoutValue(*this, aspectMode_, mode); }
  [[nodiscard]] float AspectRatio() const noexcept { return aspectRatio_; }
  void SetAspectRatio(float ratio) { SetLayoutValue(*this, aspectRatio_, ratio); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<AspectRatioFitter>(*this); }

 private:
  AspectMode aspectMode_ = AspectMode::None;
  float aspectRatio_ = 1;
};

}  // namespace Platform
