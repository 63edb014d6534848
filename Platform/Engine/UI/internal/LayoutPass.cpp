/*
 * Keeps the rectangles of the UI tree sized and placed, redoing only what was marked as changed.
 * Marking sets flags from a rectangle up to its top rectangle and lists that top in the per-world
 * state. RunLayoutPass takes the list and lets a Round walk each tree, all widths before any
 * heights, because wrapped text and flexible grids derive their height from a settled width. On
 * the way, layout groups, fitters and scroll views write anchors, positions and size deltas. The
 * round then clears the marks and raises size-change events, whose handlers may mark more work for
 * a second round.
 */
#include "Platform/Engine/UI/internal/LayoutPass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/GridLayoutGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/internal/World.h"
#include "Platform/Services/ServiceLocator.h"

namespace Platform::internal {

// Layout bookkeeping of one world, kept from pass to pass and created by WorldState when first
// asked for.
struct LayoutWorldState {
  std::vector<std::weak_ptr<RectTransform>> roots;  // top rectangles with something marked below
  // Starts at a size no real screen has, so the first pass sees a screen change and marks the
  // world's top rectangles.
  Vector2 lastScreen{-1, -1};
  int laidOutLastFrame = 0;
  std::int64_t laidOutTotal = 0;
  // Number of the newest round. Rectangle states are stamped with it, so a stamp from an earlier
  // round is simply out of date and nothing has to be reset.
  std::uint64_t round = 0;
  // Set while a pass runs, so that a rebuild asked for from inside the pass returns at once.
  bool running = false;
  bool warnedUnsettled = false;
};

namespace {

constexpr float kDefaultScreenWidth = 1080;
constexpr float kDefaultScreenHeight = 1920;

LayoutWorldState& WorldState() {
  auto& world = World::Current();
  if (!world.layout) world.layout = std::make_shared<LayoutWorldState>();
  return *world.layout;
}

float Axis(const Vector2& v, int axis) { return axis == 0 ? v.X : v.Y; }
float& Axis(Vector2& v, int axis) { return axis == 0 ? v.X : v.Y; }
bool Finite(float v) { return std::isfinite(v); }
// Turns NaN and infinity into 0, so that one bad input does not spread through the sums of a whole
// group.
float Clean(float v) { return std::isfinite(v) ? v : 0.0f; }

// Looks at the direct parent object only. If that object has no rectangle the result is null, and
// the rectangle counts as a top one.
std::shared_ptr<RectTransform> ParentRectOf(const RectTransform& rect) {
  auto owner = rect.Owner();
  if (!owner) return nullptr;
  auto parent = owner->Parent();
  return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// Registers a top rectangle in the world's list, once until the pass takes it.
void List(const RectTransform& top) {
  auto& state = LayoutAccess::State(top);
  if (state.listed) return;
  state.listed = true;
  WorldState().roots.push_back(std::static_pointer_cast<RectTransform>(LayoutAccess::Mutable(top).shared_from_this()));
}

// Marks a rectangle as changed and its ancestors as having a change below. With A over B over C,
// marking C sets dirty on C and dirtyBelow on B and A, and lists A. Marking a second child of B
// then stops at B, relying on the earlier walk having gone on to the top and listed it. Setting
// dirtyBelow by hand without that walk would break this.
void MarkRect(const RectTransform& rect) {
  auto& state = LayoutAccess::State(rect);
  state.dirty = true;
  std::shared_ptr<RectTransform> top;
  for (auto parent = ParentRectOf(rect); parent; parent = ParentRectOf(*parent)) {
    auto& above = LayoutAccess::State(*parent);
    if (above.dirtyBelow) return;  // the chain above is marked already
    above.dirtyBelow = true;
    top = parent;
  }
  List(top ? *top : rect);
}

// The root rectangles of the world: the first rectangles on each path down from the roots.
void CollectTops(const GameObject& object, std::vector<std::shared_ptr<RectTransform>>& out) {
  if (auto rect = object.GetComponent<RectTransform>()) {
    out.push_back(rect);
    return;
  }
  for (const auto& child : object.Children()) CollectTops(*child, out);
}

// One round of the pass over some top rectangles.
class Round {
 public:
  // Takes a new round number, which makes the stamps left by earlier rounds stale.
  Round(LayoutWorldState& world, Vector2 screen) : world_(world), screen_(screen), id_(++world.round) {}

  // Expects a top rectangle with a live owner. The parent size passed down is zero, so the anchors
  // add nothing and the size delta alone is the size.
  void LayOutTop(RectTransform& top) {
    auto& state = Refs(top);
    state.scale = 1;
    auto canvas = state.canvas.lock();
    if (canvas && canvas->Enabled() && canvas->GetRenderMode() != RenderMode::WorldSpace) {
      float scale = ScaleFactor(state);
      state.scale = scale;
      // The size is in canvas units: a 1080 x 1920 screen at scale 2 gives a canvas of 540 x 960,
      // which the local scale enlarges again.
      Vector2 size{screen_.X / scale, screen_.Y / scale};
      LayoutAccess::SizeDelta(top) = size;
      LayoutAccess::AnchoredPosition(top) = Vector2::Scale(size, top.Pivot());
      top.SetLocalScale({scale, scale, 1});
    }
    // The horizontal walk covers the whole tree before the vertical one starts. Scroll content
    // comes last, since its position needs the final width and height of both content and
    // viewport.
    for (int axis = 0; axis < 2; ++axis) Visit(top, axis, Vector2::Zero(), nullptr);
    for (auto* rect : scrolls_) PlaceContent(*rect);
  }

  // Clears the marks of what this round saw and tells the rectangles whose size it changed.
  int Finish() {
    // The marks must be cleared before the events below are raised. A handler that changes a size
    // marks again, and clearing afterwards would lose that mark.
    for (auto* rect : visited_) {
      auto& state = LayoutAccess::State(*rect);
      state.dirty = false;
      state.dirtyBelow = false;
      state.laidOut = true;
    }
    // The handlers run foreign code that may destroy rectangles, so strong references are
    // collected first and Exists is asked again before each event. An earlier handler can have
    // removed a later entry.
    std::vector<std::shared_ptr<RectTransform>> changed;
    for (auto* rect : changed_)
      if (rect->Exists()) changed.push_back(std::static_pointer_cast<RectTransform>(rect->shared_from_this()));
    int count = static_cast<int>(visited_.size());
    visited_.clear();
    for (const auto& rect : changed)
      if (rect->Exists()) LayoutAccess::RaiseDimensionsChanged(*rect);
    return count;
  }

 private:
  // Looks up the components and child rectangles once and keeps them. They are read again only for
  // a dirty rectangle, and then once per round, since dirty stays set until Finish. Adding or
  // removing a component or child therefore has to mark the rectangle, or the old references stay
  // in use. The owner must not be null.
  RectLayoutState& Refs(RectTransform& rect) {
    auto& state = LayoutAccess::State(rect);
    if (state.refsKnown && !(state.dirty && state.refsRound != id_)) return state;
    state.refsKnown = true;
    state.refsRound = id_;
    auto owner = rect.Owner();
    state.group = owner->GetComponent<LayoutGroup>();
    state.element = owner->GetComponent<LayoutElement>();
    state.text = owner->GetComponent<Text>();
    state.image = owner->GetComponent<Image>();
    state.fitter = owner->GetComponent<ContentSizeFitter>();
    state.aspect = owner->GetComponent<AspectRatioFitter>();
    state.scroll = owner->GetComponent<ScrollRect>();
    state.canvas = owner->GetComponent<Canvas>();
    state.scaler = owner->GetComponent<CanvasScaler>();
    state.children.clear();
    for (const auto& child : owner->Children())
      if (auto childRect = child->GetComponent<RectTransform>()) state.children.push_back(std::move(childRect));
    return state;
  }

  float ScaleFactor(const RectLayoutState& state) {
    float scale = 1;
    auto scaler = state.scaler.lock();
    if (scaler && scaler->Enabled()) {
      switch (scaler->UiScaleMode()) {
        case ScaleMode::ConstantPixelSize:
        case ScaleMode::ConstantPhysicalSize:  // no physical screen size here: the scale factor holds
          scale = scaler->ScaleFactor();
          break;
        case ScaleMode::ScaleWithScreenSize: {
          Vector2 reference = scaler->ReferenceResolution();
          float byWidth = screen_.X / reference.X, byHeight = screen_.Y / reference.Y;
          switch (scaler->GetScreenMatchMode()) {
            case ScreenMatchMode::MatchWidthOrHeight: {
              float match = std::clamp(Clean(scaler->MatchWidthOrHeight()), 0.0f, 1.0f);
              // Blends the two ratios as powers of two, so that doubling and halving cancel out. A
              // 2160 x 960 screen with a 1080 x 1920 reference has ratios 2 and 0.5; a match of
              // 0.5 gives 2^(0.5 - 0.5) = 1, where a plain average would give 1.25.
              scale = std::exp2(std::log2(byWidth) * (1 - match) + std::log2(byHeight) * match);
              break;
            }
            case ScreenMatchMode::Expand:
              // The smaller ratio makes the canvas at least as large as the reference on both
              // axes.
              scale = std::min(byWidth, byHeight);
              break;
            case ScreenMatchMode::Shrink:
              // The larger ratio makes the canvas no larger than the reference on either axis.
              scale = std::max(byWidth, byHeight);
              break;
          }
          break;
        }
      }
    }
    // LayOutTop divides by the scale, so 0 or a non-finite value must not get out. Without an
    // enabled scaler the scale is still 1 here, so scaler is set whenever the warning reads its
    // path.
    if (!Finite(scale) || scale <= 0) {
      WarnOnce(const_cast<RectLayoutState&>(state).warnedScale,
               Format("The canvas scaler on {0} gives no usable scale; the canvas is not scaled.", scaler->Path()));
      scale = 1;
    }
    return scale;
  }

  // The flag lives in the rectangle's state, so a lasting problem is logged once for that
  // rectangle and not in each pass.
  static void WarnOnce(bool& warned, const std::string& text) {
    if (warned) return;
    warned = true;
    Log::Warning(text);
  }

  // The size is the anchored share of the parent plus the size delta. In a parent 400 wide,
  // anchors 0 to 1 with a delta of -20 give 380; anchors that coincide with a delta of 100 give
  // 100.
  static Vector2 SizeIn(const RectTransform& rect, Vector2 parentSize) {
    Vector2 spread = rect.AnchorMax() - rect.AnchorMin();
    return {parentSize.X * spread.X + rect.SizeDelta().X, parentSize.Y * spread.Y + rect.SizeDelta().Y};
  }

  // Drives the rectangle's size along axis, keeping its anchors.
  static void SetSize(RectTransform& rect, int axis, float size, Vector2 parentSize) {
    // The reverse of SizeIn: a wanted size of 380 in a parent of 400 with a spread of 1 is stored
    // as a delta of -20.
    float spread = Axis(rect.AnchorMax(), axis) - Axis(rect.AnchorMin(), axis);
    Axis(LayoutAccess::SizeDelta(rect), axis) = size - Axis(parentSize, axis) * spread;
  }

  // Places a child at pos from the parent's left (axis 0) or top (axis 1) edge with size.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    Axis(LayoutAccess::AnchorMin(child), axis) = axis == 0 ? 0.0f : 1.0f;
    Axis(LayoutAccess::AnchorMax(child), axis) = axis == 0 ? 0.0f : 1.0f;
    Axis(LayoutAccess::SizeDelta(child), axis) = size;
    float pivot = Axis(child.Pivot(), axis);
    Axis(LayoutAccess::AnchoredPosition(child), axis) = axis == 0 ? pos + size * pivot : -(pos + size * (1 - pivot));
  }
  // For a child whose size the group does not control. Its size delta is taken as its size, which
  // it is once the anchors are pinned together.
  static void SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    SetChildAlongAxis(child, axis, pos, Axis(child.SizeDelta(), axis));
  }

