// The layout pass's own state and its entry points for the engine. Not for use outside
// Platform/Engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Engine/UI/RectTransform.h"

namespace Platform {
class AspectRatioFitter;
class Canvas;
class CanvasGroup;
class CanvasScaler;
class ContentSizeFitter;
class Image;
class LayoutElement;
class LayoutGroup;
class ScrollRect;
class Text;
}  // namespace Platform

namespace Platform::internal {

// What the pass keeps per rectangle.
struct RectLayoutState {
  bool dirty = false;       // this rectangle changed: its components and children are read again
  bool dirtyBelow = false;  // a rectangle below it changed
  bool listed = false;      // a top rectangle waiting in the world's list
  bool laidOut = false;     // the pass has seen it once
  Vector2 laidSize;         // its size when the pass last saw it

  // The components and children that matter to layout, read again when dirty. Their objects own
  // them and the rectangle owns this state, so these are weak: a strong one would keep a destroyed
  // object alive (a scroll view whose viewport is its own rectangle would own itself).
  bool refsKnown = false;
  std::uint64_t refsRound = 0;
  std::weak_ptr<LayoutGroup> group;
  std::weak_ptr<LayoutElement> element;
  std::weak_ptr<Text> text;
  std::weak_ptr<Image> image;
  std::weak_ptr<ContentSizeFitter> fitter;
  std::weak_ptr<AspectRatioFitter> aspect;
  std::weak_ptr<ScrollRect> scroll;
  std::weak_ptr<Canvas> canvas;
  std::weak_ptr<CanvasScaler> scaler;
  std::vector<std::weak_ptr<RectTransform>> children;

  // Minimum, preferred and flexible size per axis, and when they were computed.
  float min[2] = {0, 0}, preferred[2] = {0, 0}, flexible[2] = {0, 0};
  bool inputsKnown[2] = {false, false};
  std::uint64_t inputsRound[2] = {0, 0};
  std::uint64_t visitRound = 0;    // laid out in this round
  std::uint64_t changedRound = 0;  // its size changed in this round

  float scale = 1;  // a root canvas's scale factor
  bool warnedSize = false, warnedFitter = false, warnedAspect = false, warnedScale = false;
};

struct LayoutAccess {
  static RectLayoutState& State(const RectTransform& rect);
  static RectTransform& Mutable(const RectTransform& rect) { return const_cast<RectTransform&>(rect); }
  static Vector2& AnchorMin(RectTransform& r) { return r.anchorMin_; }
  static Vector2& AnchorMax(RectTransform& r) { return r.anchorMax_; }
  static Vector2& AnchoredPosition(RectTransform& r) { return r.anchoredPosition_; }
  static Vector2& SizeDelta(RectTransform& r) { return r.sizeDelta_; }
  static void RaiseDimensionsChanged(RectTransform& r) { r.dimensionsChanged_.Raise(); }
};

// The end-of-frame pass (Engine::Tick calls it after LateUpdate).
void RunLayoutPass();

}  // namespace Platform::internal
