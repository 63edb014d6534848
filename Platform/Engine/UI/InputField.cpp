/*
 * Keeps an edited UTF-8 string, its selection and the graphics showing it in step. Programmatic
 * changes pass through ChangeText, keystrokes through TypeText and Append; both store the text and
 * selection first, then refresh the graphics, then raise the event, so listeners see finished
 * state. Focus and event-system selection drive each other: selecting starts an edit and
 * deselecting ends it, with the focused flag stopping the mutual calls from repeating.
 */
#include "Platform/Engine/UI/InputField.h"

#include <algorithm>
#include <atomic>

#include "Platform/Core/Utf16.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/EventSystem.h"

namespace Platform {

namespace {
// One flag for all fields, read when an edit starts, so a change affects only later edits.
std::atomic<bool> keyboardSupported{false};

// Limits and selection positions use this count, not bytes: "é" is two bytes but one unit, an
// emoji outside the basic plane four bytes and two units.
int Units(std::string_view text) { return static_cast<int>(Utf16Length(text)); }
}  // namespace

bool OnScreenKeyboard::IsSupported() noexcept { return keyboardSupported.load(); }
void OnScreenKeyboard::SetSupported(bool supported) noexcept { keyboardSupported.store(supported); }

std::string InputField::Limited(std::string text) const {
  if (characterLimit_ > 0 && Units(text) > characterLimit_)
    return Utf16Substring(text, 0, static_cast<std::size_t>(characterLimit_));
  return text;
}

// The comparison follows the cut, so with limit 3 setting "abcd" over "abc" changes nothing and
// raises nothing. A shorter text pulls the selection in without selection events: caret 5 in
// "hello" becomes 2 in "hi".
void InputField::ChangeText(std::string text, bool notify) {
  text = Limited(std::move(text));
  if (text == text_) return;
  text_ = std::move(text);
  int length = Units(text_);
  anchor_ = std::min(anchor_, length);
  focus_ = std::min(focus_, length);
  ShowText();
  if (notify) valueChanged_.Raise(text_);
}

void InputField::SetText(std::string text) { ChangeText(std::move(text), true); }
void InputField::SetTextWithoutNotify(std::string text) { ChangeText(std::move(text), false); }

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = std::max(0, limit);
  ChangeText(text_, false);
}

// Text already held is not checked against the new type; Accepts is consulted only when a
// character is typed.
void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  SetInputType(type == ContentType::Password ? InputType::Password : InputType::Standard);
  if (type == ContentType::IntegerNumber || type == ContentType::DecimalNumber || type == ContentType::Pin)
    lineType_ = LineType::SingleLine;
}

void InputField::SetInputType(InputType type) {
  inputType_ = type;
  ShowText();
}

void InputField::SetRichText(bool value) {
  richText_ = value;
  if (textComponent_) textComponent_->SetRichText(value);
}

void InputField::SetTextComponent(std::shared_ptr<Platform::Text> text) {
  textComponent_ = std::move(text);
  if (textComponent_) textComponent_->SetRichText(richText_);
  ShowText();
}

void InputField::SetPlaceholder(std::shared_ptr<Graphic> placeholder) {
  placeholder_ = std::move(placeholder);
  ShowText();
}

// A password shows one '*' per UTF-16 unit, so a character of two units shows two.
void InputField::ShowText() {
  if (textComponent_ && textComponent_->Exists()) {
    if (inputType_ == InputType::Password)
      textComponent_->SetText(std::string(static_cast<std::size_t>(Units(text_)), '*'));
    else
      textComponent_->SetText(text_);
  }
  if (placeholder_ && placeholder_->Exists()) placeholder_->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (edit_->focused || !Usable()) return;
  // Set before Select, because OnSelect calls this method again and must return at the guard
  // above.
  edit_->focused = true;
  if (!IsSelected()) Select();
  if (OnScreenKeyboard::IsSupported()) {
    edit_->keyboard = std::make_shared<OnScreenKeyboard>();
    edit_->keyboard->SetText(text_);
  }
  int length = Units(text_);
  // With an empty text both branches give a caret at 0, so the caret event is raised even when
  // selecting all.
  if (onFocusSelectAll_)
    SetSelection(0, length);
  else
    SetSelection(length, length);
  focusGained_.Raise(text_);
}

void InputField::DeactivateInputField() {
  if (!edit_->focused) return;
  // Cleared before deselecting: OnDeselect leads back here, and the guard keeps the end events
  // from being raised twice.
  edit_->focused = false;
  if (edit_->keyboard) {
    // Only a visible keyboard is marked as having lost focus; any other status is not overwritten
    // here.
    if (edit_->keyboard->Status() == KeyboardStatus::Visible) edit_->keyboard->SetStatus(KeyboardStatus::LostFocus);
    edit_->keyboard->SetActive(false);
  }
  if (IsSelected()) EventSystem::SetSelectedGameObject(nullptr);
  endEdit_.Raise(text_);
  focusLost_.Raise(text_);
}

