/*
 * Switches lists of components off and on together, for one object or for all registered scripts.
 * Initialize adds the script to a static list and collects its components by type; SetAllPaused
 * walks that list and calls the virtual SetPaused, so overrides in deriving classes take part.
 * Update runs the deriving class's work only while Paused() is false.
 */
#include "TovixTools.Widgets/PauseObjScript.h"

#include <algorithm>

#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Rigidbody.h"
#include "Platform/Engine/Rigidbody2D.h"

namespace TovixTools::Widgets {

namespace {

// Holds the last value given to SetAllPaused; pausing a single script leaves it alone.
bool allPaused = false;

std::vector<Platform::ObjectHandle<PauseObjScript>>& PauseObjs() {
  static std::vector<Platform::ObjectHandle<PauseObjScript>> scripts;
  return scripts;
}

// Transforms and rigid bodies have no enabled state to switch.
bool CanBeSwitched(const Platform::Component& component) {
  return dynamic_cast<const Platform::Transform*>(&component) == nullptr &&
         dynamic_cast<const Platform::Rigidbody*>(&component) == nullptr &&
         dynamic_cast<const Platform::Rigidbody2D*>(&component) == nullptr;
}

}  // namespace

void PauseObjScript::SetPaused(bool paused) {
  paused_ = paused;
  // Runs from the end because erasing shifts later entries down: with [A, gone, C], C is handled
  // before index 1 is erased, so no entry is skipped.
  for (std::size_t i = pauseComponents_.size(); i-- > 0;) {
    const auto& component = pauseComponents_[i];
    if (component && component->Exists())
      component->SetEnabled(!paused);
    else
      pauseComponents_.erase(pauseComponents_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void PauseObjScript::Initialize(const std::optional<std::vector<ComponentType>>& pauseComponentTypes) {
  transform_ = GetComponent<Platform::Transform>();
  auto& scripts = PauseObjs();
  bool registered = std::any_of(scripts.begin(), scripts.end(),
                                [this](const auto& handle) { return handle.Weak().lock().get() == this; });
  if (!registered) scripts.emplace_back(std::static_pointer_cast<PauseObjScript>(shared_from_this()));
  // Without a list of types the script is still registered, so SetAllPaused reaches it and
  // whatever AddComponentsToPause supplies.
  if (!pauseComponentTypes) return;
  auto owner = Owner();
  if (!owner) return;
  for (const auto& type : *pauseComponentTypes) {
    auto found = type.Find ? type.Find(*owner) : std::vector<std::shared_ptr<Platform::Component>>{};
    if (found.empty()) {
      Platform::Log::Warning(Platform::Format("{0}: Component {1} not found", owner->Name(), type.Name));
      continue;
    }
    for (const auto& component : found) {
      if (CanBeSwitched(*component))
        pauseComponents_.push_back(component);
      else
        Platform::Log::Warning(
            Platform::Format("{0}: Component {1} cannot be enabled/disabled", owner->Name(), type.Name));
    }
  }
}

void PauseObjScript::AddComponentsToPause(const std::vector<std::shared_ptr<Platform::Component>>& components) {
  // The additions are not switched here but at the next SetPaused, which also drops null entries.
  pauseComponents_.insert(pauseComponents_.end(), components.begin(), components.end());
}

bool PauseObjScript::AllPaused() noexcept { return allPaused; }

void PauseObjScript::SetAllPaused(bool paused) {
  allPaused = paused;
  auto& scripts = PauseObjs();
  for (std::size_t i = scripts.size(); i-- > 0;) {
    if (auto script = scripts[i].Get())
      script->SetPaused(paused);
    else
      scripts.erase(scripts.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void PauseObjScript::Update() {
  if (!Paused()) NotPausedUpdate();
}

}  // namespace TovixTools::Widgets
