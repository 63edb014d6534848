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

  // The components and children that matter to layout, read again when dirty.
  bool refsKnown = false;
  std::uint64_t refsRound = 0;
  std::shared_ptr<LayoutGroup> group;
  std::shared_ptr<LayoutElement> element;
  std::shared_ptr<Text> text;
  std::shared_ptr<Image> image;
  std::shared_ptr<ContentSizeFitter> fitter;
  std::shared_ptr<AspectRatioFitter> aspect;
  std::shared_ptr<ScrollRect> scroll;
  std::shared_ptr<Canvas> canvas;
  std::shared_ptr<CanvasScaler> scaler;
  std::vector<std::shared_ptr<RectTransform>> children;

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
