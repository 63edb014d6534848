// ToggleGroup: toggles of which at most one is on. A toggle joins the group it names
// (Toggle::SetGroup) while it is enabled and active; turning one member on turns the others off,
// each raising its own change. Without switch-off (the default) a click on the member that is
// on leaves it on, so one member stays on once one was.
//
//   auto group = panel->AddComponent<ToggleGroup>();
//   first->SetGroup(group);  second->SetGroup(group);
//   second->SetIsOn(true);                  // first goes off (and raises false)
//   group->AnyTogglesOn();                  // true
//
// A copy of a member (a template row copied per item) names the same group when the group lies
// outside the copied tree, and joins it when it wakes.
// Thread rule: main thread only. Ownership: a component; it refers to its members weakly.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Platform {

class Toggle;

class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;

  [[nodiscard]] bool AllowSwitchOff() const noexcept { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool allow) noexcept { allowSwitchOff_ = allow; }

  // The members that are on, in the order they joined.
  [[nodiscard]] std::vector<std::shared_ptr<Toggle>> ActiveToggles() const;
  [[nodiscard]] bool AnyTogglesOn() const { return !ActiveToggles().empty(); }
  // Turns every member off (each raising its change).
  void SetAllTogglesOff();

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<ToggleGroup>(*this); }

 private:
  friend class Toggle;
  void Register(const std::shared_ptr<Toggle>& toggle);
  void Unregister(const Toggle& toggle);
  // Turns the members other than `on` off.
  void NotifyToggleOn(const Toggle& on);
  [[nodiscard]] std::vector<std::shared_ptr<Toggle>> Members() const;

  bool allowSwitchOff_ = false;
  NotCopied<std::vector<std::weak_ptr<Toggle>>> toggles_;
};

}  // namespace Platform