  // --- sizes wished for ---

  struct Inputs {
    float min = 0, preferred = 0, flexible = 0;
  };

  // The highest-priority value that is set (>= 0), the largest among equal priorities.
  struct Pick {
    float value = -1;
    int priority = std::numeric_limits<int>::min();
    void Offer(float v, int p) {
      // A negative value means not set. The test is written as a negation so that NaN, which fails
      // each comparison, is turned away too.
      if (!(v >= 0) || !Finite(v)) return;
      if (p > priority || (p == priority && v > value)) {
        value = v;
        priority = p;
      }
    }
  };

  // Works out the minimum, preferred and flexible size along one axis, going down through nested
  // groups by way of GroupInputs and SizesOf. A text wishing for 120 at priority 0 loses to a
  // layout element that says 80 at priority 1, but keeps its 120 if the element says -1.
  Inputs InputsOf(RectTransform& rect, int axis) {
    auto& state = Refs(rect);
    // A stored result holds if it was made in this round, or if it is older and nothing at or
    // below the rectangle is marked. A rectangle already visited in this round is worked out
    // again, because its width may have changed and its height may depend on it.
    bool fresh = state.inputsRound[axis] == id_ ||
                 (state.inputsKnown[axis] && !state.dirty && !state.dirtyBelow && state.visitRound != id_);
    if (fresh) return {state.min[axis], state.preferred[axis], state.flexible[axis]};
    Pick min, preferred, flexible;
    if (auto group = state.group.lock(); group && group->Enabled()) {
      Inputs g = GroupInputs(rect, state, *group, axis);
      min.Offer(g.min, 0);
      preferred.Offer(g.preferred, 0);
      flexible.Offer(g.flexible, 0);
    }
    if (auto text = state.text.lock(); text && text->Enabled()) {
      min.Offer(0, 0);
      if (axis == 0) {
        preferred.Offer(text->PreferredWidth(), 0);
      } else if (auto fixed = text->FixedPreferredHeight()) {  // a height set on the model wins
        preferred.Offer(*fixed, 0);
      } else {
        // Uses the width stored by the horizontal walk, so the text is measured with the line
        // breaks it will have.
        preferred.Offer(text->Measure(Clean(state.laidSize.X)).Height, 0);
      }
    }
    if (auto image = state.image.lock(); image && image->Enabled() && image->GetSprite()) {
      const auto& r = image->GetSprite()->GetRect();
      min.Offer(0, 0);
      preferred.Offer(axis == 0 ? r.Width : r.Height, 0);
    }
    if (auto element = state.element.lock(); element && element->Enabled()) {
      const auto& e = *element;
      min.Offer(axis == 0 ? e.MinWidth() : e.MinHeight(), 1);
      preferred.Offer(axis == 0 ? e.PreferredWidth() : e.PreferredHeight(), 1);
      flexible.Offer(axis == 0 ? e.FlexibleWidth() : e.FlexibleHeight(), 1);
    }
    Inputs in;
    // A value nobody set is still -1 here and becomes 0. The preferred size is never below the
    // minimum: a minimum of 50 with no preferred size gives a preferred size of 50.
    in.min = std::max(0.0f, min.value);
    in.preferred = std::max(in.min, std::max(0.0f, preferred.value));
    in.flexible = std::max(0.0f, flexible.value);
    state.min[axis] = in.min;
    state.preferred[axis] = in.preferred;
    state.flexible[axis] = in.flexible;
    state.inputsKnown[axis] = true;
    state.inputsRound[axis] = id_;
    return in;
  }

