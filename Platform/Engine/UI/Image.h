// Image: a UI graphic that shows a sprite tinted by its colour.
//
//   auto icon = go->AddComponent<Image>();
//   icon->SetSprite(Sprite::Create(texture));
//   icon->SetColor(Color::White());
//
// Thread rule: main thread only. Ownership: a component of its object; it shares its sprite.
#pragma once

#include <memory>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Media/Sprite.h"

namespace Platform {

class Image : public Graphic {
 public:
  Image() = default;

  [[nodiscard]] const std::shared_ptr<Sprite>& GetSprite() const noexcept { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) {
    sprite_ = std::move(sprite);
    Layout::MarkDirty(*this);  // its preferred size is the sprite's
  }
  [[nodiscard]] bool PreserveAspect() const noexcept { return preserveAspect_; }
  void SetPreserveAspect(bool value) noexcept { preserveAspect_ = value; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Image>(*this); }

 private:
  std::shared_ptr<Sprite> sprite_;
  bool preserveAspect_ = false;
};

}  // namespace Platform
