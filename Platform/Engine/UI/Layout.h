// Layout: the engine's layout pass, which places every UI rectangle once per frame, and what
// tests and renderers read from it.
//
//   Layout::MarkDirty(*label);                   // setters of the UI models do this themselves
//   Layout::Rebuild();                           // lay out now instead of at the end of the frame
//   Rect r = rect->ScreenRect();                 // pixels, origin top left, y down
//   auto hit = Layout::HitTest({540, 960});      // the object a tap there reaches, or null
//   Layout::RectsLaidOutLastFrame();             // 0 after a frame where nothing changed
//
// The pass runs after LateUpdate, only over rectangles marked dirty and the chain above them:
// a changed size, anchor, text, active flag, child order, component or layout setting marks
// its rectangle (and the parent's, whose arrangement it may change). For each axis it first
// gathers the minimum, preferred and flexible sizes of the marked rectangles bottom up, then
// drives sizes top down: root canvases to the screen (through their canvas scaler), layout
// groups their children, content size fitters and aspect ratio fitters their own rectangle,
// scroll views their content. Positions follow from anchors, pivots and offsets when read.
// A frame lays out each rectangle at most twice (a second round for what the size-change
// handlers of the first marked); anything still unsettled waits for the next frame and is
// warned about once.
//
// Thread rule: main thread only. Ownership: the state lives in the engine's world.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Platform/Engine/Vector.h"

namespace Platform {

class Component;
class GameObject;

// An axis-aligned rectangle: X, Y the top-left corner, in a y-down space.
struct Rect {
  float X = 0;
  float Y = 0;
  float Width = 0;
  float Height = 0;

  [[nodiscard]] float XMax() const noexcept { return X + Width; }
  [[nodiscard]] float YMax() const noexcept { return Y + Height; }
  // Edges on the left and top belong to the rectangle, those on the right and bottom do not.
  [[nodiscard]] bool Contains(Vector2 point) const noexcept {
    return point.X >= X && point.X < XMax() && point.Y >= Y && point.Y < YMax();
  }
  // The overlap of two rectangles (zero sized when they do not overlap).
  [[nodiscard]] static Rect Intersect(const Rect& a, const Rect& b) noexcept;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Layout final {
 public:
  Layout() = delete;

  // Marks the rectangle of the component's object (and of its parent) for the next pass.
  // Objects without a rectangle are ignored.
  static void MarkDirty(const Component& component);
  static void MarkDirty(const GameObject& object);

  // Runs the pass now (it runs at the end of every frame anyway). Does nothing inside a pass.
  static void Rebuild();

  // The screen the root canvases fill: the display service's size, or 1080 x 1920 when no
  // display is registered.
  [[nodiscard]] static Vector2 ScreenSize();

  // Rectangles whose sizes or arrangement were computed in the last frame's pass (or the
  // last Rebuild), and since the engine's start.
  [[nodiscard]] static int RectsLaidOutLastFrame();
  [[nodiscard]] static std::int64_t RectsLaidOutTotal();

  // The object a pointer at screenPoint (pixels, origin top left) reaches: the topmost graphic
  // that is a raycast target, enabled, active, inside every clipping scroll view above it and
  // not below a canvas group that blocks raycasts, on a root canvas with a GraphicRaycaster.
  // Canvases are searched from the highest sort order down; within one, what is drawn last
  // (later in the hierarchy) is on top. Null when nothing is there.
  [[nodiscard]] static std::shared_ptr<GameObject> HitTest(Vector2 screenPoint);
};

}  // namespace Platform

namespace Platform {

// The setters of layout settings: stores value and marks the layout when it differs.
template <typename T, typename V>
void SetLayoutValue(const Component& owner, T& field, V&& value) {
  if (field == value) return;
  field = std::forward<V>(value);
  Layout::MarkDirty(owner);
}

}  // namespace Platform
