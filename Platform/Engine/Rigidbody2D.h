// Rigidbody2D: the 2D physics body of an object as scripts see it: velocity, angular velocity
// (degrees per second) and the kinematic flag.
//
//   auto body = go->AddComponent<Rigidbody2D>();
//   body->SetVelocity({3, 0});
//   body->SetAngularVelocity(45);
//
// The headless engine simulates nothing: the values are what scripts and tests set.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Vector.h"

namespace Platform {

class Rigidbody2D final : public Component {
 public:
  Rigidbody2D() = default;

  [[nodiscard]] Vector2 Velocity() const noexcept { return velocity_; }
  void SetVelocity(Vector2 velocity) noexcept { velocity_ = velocity; }
  [[nodiscard]] float AngularVelocity() const noexcept { return angularVelocity_; }
  void SetAngularVelocity(float velocity) noexcept { angularVelocity_ = velocity; }
  [[nodiscard]] bool IsKinematic() const noexcept { return isKinematic_; }
  void SetIsKinematic(bool kinematic) noexcept { isKinematic_ = kinematic; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<Rigidbody2D>(*this); }

 private:
  Vector2 velocity_;
  float angularVelocity_ = 0;
  bool isKinematic_ = false;
};

}  // namespace Platform
