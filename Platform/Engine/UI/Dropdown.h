// Dropdown: a single-choice drop-down: an ordered list of options (a text and an optional
// image), the chosen index and a caption that shows the chosen option.
//
//   auto reason = go->AddComponent<Dropdown>();
//   reason->SetCaptionText(captionLabel);
//   reason->AddOptions({"None", "Business", "Personal"});
//   Subscription token = reason->OnValueChanged().Subscribe([](int index) { ... });
//   reason->SetValue(2);                       // raises once; the caption shows "Personal"
//   reason->SetValueWithoutNotify(0);
//
// The value is clamped to the options (0 while there are none). OnValueChanged is raised only
// when the value changes. A click opens or closes the list when the control is interactable;
// choosing an option sets the value and closes it. AddOptions only extends the list: call
// RefreshShownValue for the caption.
// Thread rule: main thread only. Ownership: a component; it shares its caption control.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Media/Sprite.h"

namespace Platform {

struct OptionData {
  std::string Text;
  std::shared_ptr<Sprite> Image;
};

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  Dropdown() = default;

  [[nodiscard]] const std::vector<OptionData>& Options() const noexcept { return options_; }
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& options);
  void ClearOptions();

  [[nodiscard]] int Value() const noexcept { return value_; }
  void SetValue(int value);
  void SetValueWithoutNotify(int value);
  [[nodiscard]] ControlEvent<int>& OnValueChanged() noexcept { return onValueChanged_; }

  [[nodiscard]] const std::shared_ptr<Text>& CaptionText() const noexcept { return captionText_; }
  void SetCaptionText(std::shared_ptr<Text> caption) { captionText_ = std::move(caption); }
  // The caption shows the chosen option's text (empty without options).
  void RefreshShownValue();

  [[nodiscard]] bool IsExpanded() const noexcept { return expanded_; }
  void Show();
  void Hide();
  // Chooses option index as a tap on it would: sets the value and closes the list. Does
  // nothing unless the control is enabled, active and interactable; throws
  // ArgumentOutOfRangeException("index") for an index outside the options.
  bool ChooseOption(int index);

  void OnPointerClick(const PointerEventData& data) override;
  void OnSubmit(const PointerEventData& data) override;
  void OnCancel(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<Dropdown>(*this); }

 protected:
  void RemapReferences(const ReferenceMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(captionText_, onValueChanged_);
  }

 private:
  void Apply(int value, bool notify);
  [[nodiscard]] bool Usable() const { return Exists() && IsActiveAndEnabled() && IsInteractable(); }

  std::vector<OptionData> options_;
  int value_ = 0;
  bool expanded_ = false;
  std::shared_ptr<Text> captionText_;
  ControlEvent<int> onValueChanged_;
};

}  // namespace Platform
