/*
 * Gives static access to the current World, which holds the builder table, the queued loads, the
 * active scene and the loaded event. A load request is only checked against the table and queued;
 * no builder is run here. Searches work on the World's root list or on the components it collects.
 */
#include "Platform/Engine/SceneManager.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

namespace internal {
std::shared_ptr<GameObject> FindByPath(const std::vector<std::shared_ptr<GameObject>>& roots, std::string_view path,
                                       bool includeInactive);
}

void SceneManager::Register(std::string name, Builder builder) {
  auto& world = World::Current();
  world.CheckMainThread("SceneManager::Register");
  // Tested before the table is touched, so a rejected call leaves an earlier builder of that name
  // in place.
  if (!builder) throw ArgumentNullException("builder");
  world.sceneBuilders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
  const auto& builders = World::Current().sceneBuilders;
  return builders.find(name) != builders.end();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  auto& world = World::Current();
  world.CheckMainThread("SceneManager::LoadSceneAsync");
  if (!IsRegistered(name)) throw KeyNotFoundException(Format("The scene {0} is not registered.", name));
  auto operation = std::make_shared<SceneLoadOperation>(std::string(name));
  // Requests are not merged: two calls for the same name queue two operations, each with its own
  // done flag.
  world.pendingLoads.push_back(operation);
  return operation;
}

std::shared_ptr<Scene> SceneManager::ActiveScene() { return World::Current().activeScene; }

GuardedEvent<const Scene&>& SceneManager::SceneLoaded() { return World::Current().sceneLoaded; }

std::vector<std::shared_ptr<Component>> SceneManager::ComponentsInSearchOrder(bool includeInactive) {
  return World::Current().Collect(includeInactive, false);
}

std::shared_ptr<GameObject> SceneManager::Find(std::string_view path, bool includeInactive) {
  return internal::FindByPath(World::Current().Roots(), path, includeInactive);
}

std::vector<std::shared_ptr<GameObject>> SceneManager::RootsInSearchOrder() { return World::Current().Roots(); }

}  // namespace Platform
