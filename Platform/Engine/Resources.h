// Resources: assets the app registers by path and loads by path and type.
//
//   Resources::Register("SpriteAssetTemplate", std::make_shared<SpriteAsset>(...));
//   auto asset = Resources::Load<SpriteAsset>("SpriteAssetTemplate");   // null when absent
//
// Thread rule: main thread only. Ownership: the engine shares ownership of every asset
// registered until it is reset.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class Resources final {
 public:
  Resources() = delete;

  // Registers (or replaces) the asset under path. A null asset throws ArgumentNullException("asset").
  template <typename T>
  static void Register(std::string path, std::shared_ptr<T> asset) {
    if (!asset) ThrowNullAsset();
    Store(std::move(path), std::any(std::move(asset)));
  }
  // The asset under path, or null when nothing of type T is registered there.
  template <typename T>
  [[nodiscard]] static std::shared_ptr<T> Load(std::string_view path) {
    const std::any* found = Find(path);
    if (found == nullptr) return nullptr;
    const auto* asset = std::any_cast<std::shared_ptr<T>>(found);
    return asset == nullptr ? nullptr : *asset;
  }

 private:
  [[noreturn]] static void ThrowNullAsset();
  static void Store(std::string path, std::any asset);
  [[nodiscard]] static const std::any* Find(std::string_view path);
};

}  // namespace Platform