  // The children of a rectangle that are still there and active; their objects keep them alive
  // for the round (the pass destroys nothing).
  static std::vector<RectTransform*> ActiveChildren(const RectLayoutState& state) {
    std::vector<RectTransform*> out;
    out.reserve(state.children.size());
    for (const auto& weak : state.children) {
      auto child = weak.lock();
      if (!child || !child->Exists()) continue;
      auto owner = child->Owner();
      // Asking the object's own active flag is enough, since the walk starts at a top that is
      // active in the hierarchy and goes down through active children only.
      if (!owner || !owner->ActiveSelf()) continue;
      out.push_back(child.get());
    }
    return out;
  }

  // The children a group arranges: active, with a rectangle, not ignoring layout.
  std::vector<RectTransform*> LayoutChildren(const RectLayoutState& state) {
    auto out = ActiveChildren(state);
    // A child that ignores layout is left out of the group's sums and arrangement only. Visit goes
    // through ActiveChildren and still lays it out by its own anchors.
    std::erase_if(out, [&](RectTransform* child) {
      auto element = Refs(*child).element.lock();
      return element && element->Enabled() && element->IgnoreLayout();
    });
    return out;
  }

  static float PaddingOf(const LayoutGroup& g, int axis) {
    const auto& p = g.Padding();
    return static_cast<float>(axis == 0 ? p.Left + p.Right : p.Top + p.Bottom);
  }
  static float PaddingStart(const LayoutGroup& g, int axis) {
    return static_cast<float>(axis == 0 ? g.Padding().Left : g.Padding().Top);
  }
  // Reads the alignment as a cell of a 3 x 3 grid numbered row by row, and gives 0, 0.5 or 1.
  // Value 5 is column 2 and row 1, so 1 across and 0.5 down. The order of the enum's values must
  // match this.
  static float AlignmentOnAxis(const LayoutGroup& g, int axis) {
    int anchor = static_cast<int>(g.ChildAlignment());
    return axis == 0 ? static_cast<float>(anchor % 3) * 0.5f : static_cast<float>(anchor / 3) * 0.5f;
  }
  // Where a block of requiredSpace (padding excluded) starts inside the group's size.
  static float StartOffset(const LayoutGroup& g, int axis, float size, float requiredSpace) {
    // With size 300, padding 10 on both sides and a block of 200, the surplus is 80; centred, the
    // block starts at 10 + 40 = 50. A negative surplus works the same way, so a centred block that
    // is too big sticks out evenly.
    float surplus = size - (requiredSpace + PaddingOf(g, axis));
    return PaddingStart(g, axis) + surplus * AlignmentOnAxis(g, axis);
  }

