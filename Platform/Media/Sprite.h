// Sprite: a rectangle of a texture with a pivot, as image controls and rich text show it.
//
//   auto sprite = Platform::Sprite::Create(texture);   // the whole texture, pivot at the centre
//   sprite->GetTexture()->Width();
//
// Thread rule: not synchronised; one thread at a time (the main thread in the app).
// Ownership: a sprite shares its texture; destroying the sprite leaves the texture alive
// for its other holders.
#pragma once

#include <memory>
#include <string>

#include "Platform/Media/Texture.h"

namespace Platform {

class Sprite final {
 public:
  // A rectangle in texture pixels, from the lower-left corner.
  struct Rect {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  // A point in the rectangle's own normalised space: (0, 0) lower left, (1, 1) upper right.
  struct Pivot {
    float X = 0.5f;
    float Y = 0.5f;
    friend bool operator==(const Pivot&, const Pivot&) = default;
  };

  // A sprite over `rect` of `texture`. A missing texture throws ArgumentNullException("texture");
  // a rectangle not inside the texture throws ArgumentOutOfRangeException("rect").
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Pivot pivot);
  // The same with the pivot at the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect);
  // A sprite over the whole texture with its pivot at the centre.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

  [[nodiscard]] const std::shared_ptr<Texture>& GetTexture() const noexcept { return texture_; }
  [[nodiscard]] const Rect& GetRect() const noexcept { return rect_; }
  [[nodiscard]] const Pivot& GetPivot() const noexcept { return pivot_; }
  [[nodiscard]] const std::string& Name() const noexcept { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

 private:
  Sprite(std::shared_ptr<Texture> texture, Rect rect, Pivot pivot)
      : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}

  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Pivot pivot_;
  std::string name_;
};

}  // namespace Platform
