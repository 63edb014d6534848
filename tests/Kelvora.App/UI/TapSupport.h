// Taps where things are drawn: a screen point as a finger gives it, through the event system's
// hit test (Driver::ClickAt), instead of an event sent to an object by its path.
//
//   EXPECT_TRUE(TapOn(driver, "MessagePopup/Close"));    // the tap reached the Close button
//   auto hit = TapAt(driver, {20, 20});                   // whatever is drawn at the top left
//   Platform::Color beneath = ColourBeneath(*text);       // what a text is drawn on
//
// Thread rule: main thread only.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/Vector.h"
#include "Platform/Testing/Driver.h"

namespace Kelvora::App::Testing {

// The middle of the object's rectangle on the screen, laid out now.
inline Platform::Vector2 CentreOf(const Platform::GameObject& object) {
  Platform::Layout::Rebuild();
  const auto rect = object.GetComponent<Platform::RectTransform>()->ScreenRect();
  return {rect.X + rect.Width / 2, rect.Y + rect.Height / 2};
}

// A tap at a screen point (then one frame); the object the tap reached, or null.
inline std::shared_ptr<Platform::GameObject> TapAt(Platform::Testing::Driver& driver, Platform::Vector2 point) {
  return driver.ClickAt(point);
}

// A tap in the middle of the object at path; true when the tap reached that object or one of
// its children (whose tap goes on up to it).
inline bool TapOn(Platform::Testing::Driver& driver, std::string_view path) {
  const auto target = driver.Get(path);
  auto hit = driver.ClickAt(CentreOf(*target));
  for (; hit; hit = hit->Parent())
    if (hit == target) return true;
  return false;
}

// The colour an element is drawn on: the last opaque image drawn before it (the canvases by
// sort order, then the hierarchy) whose rectangle holds the element's middle; `screen` when
// none does.
inline Platform::Color ColourBeneath(const Platform::Component& element, Platform::Color screen) {
  Platform::Layout::Rebuild();
  const auto centre = CentreOf(*element.Owner());
  struct Drawn {
    int order;
    std::vector<std::shared_ptr<Platform::GameObject>> objects;
  };
  std::vector<Drawn> canvases;
  const auto collect = [](const auto& self, const std::shared_ptr<Platform::GameObject>& object,
                          std::vector<std::shared_ptr<Platform::GameObject>>& out) -> void {
    if (!object->ActiveSelf()) return;
    out.push_back(object);
    for (const auto& child : object->Children()) self(self, child, out);
  };
  for (const auto& root : Platform::SceneManager::ActiveScene()->RootObjects()) {
    const auto canvas = root->GetComponent<Platform::Canvas>();
    if (!canvas) continue;
    Drawn drawn{canvas->SortingOrder(), {}};
    collect(collect, root, drawn.objects);
    canvases.push_back(std::move(drawn));
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  Platform::Color beneath = screen;
  for (const auto& canvas : canvases) {
    for (const auto& object : canvas.objects) {
      if (object == element.Owner()) return beneath;
      const auto image = object->GetComponent<Platform::Image>();
      const auto rect = object->GetComponent<Platform::RectTransform>();
      if (image && image->Enabled() && image->GetColor().A >= 1 && rect && rect->ScreenRect().Contains(centre))
        beneath = image->GetColor();
    }
  }
  return beneath;
}

// The contrast ratio of two colours (1 to 21), from their relative luminance.
inline double ContrastRatio(Platform::Color a, Platform::Color b) {
  const auto channel = [](float c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](Platform::Color c) {
    return 0.2126 * channel(c.R) + 0.7152 * channel(c.G) + 0.0722 * channel(c.B);
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace Kelvora::App::Testing
