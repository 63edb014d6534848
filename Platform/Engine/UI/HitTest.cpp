// Layout::HitTest: which object a pointer at a screen point reaches.
#include <algorithm>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Canvas.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Graphic.h"
#include "Platform/Engine/UI/GraphicRaycaster.h"
#include "Platform/Engine/UI/Layout.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/internal/World.h"

namespace Platform {

namespace {

struct CanvasRoot {
  std::shared_ptr<GameObject> object;
  int order = 0;
};

// Appends canvases in hierarchy order, which the stable sort in HitTest keeps among equal sorting
// orders. The walk stops at an enabled root canvas; what lies below it, nested canvases included,
// is left to HitBelow.
void CollectCanvases(const std::shared_ptr<GameObject>& object, std::vector<CanvasRoot>& out) {
  if (!object->ActiveSelf()) return;
  if (auto canvas = object->GetComponent<Canvas>(); canvas && canvas->Enabled() && canvas->IsRootCanvas()) {
    out.push_back({object, canvas->SortingOrder()});
    return;
  }
  for (const auto& child : object->Children()) CollectCanvases(child, out);
}

// The last graphic hit in drawing order (pre-order) below object; blocks tells whether the
// canvas groups above let raycasts through.
void HitBelow(const std::shared_ptr<GameObject>& object, Vector2 point, bool blocks, std::shared_ptr<GameObject>& hit) {
  if (!object->ActiveSelf()) return;
  // blocks is passed by value, so a group affects its own object and descendants but not siblings.
  // Under a parent that lets raycasts through, a blocking group still takes no hits unless it
  // ignores its parents.
  if (auto group = object->GetComponent<CanvasGroup>(); group && group->Enabled())
    blocks = group->IgnoreParentGroups() ? group->BlocksRaycasts() : blocks && group->BlocksRaycasts();
  if (blocks) {
    for (const auto& graphic : object->GetComponents<Graphic>()) {
      if (!graphic->Enabled() || !graphic->RaycastTarget()) continue;
      auto rect = object->GetComponent<RectTransform>();
      if (!rect || !rect->ScreenRect().Contains(point)) continue;
      if (auto clip = rect->ScreenClipRect(); clip && !clip->Contains(point)) continue;
      // Replaces an earlier hit, so a child wins over its parent and a later sibling over an
      // earlier one.
      hit = object;
      break;
    }
  }
  // Children are visited even when blocks is false, since a group further down may ignore its
  // parents and turn it on again.
  for (const auto& child : object->Children()) HitBelow(child, point, blocks, hit);
}

}  // namespace

std::shared_ptr<GameObject> Layout::HitTest(Vector2 screenPoint) {
  auto& world = internal::World::Current();
  world.CheckMainThread("Layout::HitTest");
  std::vector<CanvasRoot> canvases;
  for (const auto& root : world.Roots()) CollectCanvases(root, canvases);
  // The highest sort order first; of equal orders the later one is drawn on top.
  std::stable_sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  // Orders 0, 5, 5 are tried as the second 5, the first 5, then 0. A canvas that is skipped or
  // yields no hit lets the pointer through to the next.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    auto raycaster = it->object->GetComponent<GraphicRaycaster>();
    if (!raycaster || !raycaster->Enabled() || !it->object->ActiveInHierarchy()) continue;
    std::shared_ptr<GameObject> hit;
    HitBelow(it->object, screenPoint, true, hit);
    if (hit) return hit;
  }
  return nullptr;
}

}  // namespace Platform
