// Graphic: the base of the UI's visible elements (Image, RawImage, Text): a colour and whether
// pointer input may hit it.
//
//   image->SetColor({1, 1, 1, 0});       // invisible, still there
//   image->SetEnabled(false);            // not drawn at all
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Color.h"

namespace Platform {

class Graphic : public Component {
 public:
  [[nodiscard]] Color GetColor() const noexcept { return color_; }
  virtual void SetColor(Color color) { color_ = color; }
  [[nodiscard]] bool RaycastTarget() const noexcept { return raycastTarget_; }
  void SetRaycastTarget(bool value) noexcept { raycastTarget_ = value; }

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  Color color_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace Platform