  struct ChildSizes {
    float min = 0, preferred = 0, flexible = 0;
  };
  // What a child contributes to its group. A child the group does not control offers its present
  // size as both minimum and preferred, so it is neither squeezed nor stretched in the sums.
  // Forced expansion gives it a flexible weight of at least 1.
  ChildSizes SizesOf(RectTransform& child, const LayoutGroup& g, int axis) {
    bool control = axis == 0 ? g.ChildControlWidth() : g.ChildControlHeight();
    bool expand = axis == 0 ? g.ChildForceExpandWidth() : g.ChildForceExpandHeight();
    ChildSizes sizes;
    if (control) {
      Inputs in = InputsOf(child, axis);
      sizes = {in.min, in.preferred, in.flexible};
    } else {
      float own = Clean(Axis(child.SizeDelta(), axis));
      sizes = {own, own, 0};
    }
    if (expand) sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
  }

  // Every other group type counts as horizontal. Grids are handled before this is asked.
  static bool Vertical(const LayoutGroup& g) { return dynamic_cast<const VerticalLayoutGroup*>(&g) != nullptr; }

  Inputs GroupInputs(RectTransform& rect, RectLayoutState& state, const LayoutGroup& g, int axis) {
    auto children = LayoutChildren(state);
    if (auto* grid = dynamic_cast<const GridLayoutGroup*>(&g)) return GridInputs(*grid, rect, state, children, axis);
    float padding = PaddingOf(g, axis);
    float spacing = Clean(g.Spacing());
    // True on the axis across the group's direction: the width of a vertical group or the height
    // of a horizontal one. There the largest child decides; along the direction the children add
    // up.
    bool alongOther = Vertical(g) != (axis == 1);
    Inputs total{padding, padding, 0};
    for (auto* child : children) {
      ChildSizes s = SizesOf(*child, g, axis);
      if (alongOther) {
        total.min = std::max(s.min + padding, total.min);
        total.preferred = std::max(s.preferred + padding, total.preferred);
        total.flexible = std::max(s.flexible, total.flexible);
      } else {
        total.min += s.min + spacing;
        total.preferred += s.preferred + spacing;
        total.flexible += s.flexible;
      }
    }
    // The loop adds a spacing after each child, and the last one has no neighbour. Three children
    // of 100 with spacing 10 and padding 20 give 20 + 330 - 10 = 340.
    if (!alongOther && !children.empty()) {
      total.min -= spacing;
      total.preferred -= spacing;
    }
    total.preferred = std::max(total.min, total.preferred);
    return total;
  }

  // --- arranging ---

