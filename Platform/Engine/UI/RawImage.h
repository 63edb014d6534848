// RawImage: a UI graphic that shows a whole texture (a video frame, a picture being cropped)
// tinted by its colour.
//
//   auto picture = go->AddComponent<RawImage>();
//   picture->SetTexture(std::make_shared<Texture>(640, 360));
//   picture->SetColor({1, 1, 1, 0});     // transparent until a video is loaded
//
// Thread rule: main thread only. Ownership: a component of its object; it shares its texture.
#pragma once

#include <memory>

#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Media/Texture.h"

namespace Platform {

class RawImage final : public Graphic {
 public:
  RawImage() = default;

  [[nodiscard]] const std::shared_ptr<Texture>& GetTexture() const noexcept { return texture_; }
  void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<RawImage>(*this); }

 private:
  std::shared_ptr<Texture> texture_;
};

}  // namespace Platform
