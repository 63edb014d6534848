/*
 * Builds sprites after checking that their rectangle lies inside the texture; the shorter
 * overloads fill in defaults and pass through the same check.
 */
#include "Platform/Media/Sprite.h"

#include "Platform/Core/Exceptions.h"

namespace Platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Pivot pivot) {
  if (!texture) throw ArgumentNullException("texture");
  // Touching the edge is allowed: on a texture 64 wide, X 48 with Width 16 passes and Width 17
  // throws.
  if (rect.X < 0 || rect.Y < 0 || rect.Width <= 0 || rect.Height <= 0 ||
      rect.X + rect.Width > static_cast<float>(texture->Width()) ||
      rect.Y + rect.Height > static_cast<float>(texture->Height())) {
    throw ArgumentOutOfRangeException("rect", "The sprite rectangle must lie inside the texture.");
  }
  return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot));
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect) {
  return Create(std::move(texture), rect, Pivot{});
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
  // Checked here as well, because the size is read before the full overload runs.
  if (!texture) throw ArgumentNullException("texture");
  const Rect whole{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
  return Create(std::move(texture), whole, Pivot{});
}

}  // namespace Platform