  void Arrange(RectTransform& rect, RectLayoutState& state, const LayoutGroup& g, int axis, Vector2 size) {
    auto children = LayoutChildren(state);
    if (auto* grid = dynamic_cast<const GridLayoutGroup*>(&g)) {
      ArrangeGrid(*grid, state, children, axis, size);
      return;
    }
    if (g.ReverseArrangement()) std::reverse(children.begin(), children.end());
    bool control = axis == 0 ? g.ChildControlWidth() : g.ChildControlHeight();
    float alignment = AlignmentOnAxis(g, axis);
    float spacing = Clean(g.Spacing());
    float length = Axis(size, axis);
    bool alongOther = Vertical(g) != (axis == 1);
    float inner = length - PaddingOf(g, axis);
    if (alongOther) {
      for (auto* child : children) {
        ChildSizes s = SizesOf(*child, g, axis);
        // A flexible child fills the room inside the padding, others stop at their preferred size,
        // and none goes below its minimum. With length 300, padding 20, minimum 50 and preferred
        // 120, the result is 120, or 280 if flexible. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires.
        float required = std::clamp(inner, s.min, std::max(s.min, s.flexible > 0 ? length : s.preferred));
        float start = StartOffset(g, axis, length, required);
        if (control) {
          SetChildAlongAxis(*child, axis, start, required);
        } else {
          // The child keeps its size and is aligned inside the space it would have been given: 100
          // in a space of 280, centred, moves it by 90.
          float offsetInCell = (required - Axis(child->SizeDelta(), axis)) * alignment;
          SetChildAlongAxis(*child, axis, start + offsetInCell);
        }
      }
      return;
    }
    // These are the totals of the group's rectangle as a whole, so a layout element on the same
    // object can override what the children add up to.
    Inputs total = InputsOf(rect, axis);
    float pos = PaddingStart(g, axis);
    float itemFlexibleMultiplier = 0;
    float surplus = length - total.preferred;
    if (surplus > 0) {
      // With no flexible child the spare room stays empty and the block is aligned in it. The
      // padding is taken out of the total because StartOffset adds it again. This branch also
      // avoids dividing by zero below.
      if (total.flexible == 0) {
        pos = StartOffset(g, axis, length, total.preferred - PaddingOf(g, axis));
      } else {
        // Spare room is shared by weight: length 400 with 340 preferred and weights 1 and 2 gives
        // 20 per unit, so 20 and 40 extra.
        itemFlexibleMultiplier = surplus / total.flexible;
      }
    }
    // How far the children get from minimum to preferred size. Totals of 100 and 300 in a length
    // of 200 give 0.5, so each child ends halfway between its two sizes. Below the total minimum
    // it stays 0 and the children overflow. Equal totals are skipped because they would divide by
    // zero.
    float minMaxLerp = 0;
    if (total.min != total.preferred)
      minMaxLerp = std::clamp((length - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (auto* child : children) {
      ChildSizes s = SizesOf(*child, g, axis);
      float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * itemFlexibleMultiplier;
      if (control) {
        SetChildAlongAxis(*child, axis, pos, childSize);
      } else {
        float offsetInCell = (childSize - Axis(child->SizeDelta(), axis)) * alignment;
        SetChildAlongAxis(*child, axis, pos + offsetInCell);
      }
      pos += childSize + spacing;
    }
  }

  struct GridCounts {
    int x = 1, y = 1, perMainAxis = 1, actualX = 1, actualY = 1;
  };

  // At least 1, because the count is used as a divisor.
  static int ConstraintCount(const GridLayoutGroup& grid) { return std::max(1, grid.ConstraintCount()); }

  // How many cells fit in a length. The last cell needs no spacing after it, so one spacing is
  // added to the length first: length 340, padding 20, cell 100 and spacing 10 give 330 / 110 = 3.
  // The small addend keeps rounding from dropping a cell that fits exactly. The result is at least
  // 1, even for a length that is too short or not finite.
  static int Fit(float length, float padding, float cell, float spacing) {
    if (cell + spacing <= 0) return std::numeric_limits<int>::max();
    float n = std::floor((length - padding + spacing + 0.001f) / (cell + spacing));
    return !Finite(n) || n < 1 ? 1 : (n > 1e6f ? 1000000 : static_cast<int>(n));
  }

  Inputs GridInputs(const GridLayoutGroup& grid, RectTransform&, RectLayoutState& state,
                    const std::vector<RectTransform*>& children, int axis) {
    int count = static_cast<int>(children.size());
    Vector2 cell{Clean(grid.CellSize().X), Clean(grid.CellSize().Y)};
    Vector2 spacing{Clean(grid.CellSpacing().X), Clean(grid.CellSpacing().Y)};
    int n = ConstraintCount(grid);
    if (axis == 0) {
      int minColumns = 1, preferredColumns = 1;
      if (grid.Constraint() == GridConstraint::FixedColumnCount) {
        minColumns = preferredColumns = n;
      } else if (grid.Constraint() == GridConstraint::FixedRowCount) {
        // Division rounded up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
        minColumns = preferredColumns = (count + n - 1) / n;
      } else {
        // Without a constraint the grid prefers to be about square, so 7 children ask for 3
        // columns, while the minimum stays at one column.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
      }
      float padding = PaddingOf(grid, 0);
      return {padding + (cell.X + spacing.X) * static_cast<float>(minColumns) - spacing.X,
              padding + (cell.X + spacing.X) * static_cast<float>(preferredColumns) - spacing.X, 0};
    }
    int minRows = 1;
    if (grid.Constraint() == GridConstraint::FixedColumnCount) {
      minRows = (count + n - 1) / n;
    } else if (grid.Constraint() == GridConstraint::FixedRowCount) {
      minRows = n;
    } else {
      // The row count follows from the width the horizontal walk has stored, so this branch must
      // not run before that walk has set it.
      int columns = Fit(Clean(state.laidSize.X), PaddingOf(grid, 0), cell.X, spacing.X);
      minRows = columns == std::numeric_limits<int>::max() ? 1 : (count + columns - 1) / columns;
    }
    float space = PaddingOf(grid, 1) + (cell.Y + spacing.Y) * static_cast<float>(minRows) - spacing.Y;
    return {space, space, 0};
  }

  void ArrangeGrid(const GridLayoutGroup& grid, RectLayoutState&, const std::vector<RectTransform*>& children, int axis,
                   Vector2 size) {
    Vector2 cell{Clean(grid.CellSize().X), Clean(grid.CellSize().Y)};
    Vector2 spacing{Clean(grid.CellSpacing().X), Clean(grid.CellSpacing().Y)};
    if (axis == 0) {
      // Only the cell width matters in the horizontal walk, so that the children's own contents
      // can be laid out. The column can depend on how many rows fit, so the vertical walk sets the
      // real x position, with the same width.
      for (auto* child : children) SetChildAlongAxis(*child, 0, 0, cell.X);
      return;
    }
    int count = static_cast<int>(children.size());
    if (count == 0) return;
    int n = ConstraintCount(grid);
    int cellsX = 1, cellsY = 1;
    if (grid.Constraint() == GridConstraint::FixedColumnCount) {
      cellsX = n;
      if (count > cellsX) cellsY = (count + cellsX - 1) / cellsX;
    } else if (grid.Constraint() == GridConstraint::FixedRowCount) {
      cellsY = n;
      if (count > cellsY) cellsX = (count + cellsY - 1) / cellsY;
    } else {
      cellsX = Fit(size.X, PaddingOf(grid, 0), cell.X, spacing.X);
      cellsY = Fit(size.Y, PaddingOf(grid, 1), cell.Y, spacing.Y);
    }
    // The remainder picks the side columns are counted from and the quotient does the same for
    // rows; a 1 mirrors the index further down.
    int cornerX = static_cast<int>(grid.StartCorner()) % 2;
    int cornerY = static_cast<int>(grid.StartCorner()) / 2;
    int perMainAxis = 1, actualX = 1, actualY = 1;
    // The block is measured by the cells in use, not by those that would fit, so that alignment
    // moves what is visible. Five children with room for 3 columns and 4 rows use 3 x 2.
    if (grid.StartAxis() == GridAxis::Horizontal) {
      perMainAxis = cellsX;
      actualX = std::clamp(cellsX, 1, count);
      actualY = std::clamp(cellsY, 1, (count + perMainAxis - 1) / perMainAxis);
    } else {
      perMainAxis = cellsY;
      actualY = std::clamp(cellsY, 1, count);
      actualX = std::clamp(cellsX, 1, (count + perMainAxis - 1) / perMainAxis);
    }
    float requiredX = static_cast<float>(actualX) * cell.X + static_cast<float>(actualX - 1) * spacing.X;
    float requiredY = static_cast<float>(actualY) * cell.Y + static_cast<float>(actualY - 1) * spacing.Y;
    float startX = StartOffset(grid, 0, size.X, requiredX);
    float startY = StartOffset(grid, 1, size.Y, requiredY);
    // Child 3 with 3 cells per row lands in column 0 of row 1; with the columns mirrored it lands
    // in column 3 - 1 - 0 = 2.
    for (int i = 0; i < count; ++i) {
      int posX = 0, posY = 0;
      if (grid.StartAxis() == GridAxis::Horizontal) {
        posX = i % perMainAxis;
        posY = i / perMainAxis;
      } else {
        posX = i / perMainAxis;
        posY = i % perMainAxis;
      }
      if (cornerX == 1) posX = actualX - 1 - posX;
      if (cornerY == 1) posY = actualY - 1 - posY;
      SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 0,
                        startX + (cell.X + spacing.X) * static_cast<float>(posX), cell.X);
      SetChildAlongAxis(*children[static_cast<std::size_t>(i)], 1,
                        startY + (cell.Y + spacing.Y) * static_cast<float>(posY), cell.Y);
    }
  }

  // --- the rectangle's own controllers ---

  void ApplyFitter(RectTransform& rect, RectLayoutState& state, int axis, Vector2 parentSize,
                   const RectLayoutState* parent) {
    auto fitter = state.fitter.lock();
    if (!fitter || !fitter->Enabled()) return;
    FitMode mode = axis == 0 ? fitter->HorizontalFit() : fitter->VerticalFit();
    if (mode == FitMode::Unconstrained) return;
    if (auto group = parent ? parent->group.lock() : nullptr; group && group->Enabled()) {
      const auto& g = *group;
      bool controls = dynamic_cast<const GridLayoutGroup*>(&g) != nullptr ||
                      (axis == 0 ? g.ChildControlWidth() : g.ChildControlHeight());
      if (controls)
        WarnOnce(state.warnedFitter,
                 Format("{0}: a content size fitter inside a layout group that sizes it; the fitter's size is used.",
                        rect.Path()));
    }
    Inputs in = InputsOf(rect, axis);
    SetSize(rect, axis, mode == FitMode::MinSize ? in.min : in.preferred, parentSize);
  }

  // Each of the two controlling modes acts only in the walk of the axis it drives. The height from
  // the width is set in the vertical walk, when the width is final.
  void ApplyAspect(RectTransform& rect, RectLayoutState& state, int axis, Vector2 parentSize) {
    auto aspect = state.aspect.lock();
    if (!aspect || !aspect->Enabled()) return;
    AspectMode mode = aspect->GetAspectMode();
    if (mode == AspectMode::None) return;
    float ratio = aspect->AspectRatio();
    if (!Finite(ratio) || ratio <= 0) {
      WarnOnce(state.warnedAspect,
               Format("{0}: the aspect ratio {1} cannot be kept; the rectangle is left as it is.", rect.Path(), ratio));
      return;
    }
    Vector2 size = SizeIn(rect, parentSize);
    switch (mode) {
      case AspectMode::WidthControlsHeight:
        if (axis == 1) SetSize(rect, 1, size.X / ratio, parentSize);
        break;
      case AspectMode::HeightControlsWidth:
        if (axis == 0) SetSize(rect, 0, size.Y * ratio, parentSize);
        break;
      case AspectMode::FitInParent:
      case AspectMode::EnvelopeParent: {
        Vector2 fit = parentSize;
        // For a parent of 400 x 200 and ratio 1, the height allows a width of only 200. Fitting
        // takes that and gives 200 x 200; enveloping keeps the width of 400 and gives 400 x 400.
        // For a parent narrower than the ratio the two branches swap.
        if ((parentSize.Y * ratio < parentSize.X) != (mode == AspectMode::FitInParent)) {
          fit.Y = parentSize.X / ratio;
        } else {
          fit.X = parentSize.Y * ratio;
        }
        LayoutAccess::AnchorMin(rect) = Vector2::Zero();
        LayoutAccess::AnchorMax(rect) = Vector2::One();
        LayoutAccess::AnchoredPosition(rect) = Vector2::Zero();
        // The anchors span the parent, so the delta holds only the difference: 200 in a parent of
        // 400 is stored as -200.
        LayoutAccess::SizeDelta(rect) = fit - parentSize;
        break;
      }
      case AspectMode::None:
        break;
    }
  }

  // --- the walk ---

  void Visit(RectTransform& rect, int axis, Vector2 parentSize, const RectLayoutState* parent) {
    auto& state = Refs(rect);
    // Both walks come through here; the stamp enters the rectangle in the list, and so in the
    // count, once per round.
    if (state.visitRound != id_) {
      state.visitRound = id_;
      visited_.push_back(&rect);
    }
    // The fitter comes second, so its size stands when both components drive the same axis.
    ApplyAspect(rect, state, axis, parentSize);
    ApplyFitter(rect, state, axis, parentSize, parent);
    Vector2 size = SizeIn(rect, parentSize);
    float length = Axis(size, axis);
    if (!Finite(length) || length < 0) {
      WarnOnce(state.warnedSize, Format("The rectangle {0} has an invalid size ({1} x {2}); it counts as 0.",
                                        rect.Path(), size.X, size.Y));
    }
    // A first layout is not reported as a change. NaN never equals itself, so without the second
    // test a size that stays NaN would raise an event after each visit.
    if (state.laidOut && Axis(state.laidSize, axis) != length &&
        !(std::isnan(length) && std::isnan(Axis(state.laidSize, axis)))) {
      if (state.changedRound != id_) {
        state.changedRound = id_;
        changed_.push_back(&rect);
      }
    }
    Axis(state.laidSize, axis) = length;
    if (auto scroll = state.scroll.lock(); axis == 1 && scroll && scroll->Enabled()) scrolls_.push_back(&rect);
    if (auto group = state.group.lock(); group && group->Enabled()) Arrange(rect, state, *group, axis, size);
    for (auto* child : ActiveChildren(state)) {
      auto& childState = LayoutAccess::State(*child);
      float childLength = Axis(SizeIn(*child, size), axis);
      // Compared after the group has arranged the child, so a size the group wrote counts as
      // moved. An unmarked child of unchanged size is skipped with all below it; a mere change of
      // position does not alter sizes further down. A child visited in the horizontal walk is
      // visited in the vertical one too, as its height may depend on the new width.
      bool sizeMoved = !childState.laidOut || Axis(childState.laidSize, axis) != childLength;
      if (childState.dirty || childState.dirtyBelow || childState.visitRound == id_ || sizeMoved)
        Visit(*child, axis, size, &state);
    }
  }

  // A scroll view moves its content so that the normalised position shows: 1 = the content's
  // top (left for 0) at the viewport's, 0 = its bottom (right for 1) at the viewport's.
  void PlaceContent(RectTransform& rect) {
    auto scroll = LayoutAccess::State(rect).scroll.lock();
    if (!scroll) return;
    auto content = scroll->Content();
    if (!content || !content->Exists()) return;
    auto viewport =
        scroll->Viewport() ? scroll->Viewport() : std::static_pointer_cast<RectTransform>(rect.shared_from_this());
    auto contentParent = ParentRectOf(*content);
    if (!contentParent || !viewport->Exists()) return;
    Vector2 contentSize = content->Size(), viewSize = viewport->Size(), parentSize = contentParent->Size();
    // How far the content exceeds the viewport; a negative value is treated as 0 below, so smaller
    // content sits at the left or top whatever the position. Content 1000 wide in a view of 400 at
    // position 0.25 starts 600 * 0.25 = 150 left of the view.
    Vector2 room = contentSize - viewSize;
    Rect view = viewport->CanvasRect(), parentBox = contentParent->CanvasRect();
    Vector2 position = scroll->NormalizedPosition();
    Vector2& anchored = LayoutAccess::AnchoredPosition(*content);
    if (scroll->Horizontal()) {
      float left = (view.X - parentBox.X) - std::max(room.X, 0.0f) * position.X;
      // The content is moved by the difference between wanted and present edge, which works for
      // any anchors and pivot. A non-finite difference is dropped, as adding it would spoil the
      // stored position for good.
      float current = parentSize.X * content->AnchorMin().X + content->OffsetMin().X;
      if (Finite(left - current)) anchored.X += left - current;
    }
    if (scroll->Vertical()) {
      // y up inside the parent: the viewport's top edge, measured from the parent's bottom
      float viewTop = parentBox.Height - (view.Y - parentBox.Y);
      float top = viewTop + std::max(room.Y, 0.0f) * (1 - position.Y);
      float current = parentSize.Y * content->AnchorMin().Y + content->OffsetMin().Y + contentSize.Y;
      if (Finite(top - current)) anchored.Y += top - current;
    }
  }

  LayoutWorldState& world_;
  Vector2 screen_;
  std::uint64_t id_;
  // Plain pointers, good only while nothing is destroyed. Finish empties this list before it
  // raises events.
  std::vector<RectTransform*> visited_;
  std::vector<RectTransform*> changed_;
  std::vector<RectTransform*> scrolls_;
};

}  // namespace

// Creates the state on first use, so callers get a reference without having to test for null.
RectLayoutState& LayoutAccess::State(const RectTransform& rect) {
  auto& slot = Mutable(rect).layout_.state;
  if (!slot) slot = std::make_shared<RectLayoutState>();
  return *slot;
}

void RunLayoutPass() {
  auto& world = World::Current();
  world.CheckMainThread("Layout::Rebuild");
  auto& state = WorldState();
  if (state.running) return;
  state.running = true;
  // Resets the flag on each way out, also when a handler throws; otherwise no later pass would run
  // in this world.
  struct Done {
    LayoutWorldState& s;
    ~Done() { s.running = false; }
  } done{state};

  Vector2 screen = Layout::ScreenSize();
  // Screen canvases take their size from the screen. Marking the tops is enough, because Visit
  // goes on to the children whose size then differs.
  if (screen != state.lastScreen) {
    state.lastScreen = screen;
    std::vector<std::shared_ptr<RectTransform>> tops;
    for (const auto& root : world.Roots()) CollectTops(*root, tops);
    for (const auto& top : tops) MarkRect(*top);
  }

  int count = 0;
  // The second round takes up what size-change handlers marked during the first. The limit keeps
  // handlers that change sizes each time from holding the frame forever; what is left stays listed
  // for the next pass.
  for (int round = 0; round < 2 && !state.roots.empty(); ++round) {
    // Leaves an empty list behind, so marks made during this round are collected for the next one.
    auto roots = std::exchange(state.roots, {});
    Round pass(state, screen);
    for (const auto& weak : roots) {
      auto top = weak.lock();
      if (!top) continue;
      // Cleared before the checks below, so that a top skipped now can be listed again later.
      LayoutAccess::State(*top).listed = false;
      auto owner = top->Owner();
      // Between being listed and being taken, a rectangle can be destroyed, deactivated or moved
      // under another rectangle, and is then no longer a top to start from.
      if (!top->Exists() || !owner || !owner->ActiveInHierarchy() || ParentRectOf(*top)) continue;
      pass.LayOutTop(*top);
    }
    count += pass.Finish();
  }
  if (!state.roots.empty() && !state.warnedUnsettled) {
    state.warnedUnsettled = true;
    Log::Warning(
        "The layout did not settle within a frame (a size-change handler keeps changing sizes); the rest "
        "is laid out in the next frame.");
  }
  // Adds up both rounds, so a rectangle laid out in each of them counts twice.
  state.laidOutLastFrame = count;
  state.laidOutTotal += count;
}

}  // namespace Platform::internal

