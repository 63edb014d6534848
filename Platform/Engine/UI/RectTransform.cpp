#include "Platform/Engine/UI/RectTransform.h"

#include <utility>
#include <vector>

#include "Platform/Engine/GameObject.h"

namespace Platform {

namespace {
// Every rectangle at or below rect, pre-order, with its size.
void CollectSizes(const std::shared_ptr<RectTransform>& rect,
                  std::vector<std::pair<std::shared_ptr<RectTransform>, Vector2>>& out) {
  out.emplace_back(rect, rect->Size());
  auto owner = rect->Owner();
  if (!owner) return;
  for (const auto& child : owner->Children()) {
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
  for (const auto& [rect, size] : before) {
    if (rect->Exists() && rect->Size() != size) rect->dimensionsChanged_.Raise();
  }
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

}  // namespace Platform
