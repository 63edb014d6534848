// Transform: an object's place and pose relative to its parent (position, rotation in degrees
// about the three axes, scale). UI objects carry the RectTransform kind of it.
//
//   auto t = go->AddComponent<Transform>();
//   t->Rotate({0, 0, 90 * Time::DeltaTime()});   // a spinner
//   t->SetLocalScale(Vector3::One() * 2);
//
// The model keeps numbers only; nothing is drawn.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/Vector.h"

namespace Platform {

class Transform : public Component {
 public:
  Transform() = default;

  [[nodiscard]] Vector3 LocalPosition() const noexcept { return localPosition_; }
  void SetLocalPosition(Vector3 position) noexcept { localPosition_ = position; }
  [[nodiscard]] Vector3 LocalEulerAngles() const noexcept { return localEulerAngles_; }
  void SetLocalEulerAngles(Vector3 degrees) noexcept { localEulerAngles_ = degrees; }
  // Adds degrees to the rotation about each axis.
  void Rotate(Vector3 degrees) noexcept { localEulerAngles_ = localEulerAngles_ + degrees; }
  [[nodiscard]] Vector3 LocalScale() const noexcept { return localScale_; }
  virtual void SetLocalScale(Vector3 scale) { localScale_ = scale; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Transform>(*this); }

 private:
  Vector3 localPosition_;
  Vector3 localEulerAngles_;
  Vector3 localScale_ = Vector3::One();
};

}  // namespace Platform