namespace Platform {

using internal::LayoutAccess;

// Rectangles that do not overlap give a width or height of 0, never a negative one: spans 0 to 10
// and 20 to 30 give x 20 and width 0.
Rect Rect::Intersect(const Rect& a, const Rect& b) noexcept {
  float x = std::max(a.X, b.X), y = std::max(a.Y, b.Y);
  float xMax = std::min(a.XMax(), b.XMax()), yMax = std::min(a.YMax(), b.YMax());
  return {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
}

void Layout::MarkDirty(const Component& component) {
  auto owner = component.Owner();
  if (!owner) return;
  if (auto rect = owner->GetComponent<RectTransform>()) internal::MarkRect(*rect);
}

// Marks the parent as well, because its stored child list is read again only when the parent
// itself is dirty; a change below is not enough for that.
void Layout::MarkDirty(const GameObject& object) {
  if (auto rect = object.GetComponent<RectTransform>()) internal::MarkRect(*rect);
  if (auto parent = object.Parent())
    if (auto rect = parent->GetComponent<RectTransform>()) internal::MarkRect(*rect);
}

void Layout::Rebuild() { internal::RunLayoutPass(); }

Vector2 Layout::ScreenSize() {
  // Without a display service, whether the locator returns null or throws
  // InvalidOperationException, the default portrait size is used, so layout also works with no
  // display.
  try {
    auto display = ServiceLocator::GetDisplay();
    if (display) return {static_cast<float>(display->Width()), static_cast<float>(display->Height())};
  } catch (const InvalidOperationException&) {
  }
  return {internal::kDefaultScreenWidth, internal::kDefaultScreenHeight};
}

int Layout::RectsLaidOutLastFrame() { return internal::WorldState().laidOutLastFrame; }
std::int64_t Layout::RectsLaidOutTotal() { return internal::WorldState().laidOutTotal; }

}  // namespace Platform
