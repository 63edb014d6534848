// SceneSnapshot: what the page draws, as plain properties per element: every active graphic
// and input field of the root canvases, in drawing order (canvases by sort order, then the
// hierarchy), at its screen rectangle, with the canvas groups' alpha and the scroll views'
// clipping. Diff gives what changed between two snapshots, so a frame that changed nothing
// sends nothing.
//
//   SceneSnapshot snapshot;
//   nlohmann::json next = snapshot.Take();               // {"e3": {"k": "text", "x": ..}, ...}
//   nlohmann::json changes = SceneSnapshot::Diff(last, next);   // removed ids map to null
//
// Element kinds ("k"): "box" (image and raw image: colour "c"), "text" (the engine's own lines
// "t" joined by "\n", font size "fs", line height "lh", colour "c"), "input" (value "v",
// focused "f", password "pw"). Every element has x, y, w, h (screen pixels), z (drawing order),
// a (alpha), and clip [x, y, w, h] or null.
// Thread rule: Take on the main thread; Diff anywhere. Ownership: keeps the ids it gave out.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

namespace Platform {

class Component;

class SceneSnapshot final {
 public:
  [[nodiscard]] nlohmann::json Take();
  [[nodiscard]] static nlohmann::json Diff(const nlohmann::json& before, const nlohmann::json& after);

 private:
  [[nodiscard]] std::string IdOf(const std::shared_ptr<Component>& component);

  struct Entry {
    std::weak_ptr<Component> component;
    std::string id;
  };
  std::unordered_map<const Component*, Entry> ids_;
  long next_ = 0;
};

}  // namespace Platform
