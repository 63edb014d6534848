/*
 * Finds the outermost canvas by walking every ancestor, so the last one found wins; a canvas is
 * the root when the walk from its owner ends at itself.
 */
#include "Platform/Engine/UI/Canvas.h"

#include "Platform/Engine/GameObject.h"

namespace Platform {

std::shared_ptr<Canvas> Canvas::RootCanvasOf(const GameObject& object) {
  std::shared_ptr<Canvas> root = object.GetComponent<Canvas>();
  for (auto parent = object.Parent(); parent; parent = parent->Parent()) {
    if (auto canvas = parent->GetComponent<Canvas>()) root = canvas;
  }
  return root;
}

bool Canvas::IsRootCanvas() const {
  auto owner = Owner();
  return owner && RootCanvasOf(*owner).get() == this;
}

}  // namespace Platform
