/*
 * Extends the pausing of components to the object's 3D rigid body: Initialize records its
 * kinematic flag, and SetPaused saves or restores its motion after the base class has switched the
 * components.
 */
#include "TovixTools.Widgets/PausePhysObjScript.h"

#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace TovixTools::Widgets {

void PausePhysObjScript::Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes) {
  PauseObjScript::Initialize(pauseComponentTypes);
  rBody_ = GetComponent<Platform::Rigidbody>();
  if (!rBody_) {
    Platform::Log::Warning(Platform::Format("{0}: 3D rigid body not found", Name()));
    return;
  }
  defaultKinematic_ = rBody_->IsKinematic();
}

void PausePhysObjScript::SetPaused(bool paused) {
  // Taken first, since the base call stores the new state and a later reading would make a real
  // change look like none.
  const bool wasPaused = Paused();
  PauseObjScript::SetPaused(paused);
  if (!rBody_ || !rBody_->Exists() || paused == wasPaused) return;
  if (paused) {
    // Both velocities are read before they are zeroed; otherwise zeros would be saved.
    pausedVelocity_ = rBody_->Velocity();
    pausedAngularVelocity_ = rBody_->AngularVelocity();
    rBody_->SetVelocity(Platform::Vector3::Zero());
    rBody_->SetAngularVelocity(Platform::Vector3::Zero());
    rBody_->SetIsKinematic(true);
  } else {
    rBody_->SetVelocity(pausedVelocity_);
    rBody_->SetAngularVelocity(pausedAngularVelocity_);
    rBody_->SetIsKinematic(defaultKinematic_);
  }
}

}  // namespace TovixTools::Widgets
