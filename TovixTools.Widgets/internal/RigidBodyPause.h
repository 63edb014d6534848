// RigidBodyPause<Body>: what a pause script does to a rigid body (2D or 3D): pausing saves the
// velocities, stops the body and makes it kinematic; resuming gives the saved velocities back and
// the kinematic flag remembered at set-up. Main thread only.
#pragma once

#include <type_traits>
#include <utility>

namespace TovixTools::Widgets::internal {

template <typename Body>
class RigidBodyPause {
 public:
  void Remember(const Body& body) { defaultKinematic_ = body.IsKinematic(); }

  void Apply(Body& body, bool paused) {
    if (paused) {
      velocity_ = body.Velocity();
      angularVelocity_ = body.AngularVelocity();
      body.SetVelocity(Velocity{});
      body.SetAngularVelocity(AngularVelocity{});
      body.SetIsKinematic(true);
    } else {
      body.SetVelocity(velocity_);
      body.SetAngularVelocity(angularVelocity_);
      body.SetIsKinematic(defaultKinematic_);
    }
  }

 private:
  using Velocity = std::remove_cvref_t<decltype(std::declval<const Body&>().Velocity())>;
  using AngularVelocity = std::remove_cvref_t<decltype(std::declval<const Body&>().AngularVelocity())>;

  Velocity velocity_{};
  AngularVelocity angularVelocity_{};
  bool defaultKinematic_ = false;
};

}  // namespace TovixTools::Widgets::internal
