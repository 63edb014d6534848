// ContentSizeFitter: sizes its object's rectangle to the object's own minimum or preferred
// size along each axis (a text's measured size, or a layout group's total).
//
//   auto fitter = content->AddComponent<ContentSizeFitter>();
//   fitter->SetVerticalFit(FitMode::PreferredSize);      // a list as tall as its rows
//
// The layout pass applies it after the parent has placed the object, so inside a layout group
// that controls the same axis the fitter's size wins (and a warning is logged once).
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

enum class FitMode { Unconstrained, MinSize, PreferredSize };
PLATFORM_ENUM_NAMES(FitMode, Unconstrained, MinSize, PreferredSize)

class ContentSizeFitter final : public Component {
 public:
  ContentSizeFitter() = default;

  [[nodiscard]] FitMode HorizontalFit() const noexcept { return horizontalFit_; }
  void SetHorizontalFit(FitMode mode) { SetLayoutValue(*this, horizontalFit_, mode); }
  [[nodiscard]] FitMode VerticalFit() const noexcept { return verticalFit_; }
  void SetVerticalFit(FitMode mode) { SetLayoutValue(*this, verticalFit_, mode); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<ContentSizeFitter>(*this); }

 private:
  FitMode horizontalFit_ = FitMode::Unconstrained;
  FitMode verticalFit_ = FitMode::Unconstrained;
};

}  // namespace Platform
