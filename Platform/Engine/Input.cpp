#include "Platform/Engine/Input.h"

#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

bool Input::GetKeyDown(KeyCode key) { return World::Current().keysDown.contains(key); }

bool Input::GetMouseButtonDown(int button) { return World::Current().buttonsDown.contains(button); }

bool Input::BackDown() { return GetKeyDown(KeyCode::Escape) || GetMouseButtonDown(BackMouseButton); }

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

}  // namespace Platform
