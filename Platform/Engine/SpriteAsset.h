// SpriteAsset: a sheet of pictures that rich text shows inline ("<sprite=\"name\" index=0>"),
// and TextSprites, the text renderer's registry of such assets by the hash of their name.
//
//   auto asset = std::make_shared<SpriteAsset>(*Resources::Load<SpriteAsset>("SpriteAssetTemplate"));
//   asset->SetName("501/Work/3.jpg");
//   asset->SpriteSheet = texture;
//   TextSprites::Add(asset);                                    // found by TextSprites::Find(hash)
//   TextSprites::Find(TextSprites::HashCode("501/Work/3.jpg"));
//
// Copies are deep for the entries and share the sheet and material (copy the material to
// change it). Thread rule: main thread only. Ownership: the registry shares its assets until
// the engine is reset.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Media/Texture.h"

namespace Platform {

// How an asset's pictures are drawn: a named shader setting with its main texture.
struct Material {
  std::string Name;
  std::shared_ptr<Texture> MainTexture;
};

// One picture of a sheet: its size in pixels, how far the text moves on after it, how far its
// top sits above the baseline, and its name with the name's hash.
struct SpriteEntry {
  float Width = 0;
  float Height = 0;
  float XAdvance = 0;
  float YOffset = 0;
  std::string Name;
  std::int32_t HashCode = 0;
};

class SpriteAsset final {
 public:
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  // Sets the name and its hash (TextSprites::HashCode).
  void SetName(std::string name);
  [[nodiscard]] std::int32_t HashCode() const noexcept { return hashCode_; }
  void SetHashCode(std::int32_t hash) noexcept { hashCode_ = hash; }

  std::shared_ptr<Texture> SpriteSheet;
  std::vector<SpriteEntry> Sprites;
  std::shared_ptr<Material> SpriteMaterial;

 private:
  std::string name_;
  std::int32_t hashCode_ = 0;
};

class TextSprites final {
 public:
  TextSprites() = delete;

  // The renderer's hash of a name: a 32-bit FNV-1a of its bytes.
  [[nodiscard]] static std::int32_t HashCode(std::string_view name) noexcept;
  // Registers the asset under its HashCode(), replacing one there. Null throws ArgumentNullException("asset").
  static void Add(std::shared_ptr<SpriteAsset> asset);
  // The asset registered under hash, or null.
  [[nodiscard]] static std::shared_ptr<SpriteAsset> Find(std::int32_t hash);
  [[nodiscard]] static std::size_t Count();
};

}  // namespace Platform
