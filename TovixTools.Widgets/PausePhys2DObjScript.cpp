#include "TovixTools.Widgets/PausePhys2DObjScript.h"

#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace TovixTools::Widgets {

void PausePhys2DObjScript::Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes) {
  PauseObjScript::Initialize(pauseComponentTypes);
  rBody_ = GetComponent<Platform::Rigidbody2D>();
  if (!rBody_) {
    Platform::Log::Warning(Platform::Format("{0}: 2D rigid body not found", Name()));
    return;
  }
  defaultKinematic_ = rBody_->IsKinematic();
}

void PausePhys2DObjScript::SetPaused(bool paused) {
  const bool wasPaused = Paused();
  PauseObjScript::SetPaused(paused);
  if (!rBody_ || !rBody_->Exists() || paused == wasPaused) return;
  if (paused) {
    pausedVelocity_ = rBody_->Velocity();
    pausedAngularVelocity_ = rBody_->AngularVelocity();
    rBody_->SetVelocity(Platform::Vector2::Zero());
    rBody_->SetAngularVelocity(0);
    rBody_->SetIsKinematic(true);
  } else {
    rBody_->SetVelocity(pausedVelocity_);
    rBody_->SetAngularVelocity(pausedAngularVelocity_);
    rBody_->SetIsKinematic(defaultKinematic_);
  }
}

}  // namespace TovixTools::Widgets
