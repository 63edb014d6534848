// InputField: a control that edits one text: typed characters go through the overridable
// Append one at a time, with a character limit (in UTF-16 units; 0 = no limit), a content type,
// focus and a selection, and the on-screen keyboard on devices that have one.
//
//   auto email = go->AddComponent<InputField>();
//   email->SetContentType(ContentType::EmailAddress);
//   email->SetCharacterLimit(64);
//   Subscription changed = email->ValueChangedEvent().Subscribe([](const std::string& t) { ... });
//   Subscription ended = email->EndEditEvent().Subscribe([](const std::string& t) { ... });
//   email->Select();                  // focus (FocusGainedEvent); opens the keyboard
//   email->TypeText("a@b.org");       // keystrokes, each through Append
//   email->DeactivateInputField();    // ends the edit (EndEditEvent, FocusLostEvent)
//
// ValueChangedEvent is raised on every real change of the text (typing or SetText; never by
// SetTextWithoutNotify). Typing reaches only a focused, interactable, editable field; a
// return in a single-line field (or a multi-line one that submits) ends the edit and raises
// SubmitEvent. Positions of the selection index the stored text in UTF-16 units (string
// positions); in rich-text mode the character positions count the rendered characters only
// (tags left out, an inline picture one character), and each rendered character has its style.
// The events are named ...Event so that derived fields may declare their own handlers
// (OnValueChanged, OnSelect) without hiding them.
//
// Thread rule: main thread only. Ownership: a component; it shares its text and placeholder
// graphics and its keyboard.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/EnumNames.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/OnScreenKeyboard.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Selectable.h"
#include "Platform/Engine/UI/Text.h"

namespace Platform {

enum class ContentType {
  Standard,
  Autocorrected,
  IntegerNumber,
  DecimalNumber,
  Alphanumeric,
  Name,
  EmailAddress,
  Password,
  Pin,
  Custom
};
PLATFORM_ENUM_NAMES(ContentType, Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name,
                    EmailAddress, Password, Pin, Custom)
enum class InputType { Standard, AutoCorrect, Password };
PLATFORM_ENUM_NAMES(InputType, Standard, AutoCorrect, Password)
enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
PLATFORM_ENUM_NAMES(LineType, SingleLine, MultiLineSubmit, MultiLineNewline)

class InputField : public Selectable, public IPointerClickHandler, public ISubmitHandler {
 public:
  InputField() = default;

  [[nodiscard]] const std::string& Text() const noexcept { return text_; }
  // Cut to the character limit; raises ValueChangedEvent when the text changes.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);

  [[nodiscard]] int CharacterLimit() const noexcept { return characterLimit_; }
  // 0 (or less, stored as 0) means no limit. A text longer than a new limit is cut silently.
  void SetCharacterLimit(int limit);
  [[nodiscard]] ContentType GetContentType() const noexcept { return contentType_; }
  // Password sets the input type to Password (any other type to Standard); the number types
  // and Pin make the field single-line.
  void SetContentType(ContentType type);
  [[nodiscard]] InputType GetInputType() const noexcept { return inputType_; }
  void SetInputType(InputType type);
  [[nodiscard]] LineType GetLineType() const noexcept { return lineType_; }
  void SetLineType(LineType type) noexcept { lineType_ = type; }
  [[nodiscard]] bool RichText() const noexcept { return richText_; }
  void SetRichText(bool value);
  [[nodiscard]] bool ReadOnly() const noexcept { return readOnly_; }
  void SetReadOnly(bool value) noexcept { readOnly_ = value; }
  [[nodiscard]] bool OnFocusSelectAll() const noexcept { return onFocusSelectAll_; }
  void SetOnFocusSelectAll(bool value) noexcept { onFocusSelectAll_ = value; }

  // The text graphic that shows the text (masked with '*' for passwords), and the placeholder
  // shown while the text is empty.
  [[nodiscard]] const std::shared_ptr<Platform::Text>& TextComponent() const noexcept { return textComponent_; }
  void SetTextComponent(std::shared_ptr<Platform::Text> text);
  [[nodiscard]] const std::shared_ptr<Graphic>& Placeholder() const noexcept { return placeholder_; }
  void SetPlaceholder(std::shared_ptr<Graphic> placeholder);
  // The rectangle the text and the placeholder are laid out in (a child of the field, often
  // inset): controls added beside the text narrow it, and fitters measure the field by it.
  [[nodiscard]] const std::shared_ptr<RectTransform>& TextViewport() const noexcept { return textViewport_; }
  void SetTextViewport(std::shared_ptr<RectTransform> viewport) { textViewport_ = std::move(viewport); }

