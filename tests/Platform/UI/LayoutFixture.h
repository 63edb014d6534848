// A screen for layout tests: a root canvas (with a raycaster) over the default 1080 x 1920
// screen, and a helper that adds rectangles with their anchors, pivot, position and size.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Platform {
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.X << ", " << r.Y << ", " << r.Width << " x " << r.Height << "}";
}
}  // namespace Platform

namespace UITests {

struct Place {
  Platform::Vector2 anchorMin{0, 1};
  Platform::Vector2 anchorMax{0, 1};
  Platform::Vector2 pivot{0, 1};
  Platform::Vector2 position{0, 0};
  Platform::Vector2 size{100, 100};
};

class LayoutScreen {
 public:
  LayoutScreen() {
    canvasObject = Platform::GameObject::Create("Canvas");
    canvas = canvasObject->AddComponent<Platform::RectTransform>();
    canvasObject->AddComponent<Platform::Canvas>();
    canvasObject->AddComponent<Platform::GraphicRaycaster>();
  }

  std::shared_ptr<Platform::RectTransform> Add(const std::string& name,
                                               const std::shared_ptr<Platform::RectTransform>& parent,
                                               const Place& place = {}) {
    auto object = Platform::GameObject::Create(name, parent->Owner());
    auto rect = object->AddComponent<Platform::RectTransform>();
    rect->SetAnchorMin(place.anchorMin);
    rect->SetAnchorMax(place.anchorMax);
    rect->SetPivot(place.pivot);
    rect->SetAnchoredPosition(place.position);
    rect->SetSizeDelta(place.size);
    return rect;
  }

  // Near enough for float sums of design units.
  static bool Near(const Platform::Rect& a, const Platform::Rect& b, float tolerance = 0.01f) {
    auto close = [&](float x, float y) { return std::abs(x - y) <= tolerance; };
    return close(a.X, b.X) && close(a.Y, b.Y) && close(a.Width, b.Width) && close(a.Height, b.Height);
  }

  std::shared_ptr<Platform::GameObject> canvasObject;
  std::shared_ptr<Platform::RectTransform> canvas;
};

}  // namespace UITests
