// MultiSelectDropdown: a drop-down in which any number of options can be ticked. The caption
// shows the ticked options' texts (or the default caption); a click opens or closes the list;
// a press anywhere else closes it. Each option row is a copy of a template row (a toggle and a
// text) driven by MsdOption.
//
//   MultiSelectDropdown::Fields fields;
//   fields.captionText = caption;  fields.optionTemplate = templateRow;
//   fields.dropdown = listPanel;   fields.dropdownContent = listContent;
//   auto spheres = go->AddComponent<MultiSelectDropdown>(fields);
//   spheres->SetOptions({"Arts", "Business", "Science"});      // rows "Item 0 (Arts)", ...
//   Subscription s = spheres->OnValueChanged().Subscribe([](int index) { ... });
//   spheres->Options()[2]->SetSelected(true);                  // caption "Science"; raises 2
//
// The scene fields are given at construction (before InGameAwake reads them). The index
// raised is that of the option whose state changed, also when options share a text. Without a
// caption control the dropdown works and shows no caption. A copy of the dropdown's tree (see
// GameObject::Instantiate) works on its own: its fields and options refer to the copied
// objects, and its Awake watches the copied options.
// Thread rule: main thread only. Ownership: a component; the option rows are objects under
// dropdownContent, destroyed with ClearOptions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"
#include "Platform/Engine/UI/Toggle.h"

namespace TovixTools::Widgets {

class MultiSelectDropdown : public Platform::Selectable,
                            public Platform::IPointerClickHandler,
                            public Platform::ISubmitHandler,
                            public Platform::ICancelHandler {
 public:
  // A plain snapshot of one option.
  struct MsdOptionData {
    MsdOptionData(bool selected, std::string text) : Selected(selected), Text(std::move(text)) {}
    bool Selected;
    std::string Text;
  };

  // The component of one option row.
  class MsdOption final : public Platform::Component {
   public:
    MsdOption() = default;

    // Shows the row, takes its first toggle and text (in the row or below), sets the text and
    // passes the toggle's changes on as ChangedEvent(text).
    void Initialize(const std::string& text);

    [[nodiscard]] bool Selected() const { return toggle_ && toggle_->IsOn(); }
    void SetSelected(bool selected);
    [[nodiscard]] std::string Text() const { return nameText_ ? nameText_->GetText() : std::string(); }
    void SetText(std::string text);
    [[nodiscard]] MsdOptionData Data() const { return {Selected(), Text()}; }
    [[nodiscard]] const std::shared_ptr<Platform::Toggle>& GetToggle() const noexcept { return toggle_; }

    // (the row's text) whenever the toggle's state changes.
    [[nodiscard]] Platform::ControlEvent<const std::string&>& ChangedEvent() noexcept { return changedEvent_; }

    [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
      return std::make_shared<MsdOption>(*this);
    }

   protected:
    void RemapReferences(const Platform::ReferenceMap& map) override {
      Component::RemapReferences(map);
      map.Remap(nameText_, toggle_, changedEvent_);
    }

   private:
    std::shared_ptr<Platform::Text> nameText_;
    std::shared_ptr<Platform::Toggle> toggle_;
    Platform::ControlEvent<const std::string&> changedEvent_;
  };

  // What the scene sets.
  struct Fields {
    std::shared_ptr<Platform::Text> captionText;
    std::shared_ptr<Platform::Text> optionText;
    std::shared_ptr<Platform::RectTransform> optionTemplate;
    std::shared_ptr<Platform::RectTransform> dropdown;
    std::shared_ptr<Platform::RectTransform> dropdownContent;
    std::vector<std::string> startingOptions;

    void Remap(const Platform::ReferenceMap& map) {
      map.Remap(captionText, optionText, optionTemplate, dropdown, dropdownContent);
    }
  };

  MultiSelectDropdown() = default;
  explicit MultiSelectDropdown(Fields fields) : fields_(std::move(fields)) {}

  [[nodiscard]] const std::shared_ptr<Platform::Text>& CaptionText() const noexcept { return fields_.captionText; }
  [[nodiscard]] const std::shared_ptr<Platform::Text>& OptionText() const noexcept { return fields_.optionText; }
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& OptionTemplate() const noexcept {
    return fields_.optionTemplate;
  }
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& Dropdown() const noexcept { return fields_.dropdown; }
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& DropdownContent() const noexcept {
    return fields_.dropdownContent;
  }
  // (index of the option whose state changed)
  [[nodiscard]] Platform::ControlEvent<int>& OnValueChanged() noexcept { return onValueChanged_; }
  [[nodiscard]] const std::vector<std::shared_ptr<MsdOption>>& Options() const noexcept { return options_; }
  [[nodiscard]] std::vector<std::shared_ptr<MsdOption>> GetOptions() const { return options_; }

  void SetShown(bool show);
  [[nodiscard]] bool IsShown() const;
  // Adds one row copied from the option template under dropdownContent. Throws
  // InvalidOperationException when either is missing.
  void AddOption(const std::string& value);
  void SetOptions(const std::vector<std::string>& values);
  virtual void ClearOptions();
  void RefreshDisplay();

  void OnPointerClick(const Platform::PointerEventData& data) override;
  void OnSubmit(const Platform::PointerEventData& data) override;
  void OnCancel(const Platform::PointerEventData& data) override;
  void OnPointerDown(const Platform::PointerEventData& data) override;
  void OnPointerEnter(const Platform::PointerEventData& data) override;
  void OnPointerExit(const Platform::PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MultiSelectDropdown>(*this);
  }

 protected:
  void Awake() override;
  void Update() override;
  void RemapReferences(const Platform::ReferenceMap& map) override;

  virtual void InGameAwake();
  // The caption for at least one ticked option: their texts joined by single spaces.
  virtual void RefreshDisplay(const std::vector<std::shared_ptr<MsdOption>>& selected);
  virtual void OnOptionChanged(int index);

  std::string defaultCaptionText_;

 private:
  // Hover and scroll forwarding: pointer enter and exit set and clear pointerOver, a scroll
  // goes to the list's scroll view.
  void AttachForwarding(Platform::GameObject& object);
  void OptionChanged(const MsdOption& option);
  // Passes the option's changes on to OptionChanged.
  void Watch(const std::shared_ptr<MsdOption>& option);

  Fields fields_;
  std::shared_ptr<Platform::ScrollRect> dropdownScrollRect_;
  bool pointerOver_ = false;
  std::vector<std::shared_ptr<MsdOption>> options_;
  Platform::NotCopied<std::vector<Platform::Subscription>> optionTokens_;
  Platform::ControlEvent<int> onValueChanged_;
};

}  // namespace TovixTools::Widgets
