// CanvasGroup: an opacity and an interactable switch for a whole UI subtree.
//
//   auto bar = go->AddComponent<CanvasGroup>();
//   bar->SetAlpha(0.5f);                // clamped to [0, 1]
//   bar->SetInteractable(false);        // every control below refuses input
//
// Controls below a group that is not interactable are not interactable (see
// Selectable::IsInteractable), unless a group nearer to them ignores its parent groups.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <algorithm>
#include <memory>

#include "Platform/Engine/Component.h"

namespace Platform {

class CanvasGroup final : public Component {
 public:
  CanvasGroup() = default;

  [[nodiscard]] float Alpha() const noexcept { return alpha_; }
  void SetAlpha(float alpha) noexcept { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }
  [[nodiscard]] bool Interactable() const noexcept { return interactable_; }
  void SetInteractable(bool value) noexcept { interactable_ = value; }
  [[nodiscard]] bool BlocksRaycasts() const noexcept { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value) noexcept { blocksRaycasts_ = value; }
  [[nodiscard]] bool IgnoreParentGroups() const noexcept { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value) noexcept { ignoreParentGroups_ = value; }

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return std::make_shared<CanvasGroup>(*this); }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace Platform
