/*
 * Works out a rectangle's size and place afresh on each read, from its parents up to the top
 * rectangle. Setters that can change a size run inside ChangeLayout, which compares the sizes of
 * the whole subtree before and after the write, marks what changed and only then raises the
 * events. For positions, Place works down from the top with y up, CanvasRectOf turns the result y
 * down, and ScreenRect applies the top's scale.
 */
#include "Platform/Engine/UI/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/internal/LayoutPass.h"

namespace Platform {

namespace {
// Every rectangle at or below rect, pre-order, with its size.
void CollectSizes(const std::shared_ptr<RectTransform>& rect,
                  std::vector<std::pair<std::shared_ptr<RectTransform>, Vector2>>& out) {
  out.emplace_back(rect, rect->Size());
  auto owner = rect->Owner();
  if (!owner) return;
  for (const auto& child : owner->Children()) {
    // A child without a rectangle ends the descent: rectangles below it have no ParentRect, so
    // their size does not depend on this one.
    if (auto childRect = child->GetComponent<RectTransform>()) CollectSizes(childRect, out);
  }
}
}  // namespace

template <typename Change>
void RectTransform::ChangeLayout(Change&& change) {
  auto self = std::static_pointer_cast<RectTransform>(shared_from_this());
  std::vector<std::pair<std::shared_ptr<RectTransform>, Vector2>> before;
  CollectSizes(self, before);
  change();
  Layout::MarkDirty(*this);
  // The pass sees these sizes as its own, so it tells nobody twice.
  std::vector<std::shared_ptr<RectTransform>> changed;
  for (const auto& [rect, size] : before) {
    if (!rect->Exists()) continue;
    Vector2 now = rect->Size();
    if (now == size) continue;
    auto& state = internal::LayoutAccess::State(*rect);
    if (state.laidOut) state.laidSize = now;
    Layout::MarkDirty(*rect);
    changed.push_back(rect);
  }
  // Raised only after every size is compared and marked, so a handler may call setters without
  // disturbing the comparison. Exists is asked again because an earlier handler may have destroyed
  // a later rectangle.
  for (const auto& rect : changed)
    if (rect->Exists()) rect->dimensionsChanged_.Raise();
}

void RectTransform::SetAnchorMin(Vector2 anchor) {
  ChangeLayout([&] { anchorMin_ = anchor; });
}

void RectTransform::SetAnchorMax(Vector2 anchor) {
  ChangeLayout([&] { anchorMax_ = anchor; });
}

void RectTransform::SetSizeDelta(Vector2 size) {
  ChangeLayout([&] { sizeDelta_ = size; });
}

Vector2 RectTransform::OffsetMin() const noexcept { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::OffsetMax() const noexcept {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_);
}

void RectTransform::SetOffsetMin(Vector2 offset) {
  ChangeLayout([&] {
    // The far corner is derived from sizeDelta_, so it must be read before that is written. With
    // pivot 0.5 and corners at 0 and 200, an offset of 50 gives size 150 and position 50 + 75 =
    // 125, and OffsetMax stays 125 + 75 = 200.
    Vector2 max = OffsetMax();
    sizeDelta_ = max - offset;
    anchoredPosition_ = offset + Vector2::Scale(sizeDelta_, pivot_);
  });
}

void RectTransform::SetOffsetMax(Vector2 offset) {
  ChangeLayout([&] {
    Vector2 min = OffsetMin();
    sizeDelta_ = offset - min;
    anchoredPosition_ = min + Vector2::Scale(sizeDelta_, pivot_);
  });
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  Vector2 parent = ParentRect() ? ParentRect()->Size() : Vector2::Zero();
  ChangeLayout([&] {
    // Takes off what the anchors already supply: in a parent 400 wide with anchors 0.25 and 0.75,
    // a size of 300 stores 300 - 200 = 100. An axis other than 0 counts as vertical.
    if (axis == 0)
      sizeDelta_.X = size - parent.X * (anchorMax_.X - anchorMin_.X);
    else
      sizeDelta_.Y = size - parent.Y * (anchorMax_.Y - anchorMin_.Y);
  });
}

std::shared_ptr<RectTransform> RectTransform::ParentRect() const {
  auto owner = Owner();
  if (!owner) return nullptr;
  auto parent = owner->Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::Size() const {
  Vector2 parent = Vector2::Zero();
  if (auto parentRect = ParentRect()) parent = parentRect->Size();
  return {parent.X * (anchorMax_.X - anchorMin_.X) + sizeDelta_.X,
          parent.Y * (anchorMax_.Y - anchorMin_.Y) + sizeDelta_.Y};
}

namespace {

// Turns NaN and infinity into 0, so one bad value does not spread to the rectangles placed below
// it.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The rectangle's lower-left corner (y up) and size inside its top rectangle, and that top.
struct Placement {
  Vector2 min;
  Vector2 size;
  Vector2 topSize;
  const RectTransform* top = nullptr;
};

Placement Place(const RectTransform& rect) {
  std::vector<const RectTransform*> chain{&rect};
  // The objects of the chain are owned by their parents for the length of this call.
  for (auto parent = rect.ParentRect(); parent; parent = parent->ParentRect()) chain.push_back(parent.get());
  Placement p;
  Vector2 parentSize = Vector2::Zero();
  Vector2 parentMin = Vector2::Zero();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const RectTransform& r = **it;
    Vector2 spread = r.AnchorMax() - r.AnchorMin();
    Vector2 size{Finite(parentSize.X * spread.X + r.SizeDelta().X), Finite(parentSize.Y * spread.Y + r.SizeDelta().Y)};
    // Parent's corner, plus the anchor's point in the parent, plus the offset from there. Under a
    // top rectangle 800 high, a child 40 high with anchors and pivot 0.5 and position 100 gets 400
    // + 80 = 480.
    Vector2 min = parentMin + Vector2::Scale(parentSize, r.AnchorMin()) + r.OffsetMin();
    min = {Finite(min.X), Finite(min.Y)};
    if (it == chain.rbegin()) {
      p.top = &r;
      p.topSize = size;
      min = Vector2::Zero();  // the top rectangle is its own origin
    }
    parentSize = size;
    parentMin = min;
  }
  p.min = parentMin;
  p.size = parentSize;
  return p;
}

}  // namespace

namespace {
Rect CanvasRectOf(const Placement& p) {
  float width = std::max(0.0f, p.size.X), height = std::max(0.0f, p.size.Y);
  // Measures down from the top edge instead: in a height of 800, a lower edge at 480 and a height
  // of 40 give 800 - 520 = 280.
  return {p.min.X, std::max(0.0f, p.topSize.Y) - (p.min.Y + height), width, height};
}
}  // namespace

Rect RectTransform::CanvasRect() const { return CanvasRectOf(Place(*this)); }

Rect RectTransform::ScreenRect() const {
  // One placement gives both the canvas rectangle and the top whose scale applies.
  Placement p = Place(*this);
  Rect canvas = CanvasRectOf(p);
  float scale = internal::LayoutAccess::State(*p.top).scale;
  if (!std::isfinite(scale) || scale <= 0) scale = 1;
  return {canvas.X * scale, canvas.Y * scale, canvas.Width * scale, canvas.Height * scale};
}

std::optional<Rect> RectTransform::ScreenClipRect() const {
  std::optional<Rect> clip;
  auto owner = Owner();
  if (!owner) return clip;
  std::vector<const GameObject*> above;
  for (auto o = owner->Parent(); o; o = o->Parent()) above.push_back(o.get());
  std::vector<std::shared_ptr<GameObject>> keep;
  for (auto o = owner->Parent(); o; o = o->Parent()) {
    keep.push_back(o);
    auto scroll = o->GetComponent<ScrollRect>();
    if (!scroll || !scroll->Enabled()) continue;
    // Without a viewport, the scroll view's own rectangle clips.
    auto view = scroll->Viewport() ? scroll->Viewport() : o->GetComponent<RectTransform>();
    if (!view) continue;
    auto viewOwner = view->Owner();
    // only a viewport this rectangle is inside clips it
    if (!viewOwner || std::find(above.begin(), above.end(), viewOwner.get()) == above.end()) continue;
    Rect area = view->ScreenRect();
    // Nested viewports narrow the clip. Where they do not overlap it becomes zero sized, unlike
    // nullopt, which means that nothing clips.
    clip = clip ? Rect::Intersect(*clip, area) : area;
  }
  return clip;
}

}  // namespace Platform
