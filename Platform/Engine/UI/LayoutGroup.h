// LayoutGroup: the settings by which a renderer arranges an object's children in a row
// (HorizontalLayoutGroup) or a column (VerticalLayoutGroup): padding, spacing, alignment and
// whether the group controls and expands the children's sizes.
//
//   auto column = content->AddComponent<VerticalLayoutGroup>();
//   column->SetSpacing(8);
//   column->SetPadding({16, 16, 8, 8});
//   column->SetChildControlHeight(true);
//
// The layout pass (see Layout) sizes and places the children active in the hierarchy that do
// not ignore layout (LayoutElement), in sibling order or reversed: each gets its share of the
// group's rectangle less the padding, from the children's minimum, preferred and flexible
// sizes; a child whose size the group does not control keeps it and is aligned in its slot.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Layout.h"

namespace Platform {

struct RectOffset {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
PLATFORM_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                    LowerCenter, LowerRight)

class LayoutGroup : public Component {
 public:
  [[nodiscard]] const RectOffset& Padding() const noexcept { return padding_; }
  void SetPadding(const RectOffset& padding) { SetLayoutValue(*this, padding_, padding); }
  [[nodiscard]] float Spacing() const noexcept { return spacing_; }
  void SetSpacing(float spacing) { SetLayoutValue(*this, spacing_, spacing); }
  [[nodiscard]] TextAnchor ChildAlignment() const noexcept { return childAlignment_; }
  void SetChildAlignment(TextAnchor alignment) { SetLayoutValue(*this, childAlignment_, alignment); }
  [[nodiscard]] bool ChildControlWidth() const noexcept { return childControlWidth_; }
  void SetChildControlWidth(bool value) { SetLayoutValue(*this, childControlWidth_, value); }
  [[nodiscard]] bool ChildControlHeight() const noexcept { return childControlHeight_; }
  void SetChildControlHeight(bool value) { SetLayoutValue(*this, childControlHeight_, value); }
  [[nodiscard]] bool ChildForceExpandWidth() const noexcept { return childForceExpandWidth_; }
  void SetChildForceExpandWidth(bool value) { SetLayoutValue(*this, childForceExpandWidth_, value); }
  [[nodiscard]] bool ChildForceExpandHeight() const noexcept { return childForceExpandHeight_; }
  void SetChildForceExpandHeight(bool value) { SetLayoutValue(*this, childForceExpandHeight_, value); }
  [[nodiscard]] bool ReverseArrangement() const noexcept { return reverseArrangement_; }
  void SetReverseArrangement(bool value) { SetLayoutValue(*this, reverseArrangement_, value); }

 protected:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup&) = default;

 private:
  RectOffset padding_;
  float spacing_ = 0;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;
  bool childControlWidth_ = true;
  bool childControlHeight_ = true;
  bool childForceExpandWidth_ = true;
  bool childForceExpandHeight_ = true;
  bool reverseArrangement_ = false;
};

class HorizontalLayoutGroup final : public LayoutGroup {
 public:
  HorizontalLayoutGroup() = default;
  [[nodiscard]] std::shared_ptr<Component> Clone() const override {
    return std::make_shared<HorizontalLayoutGroup>(*this);
  }
};

class VerticalLayoutGroup final : public LayoutGroup {
 public:
  VerticalLayoutGroup() = default;
  [[nodiscard]] std::shared_ptr<Component> Clone() const override {
    return std::make_shared<VerticalLayoutGroup>(*this);
  }
};

}  // namespace Platform
