// LayoutElement: an object's own size wishes inside a layout group (minimum, preferred and
// flexible sizes; a negative value means "not set"), or that the group should skip it.
//
//   auto row = go->AddComponent<LayoutElement>();
//   row->SetPreferredHeight(text->PreferredHeight() + 20);
//
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

class LayoutElement final : public Component {
 public:
  LayoutElement() = default;

  [[nodiscard]] bool IgnoreLayout() const noexcept { return ignoreLayout_; }
  void SetIgnoreLayout(bool value) { SetLayoutValue(*this, ignoreLayout_, value); }
  [[nodiscard]] float MinWidth() const noexcept { return minWidth_; }
  void SetMinWidth(float value) { SetLayoutValue(*this, minWidth_, value); }
  [[nodiscard]] float MinHeight() const noexcept { return minHeight_; }
  void SetMinHeight(float value) { SetLayoutValue(*this, minHeight_, value); }
  [[nodiscard]] float PreferredWidth() const noexcept { return preferredWidth_; }
  void SetPreferredWidth(float value) { SetLayoutValue(*this, preferredWidth_, value); }
  [[nodiscard]] float PreferredHeight() const noexcept { return preferredHeight_; }
  void SetPreferredHeight(float value) { SetLayoutValue(*this, preferredHeight_, value); }
  [[nodiscard]] float FlexibleWidth() const noexcept { return flexibleWidth_; }
  void SetFlexibleWidth(float value) { SetLayoutValue(*this, flexibleWidth_, value); }
  [[nodiscard]] float FlexibleHeight() const noexcept { return flexibleHeight_; }
  void SetFlexibleHeight(float value) { SetLayoutValue(*this, flexibleHeight_, value); }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<LayoutElement>(*this); }

 private:
  bool ignoreLayout_ = false;
  float minWidth_ = -1;
  float minHeight_ = -1;
  float preferredWidth_ = -1;
  float preferredHeight_ = -1;
  float flexibleWidth_ = -1;
  float flexibleHeight_ = -1;
};

}  // namespace Platform
