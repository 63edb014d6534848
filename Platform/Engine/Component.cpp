/*
 * Implements the parts of a component that need its owner or the current world: names come from
 * the owner, while activation and routines are handed to World.
 */
#include "Platform/Engine/Component.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

std::string Component::Name() const {
  auto owner = Owner();
  return owner ? owner->Name() : std::string();
}

std::string Component::Path() const {
  auto owner = Owner();
  return owner ? owner->Path() : std::string();
}

void Component::SetEnabled(bool enabled) {
  auto& world = World::Current();
  world.CheckMainThread("Component::SetEnabled");
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // A destroyed component still records the flag, but no hooks or layout work follow.
  if (!Exists()) return;
  Layout::MarkDirty(*this);
  if (enabled) {
    // Before Awake has run, only the flag changes, because OnEnable must not precede Awake.
    if (awoken_) world.Activate(*this);
  } else {
    world.Deactivate(*this);
  }
}

bool Component::IsActiveAndEnabled() const {
  if (!Exists() || !enabled_ || !awoken_) return false;
  auto owner = Owner();
  return owner && owner->live_ && owner->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::Current().Start(*this, std::move(routine)); }

void Component::StopRoutine(const RoutineHandle& routine) {
  // The handle holds its state weakly, so a routine whose state is gone is ignored here.
  auto state = routine.state_.lock();
  if (!state) return;
  if (state->owner.lock().get() != this) return;  // only the owner stops its routines
  World::Current().Stop(*state);
}

void Component::StopAllRoutines() { World::Current().StopRoutinesOf(*this); }

}  // namespace Platform
