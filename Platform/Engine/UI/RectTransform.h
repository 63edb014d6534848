// RectTransform: the rectangle of a UI object, laid out against its parent's rectangle by
// anchors (fractions of the parent), a pivot, an anchored position and a size delta.
//
//   auto rect = go->AddComponent<RectTransform>();
//   rect->SetSizeDelta({200, 40});
//   rect->SetOffsetMin({0, 0});  rect->SetOffsetMax({0, 0});   // stretch over the parent
//   auto token = rect->DimensionsChanged().Subscribe([&] { Relayout(); });
//   rect->Width();                                             // 200 for fixed anchors
//
// The offsets are the corners relative to the anchors: OffsetMin = AnchoredPosition -
// SizeDelta * Pivot and OffsetMax = AnchoredPosition + SizeDelta * (1 - Pivot); setting one
// moves the rectangle's edge and keeps the other. A rectangle without a parent rectangle lays
// out against a zero-sized one, so a root canvas sets its size through SizeDelta.
// DimensionsChanged is raised on every rectangle (this one and those below it) whose size
// changed through a setter here or through its parent, and after the layout pass on those whose
// size the pass changed (a layout group, a fitter, the screen).
// CanvasRect and ScreenRect derive the rectangle's place from the anchors, pivots and offsets
// up to the root rectangle, in its units and in screen pixels (a root canvas is scaled by its
// canvas scaler); both have their origin at the top left with y down. Rotation and the scale
// of rectangles below the root are not applied.
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>
#include <optional>

#include "Platform/Engine/Transform.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

namespace internal {
struct RectLayoutState;
struct LayoutAccess;
}  // namespace internal

class RectTransform final : public Transform {
 public:
  RectTransform() = default;

  [[nodiscard]] Vector2 AnchorMin() const noexcept { return anchorMin_; }
  void SetAnchorMin(Vector2 anchor);
  [[nodiscard]] Vector2 AnchorMax() const noexcept { return anchorMax_; }
  void SetAnchorMax(Vector2 anchor);
  [[nodiscard]] Vector2 Pivot() const noexcept { return pivot_; }
  void SetPivot(Vector2 pivot) noexcept { pivot_ = pivot; }
  [[nodiscard]] Vector2 AnchoredPosition() const noexcept { return anchoredPosition_; }
  void SetAnchoredPosition(Vector2 position) noexcept { anchoredPosition_ = position; }
  [[nodiscard]] Vector2 SizeDelta() const noexcept { return sizeDelta_; }
  void SetSizeDelta(Vector2 size);
  [[nodiscard]] Vector2 OffsetMin() const noexcept;
  void SetOffsetMin(Vector2 offset);
  [[nodiscard]] Vector2 OffsetMax() const noexcept;
  void SetOffsetMax(Vector2 offset);
  // Sets the size along one axis (0 = horizontal, 1 = vertical) so that Width or Height equals it.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle's size: the parent's size times the anchors' spread, plus the size delta.
  [[nodiscard]] Vector2 Size() const;
  [[nodiscard]] float Width() const { return Size().X; }
  [[nodiscard]] float Height() const { return Size().Y; }
  // The rectangle of the parent object, or null for a top rectangle.
  [[nodiscard]] std::shared_ptr<RectTransform> ParentRect() const;

  [[nodiscard]] Event<>& DimensionsChanged() noexcept { return dimensionsChanged_; }

  // The rectangle in its root rectangle's units (a root canvas's scaled units), origin top left.
  [[nodiscard]] Rect CanvasRect() const;
  // The rectangle in screen pixels, origin top left.
  [[nodiscard]] Rect ScreenRect() const;
  // The part of the screen the scroll views above it show (their viewports), or nullopt when
  // no scroll view clips it.
  [[nodiscard]] std::optional<Rect> ScreenClipRect() const;

  // Asks for the layout of this rectangle to be computed again; counted for tests and renderers.
  void MarkLayoutForRebuild() {
    ++layoutRebuildRequests_;
    Layout::MarkDirty(*this);
  }
  [[nodiscard]] int LayoutRebuildRequests() const noexcept { return layoutRebuildRequests_; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<RectTransform>(*this); }

 private:
  // Runs change, then raises DimensionsChanged on each rectangle at or below this one whose size changed.
  template <typename Change>
  void ChangeLayout(Change&& change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  int layoutRebuildRequests_ = 0;
  ControlEvent<> dimensionsChanged_;

  // What the layout pass keeps about this rectangle; a copy starts without it.
  friend struct internal::LayoutAccess;
  struct LayoutSlot {
    std::shared_ptr<internal::RectLayoutState> state;
    LayoutSlot() = default;
    LayoutSlot(const LayoutSlot&) noexcept {}
    LayoutSlot& operator=(const LayoutSlot&) noexcept { return *this; }
  };
  LayoutSlot layout_;
};

}  // namespace Platform
