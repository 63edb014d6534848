/*
 * Extends the pausing of components to the object's 2D rigid body, which is handed to pause_ at
 * Initialize and again when the pause state changes.
 */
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
  pause_.Remember(*rBody_);
}

void PausePhys2DObjScript::SetPaused(bool paused) {
  // Read before the base call stores the new state; afterwards the comparison would find no
  // change.
  const bool wasPaused = Paused();
  PauseObjScript::SetPaused(paused);
  if (!rBody_ || !rBody_->Exists() || paused == wasPaused) return;
  pause_.Apply(*rBody_, paused);
}

}  // namespace TovixTools::Widgets
