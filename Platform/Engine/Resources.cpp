/*
 * Keeps assets type-erased in a map of the current World, so that only the header's templates deal
 * with the asset type.
 */
#include "Platform/Engine/Resources.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

void Resources::ThrowNullAsset() { throw ArgumentNullException("asset"); }

void Resources::Store(std::string path, std::any asset) {
  auto& world = World::Current();
  world.CheckMainThread("Resources::Register");
  world.resources.insert_or_assign(std::move(path), std::move(asset));
}

const std::any* Resources::Find(std::string_view path) {
  auto& world = World::Current();
  world.CheckMainThread("Resources::Load");
  const auto found = world.resources.find(path);
  // Points at the map's own value, so Load copies the shared_ptr out before a later Store can
  // replace it.
  return found == world.resources.end() ? nullptr : &found->second;
}

}  // namespace Platform
