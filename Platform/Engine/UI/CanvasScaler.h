// CanvasScaler: how a canvas scales its UI with the screen (a constant pixel size, or scaling
// towards a reference resolution, matching width or height).
//
//   auto scaler = canvasObject->AddComponent<CanvasScaler>();
//   scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
//   scaler->SetReferenceResolution({1080, 1920});
//   scaler->SetMatchWidthOrHeight(1);          // 0 = match width, 1 = match height
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/Vector.h"

namespace Platform {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
PLATFORM_ENUM_NAMES(ScaleMode, ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize)
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
PLATFORM_ENUM_NAMES(ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)

class CanvasScaler final : public Component {
 public:
  CanvasScaler() = default;

  [[nodiscard]] ScaleMode UiScaleMode() const noexcept { return uiScaleMode_; }
  void SetUiScaleMode(ScaleMode mode) { SetLayoutValue(*this, uiScaleMode_, mode); }
  [[nodiscard]] Vector2 ReferenceResolution() const noexcept { return referenceResolution_; }
  void SetReferenceResolution(Vector2 resolution) { SetLayoutValue(*this, referenceResolution_, resolution); }
  [[nodiscard]] ScreenMatchMode GetScreenMatchMode() const noexcept { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode) { SetLayoutValue(*this, screenMatchMode_, mode); }
  [[nodiscard]] float MatchWidthOrHeight() const noexcept { return matchWidthOrHeight_; }
  void SetMatchWidthOrHeight(float match) { SetLayoutValue(*this, matchWidthOrHeight_, match); }
  [[nodiscard]] float ScaleFactor() const noexcept { return scaleFactor_; }
  void SetScaleFactor(float factor) { SetLayoutValue(*this, scaleFactor_, factor); }
  [[nodiscard]] float ReferencePixelsPerUnit() const noexcept { return referencePixelsPerUnit_; }
  void SetReferencePixelsPerUnit(float pixels) { SetLayoutValue(*this, referencePixelsPerUnit_, pixels); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<CanvasScaler>(*this); }

 private:
  ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution_{800, 600};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;
  float scaleFactor_ = 1;
  float referencePixelsPerUnit_ = 100;
};

}  // namespace Platform
