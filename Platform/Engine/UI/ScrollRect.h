// ScrollRect: a scroll view: a content rectangle moved inside a viewport, with normalised
// positions (0 = left / bottom, 1 = right / top) and scroll-wheel or drag input.
//
//   auto view = go->AddComponent<ScrollRect>();
//   view->SetContent(contentRect);
//   view->SetVerticalNormalizedPosition(1);      // to the top
//   EventSystem::Scroll(*row, data);             // a scroll over a row reaches the view
//
// Positions are clamped to [0, 1]; OnValueChanged((horizontal, vertical)) is raised when one
// changes. The layout pass moves the content to the position: at 1 vertically (0 horizontally)
// its top (left) edge is at the viewport's, at the other end its bottom (right) edge; a content
// that fits stays at the top (left). The viewport clips what is below it (ScreenClipRect). A scroll moves the view by
// ScrollDelta times the sensitivity, as a share of the room the content has beyond the viewport (the view's own
// rectangle when no viewport is set); a content that fits does not scroll. Thread rule: main thread only. Ownership: a
// component; it shares its rectangles.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/EventHandlers.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Platform {

class ScrollRect : public Component, public IScrollHandler {
 public:
  ScrollRect() = default;

  [[nodiscard]] const std::shared_ptr<RectTransform>& Content() const noexcept { return content_; }
  void SetContent(std::shared_ptr<RectTransform> content) {
    content_ = std::move(content);
    Layout::MarkDirty(*this);
  }
  [[nodiscard]] const std::shared_ptr<RectTransform>& Viewport() const noexcept { return viewport_; }
  void SetViewport(std::shared_ptr<RectTransform> viewport) {
    viewport_ = std::move(viewport);
    Layout::MarkDirty(*this);
  }
  [[nodiscard]] bool Horizontal() const noexcept { return horizontal_; }
  void SetHorizontal(bool value) { SetLayoutValue(*this, horizontal_, value); }
  [[nodiscard]] bool Vertical() const noexcept { return vertical_; }
  void SetVertical(bool value) { SetLayoutValue(*this, vertical_, value); }
  [[nodiscard]] float ScrollSensitivity() const noexcept { return scrollSensitivity_; }
  void SetScrollSensitivity(float value) noexcept { scrollSensitivity_ = value; }

  [[nodiscard]] float HorizontalNormalizedPosition() const noexcept { return position_.X; }
  void SetHorizontalNormalizedPosition(float value);
  [[nodiscard]] float VerticalNormalizedPosition() const noexcept { return position_.Y; }
  void SetVerticalNormalizedPosition(float value);
  [[nodiscard]] Vector2 NormalizedPosition() const noexcept { return position_; }
  void SetNormalizedPosition(Vector2 value);

  [[nodiscard]] ControlEvent<Vector2>& OnValueChanged() noexcept { return onValueChanged_; }

  void OnScroll(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<ScrollRect>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(content_, viewport_, onValueChanged_);
  }

 private:
  // Content size minus viewport size.
  [[nodiscard]] Vector2 Room() const;

  std::shared_ptr<RectTransform> content_;
  std::shared_ptr<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  float scrollSensitivity_ = 1;
  Vector2 position_{0, 1};
  ControlEvent<Vector2> onValueChanged_;
};

}  // namespace Platform
