// Toggle: an on/off control. OnValueChanged(isOn) is raised only when the state really changes.
//
//   auto bold = go->AddComponent<Toggle>();
//   Subscription token = bold->OnValueChanged().Subscribe([](bool on) { ... });
//   bold->SetIsOn(true);                   // raises once
//   bold->SetIsOn(true);                   // raises nothing
//   bold->SetIsOnWithoutNotify(false);     // changes the state silently
//
// A click (tap or submit) flips the state when the toggle is enabled, active and interactable.
// The check graphic, when set, is enabled exactly while the toggle is on.
// A toggle that names a ToggleGroup joins it while enabled and active: turning it on turns the
// group's other members off, and a click on it while on does nothing unless the group allows
// switching off.
// Thread rule: main thread only. Ownership: a component; it shares its graphic.
#pragma once

#include <memory>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/ToggleGroup.h"

namespace Platform {

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  Toggle() = default;

  [[nodiscard]] bool IsOn() const noexcept { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  [[nodiscard]] ControlEvent<bool>& OnValueChanged() noexcept { return onValueChanged_; }

  // The check mark (or any graphic) shown while on.
  [[nodiscard]] const std::shared_ptr<Graphic>& CheckGraphic() const noexcept { return checkGraphic_; }
  void SetCheckGraphic(std::shared_ptr<Graphic> graphic);

  [[nodiscard]] const std::shared_ptr<ToggleGroup>& Group() const noexcept { return group_; }
  // Leaves the former group and joins this one (null: none).
  void SetGroup(std::shared_ptr<ToggleGroup> group);

  // Flips the state when the toggle may be used; answers whether it did.
  bool Click();
  void OnPointerClick(const PointerEventData& data) override;
  void OnSubmit(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Toggle>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(checkGraphic_, group_, onValueChanged_);
  }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowState();

  bool isOn_ = false;
  std::shared_ptr<Graphic> checkGraphic_;
  std::shared_ptr<ToggleGroup> group_;
  ControlEvent<bool> onValueChanged_;
};

}  // namespace Platform
