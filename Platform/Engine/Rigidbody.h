// Rigidbody: the 3D physics body of an object as scripts see it: velocity, angular velocity
// (radians per second about each axis) and the kinematic flag (moved by code, not by forces).
//
//   auto body = go->AddComponent<Rigidbody>();
//   body->SetVelocity({0, -9.8f, 0});
//   body->SetIsKinematic(true);             // forces no longer move it
//
// The headless engine simulates nothing: the values are what scripts and tests set.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/Vector.h"

namespace Platform {

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;

  [[nodiscard]] Vector3 Velocity() const noexcept { return velocity_; }
  void SetVelocity(Vector3 velocity) noexcept { velocity_ = velocity; }
  [[nodiscard]] Vector3 AngularVelocity() const noexcept { return angularVelocity_; }
  void SetAngularVelocity(Vector3 velocity) noexcept { angularVelocity_ = velocity; }
  [[nodiscard]] bool IsKinematic() const noexcept { return isKinematic_; }
  void SetIsKinematic(bool kinematic) noexcept { isKinematic_ = kinematic; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<Rigidbody>(*this); }

 private:
  Vector3 velocity_;
  Vector3 angularVelocity_;
  bool isKinematic_ = false;
};

}  // namespace Platform
