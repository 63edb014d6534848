/*
 * Turns wheel input into a clamped position on two axes. OnScroll and the single-axis setters all
 * go through SetNormalizedPosition, which stores the position, marks the layout and then notifies.
 */
#include "Platform/Engine/UI/ScrollRect.h"

#include <algorithm>

#include "Platform/Engine/GameObject.h"

namespace Platform {

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  Vector2 next{std::clamp(value.X, 0.0f, 1.0f), std::clamp(value.Y, 0.0f, 1.0f)};
  // A listener that sets the same position again ends here instead of raising the event endlessly.
  if (next == position_) return;
  position_ = next;
  Layout::MarkDirty(*this);
  onValueChanged_.Raise(position_);
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition({value, position_.Y}); }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition({position_.X, value}); }

Vector2 ScrollRect::Room() const {
  if (!content_) return Vector2::Zero();
  std::shared_ptr<RectTransform> view = viewport_;
  if (!view) {
    auto owner = Owner();
    view = owner ? owner->GetComponent<RectTransform>() : nullptr;
  }
  Vector2 viewSize = view ? view->Size() : Vector2::Zero();
  return content_->Size() - viewSize;
}

void ScrollRect::OnScroll(const PointerEventData& data) {
  if (!IsActiveAndEnabled()) return;
  Vector2 room = Room();
  Vector2 next = position_;
  // Dividing by the room turns a distance into a share: delta 1, sensitivity 20 and room 200 move
  // the position by 0.1. The test also rules out a zero or negative room.
  if (horizontal_ && room.X > 0) next.X += data.ScrollDelta.X * scrollSensitivity_ / room.X;
  if (vertical_ && room.Y > 0) next.Y += data.ScrollDelta.Y * scrollSensitivity_ / room.Y;
  SetNormalizedPosition(next);
}

}  // namespace Platform
