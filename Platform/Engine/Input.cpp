/*
 * Answers input queries from sets in the current World and writes injected input to separate sets
 * there. An injection therefore leaves the answers for the running frame as they are until its
 * input is latched. Injections check the main thread before they touch a set; the queries make no
 * such check.
 */
#include "Platform/Engine/Input.h"

#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

bool Input::GetKeyDown(KeyCode key) { return World::Current().keysDown.contains(key); }

bool Input::GetMouseButtonDown(int button) { return World::Current().buttonsDown.contains(button); }

bool Input::BackDown() { return GetKeyDown(KeyCode::Escape) || GetMouseButtonDown(BackMouseButton); }

bool Input::GetKey(KeyCode key) {
  const auto& world = World::Current();
  // InjectKeyDown does not add the key to the injected held keys, so a tap may show up among the
  // down keys alone. Asking both sets keeps GetKey true whenever GetKeyDown is.
  return world.keysHeld.contains(key) || world.keysDown.contains(key);
}

bool Input::GetMouseButton(int button) {
  const auto& world = World::Current();
  return world.buttonsHeld.contains(button) || world.buttonsDown.contains(button);
}

bool Input::AnyKey() {
  const auto& world = World::Current();
  return !world.keysHeld.empty() || !world.keysDown.empty() || !world.buttonsHeld.empty() ||
         !world.buttonsDown.empty();
}

void Input::InjectKeyDown(KeyCode key) {
  auto& world = World::Current();
  world.CheckMainThread("Input::InjectKeyDown");
  world.keysInjected.insert(key);
}

void Input::InjectMouseButtonDown(int button) {
  auto& world = World::Current();
  world.CheckMainThread("Input::InjectMouseButtonDown");
  world.buttonsInjected.insert(button);
}

void Input::InjectKeyHeld(KeyCode key, bool held) {
  auto& world = World::Current();
  world.CheckMainThread("Input::InjectKeyHeld");
  // Releasing a key that is not in the set does nothing.
  if (held)
    world.keysHeldInjected.insert(key);
  else
    world.keysHeldInjected.erase(key);
}

void Input::InjectMouseButtonHeld(int button, bool held) {
  auto& world = World::Current();
  world.CheckMainThread("Input::InjectMouseButtonHeld");
  if (held)
    world.buttonsHeldInjected.insert(button);
  else
    world.buttonsHeldInjected.erase(button);
}

}  // namespace Platform
