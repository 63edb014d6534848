/*
 * Hashes sprite asset names and keeps assets in a table of the current World under that hash. Add
 * reads the hash once, so it must be set beforehand; changing it later does not move the entry.
 */
#include "Platform/Engine/SpriteAsset.h"

#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

using internal::World;

void SpriteAsset::SetName(std::string name) {
  // Comes before the move, after which name's content is unspecified.
  hashCode_ = TextSprites::HashCode(name);
  name_ = std::move(name);
}

std::int32_t TextSprites::HashCode(std::string_view name) noexcept {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast stops bytes above 127 from sign-extending into the upper 24 bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<std::int32_t>(hash);
}

void TextSprites::Add(std::shared_ptr<SpriteAsset> asset) {
  if (!asset) throw ArgumentNullException("asset");
  auto& world = World::Current();
  world.CheckMainThread("TextSprites::Add");
  const auto hash = asset->HashCode();
  world.spriteAssets.insert_or_assign(hash, std::move(asset));
}

std::shared_ptr<SpriteAsset> TextSprites::Find(std::int32_t hash) {
  auto& world = World::Current();
  world.CheckMainThread("TextSprites::Find");
  const auto found = world.spriteAssets.find(hash);
  return found == world.spriteAssets.end() ? nullptr : found->second;
}

std::size_t TextSprites::Count() { return World::Current().spriteAssets.size(); }

}  // namespace Platform