void InputField::TypeText(std::string_view typed) {
  std::size_t pos = 0;
  // Focus is checked for each character because a listener or an overridden Append may end the
  // edit; the rest of the input is then dropped.
  while (pos < typed.size() && edit_->focused) {
    char32_t c = DecodeUtf8(typed, pos);
    if (c == U'\n' && lineType_ != LineType::MultiLineNewline) {
      Submit();
      return;
    }
    Append(c);
  }
}

void InputField::Submit() {
  if (!edit_->focused) return;
  // The order is end of edit, focus lost, then submit, so submit listeners find the field already
  // unfocused unless an earlier listener reactivated it.
  DeactivateInputField();
  submit_.Raise(text_);
}

bool InputField::Accepts(char32_t c) const {
  auto digit = c >= U'0' && c <= U'9';
  // The start of the selection, where the character would land: '-' is taken at 0 in "12" but
  // refused at 2.
  int caret = std::min(anchor_, focus_);
  switch (contentType_) {
    case ContentType::IntegerNumber:
      return digit || (c == U'-' && caret == 0);
    case ContentType::DecimalNumber:
      return digit || (c == U'-' && caret == 0) || (c == U'.' && text_.find('.') == std::string::npos);
    case ContentType::Pin:
      return digit;
    case ContentType::Alphanumeric:
      return digit || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
    default:
      return true;
  }
}

// With limit 5 and "ell" selected in "hello", typing 'a' counts 5 - 3 + 1 = 3 and gives "hao" with
// the caret at 2. ChangeText is not used, as it would only clamp the caret, not move it past the
// new character.
void InputField::Append(char32_t c) {
  if (readOnly_ || !Accepts(c)) return;
  int start = std::min(anchor_, focus_);
  int end = std::max(anchor_, focus_);
  std::string piece;
  AppendUtf8(piece, c);
  // The selection is replaced, so only what remains counts against the limit.
  if (characterLimit_ > 0 && Units(text_) - (end - start) + Units(piece) > characterLimit_) return;
  // The selection is in UTF-16 units while substr takes bytes, so both ends are converted first.
  std::size_t from = Utf16IndexToByte(text_, static_cast<std::size_t>(start));
  std::size_t to = Utf16IndexToByte(text_, static_cast<std::size_t>(end));
  std::string next = text_.substr(0, from) + piece + text_.substr(to);
  int caret = start + Units(piece);
  text_ = std::move(next);
  anchor_ = focus_ = caret;
  if (edit_->keyboard) edit_->keyboard->SetText(text_);
  ShowText();
  valueChanged_.Raise(text_);
}

// The anchor may lie after the focus and is stored so, but the event gets ordered bounds: (4, 1)
// raises 1, 4.
void InputField::SetSelection(int anchor, int focus) {
  int length = Units(text_);
  anchor_ = std::clamp(anchor, 0, length);
  focus_ = std::clamp(focus, 0, length);
  if (anchor_ != focus_)
    textSelection_.Raise(text_, std::min(anchor_, focus_), std::max(anchor_, focus_));
  else
    endTextSelection_.Raise(text_, focus_, focus_);
}

void InputField::SetSelectionWithoutNotify(int anchor, int focus) {
  int length = Units(text_);
  anchor_ = std::clamp(anchor, 0, length);
  focus_ = std::clamp(focus, 0, length);
}

std::vector<RenderedCharacter> InputField::Characters() const { return Platform::Text::RenderedCharacters(text_, richText_); }

int InputField::StringToCharacterPosition(int stringPosition) const {
  int count = 0;
  for (const auto& c : Characters()) {
    // A position inside a character of several units does not count that character. If a tag puts
    // 'a' at 3 and 'b' at 4, position 3 gives 0 and position 4 gives 1.
    if (c.StringIndex + c.StringLength > stringPosition) break;
    ++count;
  }
  return count;
}

int InputField::CharacterToStringPosition(int characterPosition) const {
  const auto characters = Characters();
  if (characterPosition < 0) return 0;
  if (characterPosition >= static_cast<int>(characters.size())) return Units(text_);
  return characters[static_cast<std::size_t>(characterPosition)].StringIndex;
}

void InputField::OnPointerClick(const PointerEventData& data) {
  if (data.Button == 0) ActivateInputField();
}

void InputField::OnSubmit(const PointerEventData&) {
  if (edit_->focused)
    Submit();
  else
    ActivateInputField();
}

void InputField::OnSelect(const PointerEventData& data) {
  Selectable::OnSelect(data);
  ActivateInputField();
}

void InputField::OnDeselect(const PointerEventData& data) {
  Selectable::OnDeselect(data);
  DeactivateInputField();
}

// Ends a running edit before the base class handles the disabling, so the end and focus-lost
// events are still raised.
void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

}  // namespace Platform
