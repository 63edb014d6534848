// RichTextControlsScript: the tool strip of a rich-text KVInputField: bold, italic and
// plain-text toggles and an add-image button. It keeps the field's tags sound while the user
// edits: the toggles show the style at the caret (or the selection's start), turning one
// rewrites the tags around the recorded selection, and the caret and the selection's ends are
// never left inside a run of tags or inside an image tag. The tag algebra is RichTextTags.
//
//   auto strip = Platform::Templates::Instantiate(Settings::RichTextControlsTemplate, fieldObject);
//   // the strip finds the field at or above it when it starts and loads the text's images
//   co_await strip->GetComponent<RichTextControlsScript>()->Started();
//
// The selection is recorded (selectionStringAnchor/Focus, string positions) on the field's
// selection events and after a key or touch that moved it, since the field loses its selection
// when a control is pressed. The controls act only in rich-text mode. Adding an image writes a
// photo row of the system-images member, so the button is shown and acts only in
// administrator mode. Image tags whose path is not a safe relative storage key are left in the
// text unloaded, with a warning. An edit that would take the text past the field's character
// limit is not made (the field would cut the text's end); the field shows its limit alert.
//
// Thread rule: main thread only; the start-up and add-image sequences resume there.
// Ownership: a component of the strip inside the field's object; the controls are references
// into the strip (set by the template).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/RichTextTags.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {

class RichTextControlsScript final : public Platform::Component {
 public:
  RichTextControlsScript() = default;
  RichTextControlsScript(const RichTextControlsScript& other)
      : Platform::Component(other),
        boldToggle(other.boldToggle),
        italicsToggle(other.italicsToggle),
        rtfToggle(other.rtfToggle),
        addImageButton(other.addImageButton) {}

  // Template references.
  std::shared_ptr<Platform::Toggle> boldToggle;
  std::shared_ptr<Platform::Toggle> italicsToggle;
  // On: rich text off, the tags shown as text.
  std::shared_ptr<Platform::Toggle> rtfToggle;
  std::shared_ptr<Platform::Button> addImageButton;

  // The field worked on: the nearest KVInputField at or above the strip (set at start).
  std::shared_ptr<KVInputField> field;
  // Whether any key, button or touch was held in the previous frame.
  bool previousAnyKey = false;
  // False while the strip sets the toggles itself.
  bool fireEvents = true;
  // The last recorded selection, string positions of the field's text.
  int selectionStringAnchor = 0;
  int selectionStringFocus = 0;

  // Records and corrects the field's selection and shows its style on the toggles.
  void UpdateSelection();
  // Rewrites the tags of the field's text for a toggle of the style (startTag, endTag).
  void OnToggleChanged(bool isOn, std::u16string_view startTag, std::u16string_view endTag);
  // RichTextTags::AdjustTags on the recorded selection, which it shifts.
  void AdjustTags(std::u16string& str, std::u16string_view firstTag, std::u16string_view secondTag);
  // Picks a picture, stores it as a system image and puts its tag at the recorded selection.
  Platform::Task<> OnAddImageClicked();

  // Completes when the start-up (wiring and loading the text's images) is over.
  [[nodiscard]] Platform::Task<> Started() const { return started_.GetTask(); }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<RichTextControlsScript>(*this);
  }

 protected:
  void Start() override;
  void Update() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    map.Remap(boldToggle, italicsToggle, rtfToggle, addImageButton);
  }

 private:
  Platform::Task<> StartSequence();
  Platform::Task<> LoadImages();
  void OnPlainTextChanged(bool isOn);
  void ShowStyleToggles();
  void SelectField();
  // Whether the field's limit would cut the text (then the field says its limit was reached).
  [[nodiscard]] bool TooLong(std::u16string_view text) const;
  Platform::Routine RestoreSelectAll();

  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
  // Not copied: a copy starts on its own.
  Platform::TaskCompletionSource<> started_;
};

}  // namespace Kelvora::App::UI