  // --- focus and editing ---
  [[nodiscard]] bool IsFocused() const noexcept { return edit_->focused; }
  // Starts editing (as gaining focus does) when the field is enabled, active and interactable.
  void ActivateInputField();
  // Ends the edit: EndEditEvent, then FocusLostEvent; the field is no longer selected.
  void DeactivateInputField();
  // The keyboard opened by the current or last edit (null without keyboard support).
  [[nodiscard]] const std::shared_ptr<OnScreenKeyboard>& Keyboard() const noexcept { return edit_->keyboard; }
  // Keystrokes into the focused field: each code point through Append; '\n' ends a single-line
  // edit with SubmitEvent. Does nothing while the field is not focused.
  void TypeText(std::string_view typed);
  // The return key: ends the edit, then raises SubmitEvent.
  void Submit();

  // --- selection, UTF-16 units of Text() ---
  [[nodiscard]] int SelectionAnchor() const noexcept { return anchor_; }
  [[nodiscard]] int SelectionFocus() const noexcept { return focus_; }
  [[nodiscard]] int CaretPosition() const noexcept { return focus_; }
  // Clamped to the text; raises TextSelectionEvent for a selection, EndTextSelectionEvent for a caret.
  void SetSelection(int anchor, int focus);
  void SetCaretPosition(int position) { SetSelection(position, position); }
  // Clamped to the text, without raising the selection events.
  void SetSelectionWithoutNotify(int anchor, int focus);

  // --- selection in rendered characters (equal to the string positions without rich text) ---
  [[nodiscard]] int CharacterAnchor() const { return StringToCharacterPosition(anchor_); }
  [[nodiscard]] int CharacterFocus() const { return StringToCharacterPosition(focus_); }
  // The rendered characters of Text() with their string positions and styles.
  [[nodiscard]] std::vector<RenderedCharacter> Characters() const;
  // The number of rendered characters that end at or before the string position.
  [[nodiscard]] int StringToCharacterPosition(int stringPosition) const;
  // Where the character at the position begins in the text (the text's end past the last one).
  [[nodiscard]] int CharacterToStringPosition(int characterPosition) const;

  // --- events (text) ---
  [[nodiscard]] ControlEvent<const std::string&>& ValueChangedEvent() noexcept { return valueChanged_; }
  [[nodiscard]] ControlEvent<const std::string&>& EndEditEvent() noexcept { return endEdit_; }
  [[nodiscard]] ControlEvent<const std::string&>& SubmitEvent() noexcept { return submit_; }
  [[nodiscard]] ControlEvent<const std::string&>& FocusGainedEvent() noexcept { return focusGained_; }
  [[nodiscard]] ControlEvent<const std::string&>& FocusLostEvent() noexcept { return focusLost_; }
  // (text, selection start, selection end)
  [[nodiscard]] ControlEvent<const std::string&, int, int>& TextSelectionEvent() noexcept { return textSelection_; }
  [[nodiscard]] ControlEvent<const std::string&, int, int>& EndTextSelectionEvent() noexcept {
    return endTextSelection_;
  }

  void OnPointerClick(const PointerEventData& data) override;
  void OnSubmit(const PointerEventData& data) override;
  void OnSelect(const PointerEventData& data) override;
  void OnDeselect(const PointerEventData& data) override;

  [[nodiscard]] std::shared_ptr<Component> Clone() const override { return CopyOf<InputField>(*this); }

 protected:
  void OnDisable() override;
  void RemapReferences(const ReferenceMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(textComponent_, placeholder_, textViewport_, valueChanged_, endEdit_, submit_, focusGained_, focusLost_, textSelection_,
              endTextSelection_);
  }

  // One typed character: refused by a read-only field, at a positive character limit, or when
  // the content type does not take it; otherwise it replaces the selection at the caret.
  virtual void Append(char32_t c);

 private:
  [[nodiscard]] bool Usable() const { return Exists() && IsActiveAndEnabled() && IsInteractable(); }
  [[nodiscard]] bool Accepts(char32_t c) const;
  [[nodiscard]] std::string Limited(std::string text) const;
  void ChangeText(std::string text, bool notify);
  void ShowText();

  std::string text_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  InputType inputType_ = InputType::Standard;
  LineType lineType_ = LineType::SingleLine;
  bool richText_ = false;
  bool readOnly_ = false;
  bool onFocusSelectAll_ = true;
  int anchor_ = 0;
  int focus_ = 0;
  std::shared_ptr<Platform::Text> textComponent_;
  std::shared_ptr<Graphic> placeholder_;
  std::shared_ptr<RectTransform> textViewport_;
  // The edit in progress: a copy of the field is not focused and has no keyboard of its own.
  struct EditState {
    bool focused = false;
    std::shared_ptr<OnScreenKeyboard> keyboard;
  };
  NotCopied<EditState> edit_;
  ControlEvent<const std::string&> valueChanged_;
  ControlEvent<const std::string&> endEdit_;
  ControlEvent<const std::string&> submit_;
  ControlEvent<const std::string&> focusGained_;
  ControlEvent<const std::string&> focusLost_;
  ControlEvent<const std::string&, int, int> textSelection_;
  ControlEvent<const std::string&, int, int> endTextSelection_;
};

}  // namespace Platform
