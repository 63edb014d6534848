/*
 * Runs a text field from creation to the end of an edit. CreationSequence connects the events,
 * finds or makes the bubble, awaits the field row, sets the limits and then works off the queue
 * that CallAfterAwake fills; StartSequence adds the initial text and the side controls. Changes of
 * text, validity and focus lead to UpdateMessage, which pairs test results with alerts by index,
 * so both lists must grow together. EndEdit cleans the text, raises the events and then locks the
 * field or moves the selection.
 */
#include "Kelvora.App/UI/KVInputField.h"

#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/InputFieldMessageScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Templates.h"
#include "Platform/Engine/UI/EventSystem.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {
namespace {

using Platform::ObjectHandle;

// A text of blanks alone returns early, since substr throws when its start is npos. For "  ab c "
// the first non-blank is at 2 and the last at 5, so 5 - 2 + 1 = 4 characters remain, "ab c".
std::string Trimmed(const std::string& text) {
  constexpr const char* blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Changes ASCII capitals only; other bytes, such as those of multi-byte UTF-8 characters, stay as
// they are.
std::string Lower(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

// Weak, so remembering a keyboard does not keep it alive; EndEdit has to lock it before use.
std::weak_ptr<Platform::OnScreenKeyboard> KVInputField::lastKeyboard_;
bool KVInputField::tabbed_ = false;

const std::regex& KVInputField::EmptyTagRegex() {
  // Built once, on first use. The back reference needs the same letter twice: "<b></b>" matches,
  // "<b></i>" does not.
  static const std::regex regex("<([a-z])></\\1>");
  return regex;
}

// Members left out of this list start from their own initialisers, so a copy has a fresh empty
// queue, no row, no parsed texts and no subscriptions, and goes through its own creation sequence.
KVInputField::KVInputField(const KVInputField& other)
    : AsyncValidatedInputField(other),
      IPermissionedUI(other),
      trim(other.trim),
      addEditButton(other.addEditButton),
      addRichTextControls(other.addRichTextControls),
      editButton(other.editButton),
      message(other.message),
      autoTestFailMessages_(other.autoTestFailMessages_),
      manualTestFailMessages_(other.manualTestFailMessages_),
      onEndEdit_(other.onEndEdit_),
      onEndValidEdit_(other.onEndValidEdit_),
      minCharacters_(other.minCharacters_) {}

void KVInputField::RemapReferences(const Platform::ReferenceMap& map) {
  AsyncValidatedInputField::RemapReferences(map);
  map.Remap(editButton, message, onEndEdit_, onEndValidEdit_);
}

// --- tests and limits ---

// A test added after the field's first validity (a row that arrived after the first frame brings
// its minimum then) is run at once with the others, so an empty field below its minimum does
// not count as valid until its text first changes.
void KVInputField::AddValidityTest(AutoTest test) {
  AsyncValidatedInputField::AddValidityTest(std::move(test));
  // An empty alert holds the place of this test; without it, later alerts would move to the wrong
  // index.
  autoTestFailMessages_.emplace_back();
  if (started_) UpdateAutoValidity();
}

void KVInputField::AddAlertedValidityTest(AutoTest test, std::string alert) {
  // Calls the base class, not the override above, which would add a second, empty alert for the
  // same test.
  AsyncValidatedInputField::AddValidityTest(std::move(test));
  autoTestFailMessages_.push_back(std::move(alert));
  if (started_) UpdateAutoValidity();
}

void KVInputField::AddAlertedValidityTest(AutoTest test, DbKey key) {
  // The text is looked up inside the deferred call because the row is not there earlier. If the
  // row has no text for the key, the alert is empty: the test still counts, but UpdateMessage
  // skips it.
  CallAfterAwake([this, test = std::move(test), key]() mutable {
    AddAlertedValidityTest(std::move(test), GetDbFieldValue(key).value_or(""));
  });
}

void KVInputField::AddAlertedManualValidityTest(TovixTools::Widgets::AsyncValidityTest test, DbKey key) {
  // Test and alert are added in one deferred call, which keeps the manual alerts in the order of
  // their tests.
  CallAfterAwake([this, test = std::move(test), key]() mutable {
    AddManualValidityTest(std::move(test));
    manualTestFailMessages_.push_back(GetDbFieldValue(key).value_or(""));
  });
}

void KVInputField::AddAlertedManualValidityTest(std::function<bool(const std::string&)> test, DbKey key) {
  CallAfterAwake([this, test = std::move(test), key]() mutable {
    AddManualValidityTest(std::move(test));
    manualTestFailMessages_.push_back(GetDbFieldValue(key).value_or(""));
  });
}

void KVInputField::SetMinCharacters(int minCharacters) {
  CallAfterAwake([this, minCharacters] {
    minCharacters_ = minCharacters;
    auto test = [minCharacters](const std::string& text) {
      // The clamp comes before the cast: a minimum of -1 becomes 0 and passes every text, whereas
      // -1 cast directly would be the largest size_t. The length counts UTF-16 units, so a
      // character outside the basic plane counts as two.
      return Platform::Utf16Length(text) >= static_cast<std::size_t>(std::max(0, minCharacters));
    };
    if (const auto alert = GetDbFieldValue(DbKey::MinAlert))
      AddAlertedValidityTest(std::move(test), Client::Tables::CatalogueFormat(*alert, minCharacters));
    else
      AddValidityTest(std::move(test));
  });
}

void KVInputField::SetMaxCharacters(int maxCharacters) {
  CallAfterAwake([this, maxCharacters] { SetCharacterLimit(std::max(0, maxCharacters)); });
}

void KVInputField::CallWhenLimitsSet(std::function<void()> action) {
  // The row's own minimum is queued when the row arrives, behind the calls made before; queued
  // once more from its place, the action runs after it.
  CallAfterAwake([this, action = std::move(action)]() mutable { CallAfterAwake(std::move(action)); });
}

void KVInputField::SetReadOnly(bool value) {
  CallAfterAwake([this, value] { ApplyReadOnly(value); });
}

void KVInputField::ApplyReadOnly(bool value) {
  // Stands before the early return, so an editable field with an edit button is locked again even
  // when the read-only state does not change. Without an edit button the field stays interactable
  // in both states.
  SetInteractable(!addEditButton || value);
  if (ReadOnly() == value) return;
  InputField::SetReadOnly(value);
  if (editButton && editButton->Owner()) editButton->Owner()->SetActive(!value);
  if (const auto owner = Owner()) EnableImages(*owner, !value);
}

void KVInputField::SetPermissions(Client::PermissionsFlags permissions) {
  // Visibility changes at once, while the read-only state goes through the queue; without View it
  // is left untouched.
  if (!ShowForView(Owner(), permissions)) return;
  SetReadOnly(!Client::HasFlag(permissions, Client::PermissionsFlags::Edit));
}

std::optional<std::string> KVInputField::GetDbFieldValue(DbKey key) {
  if (!dbField_ || !dbField_->JsonValue() || dbField_->JsonValue()->empty()) return std::nullopt;
  // Parsed on the first lookup that finds a JSON value, then kept for later keys.
  if (!dbFieldValues_) dbFieldValues_ = dbField_->GetJsonValue<std::map<DbKey, std::string>>();
  const auto found = dbFieldValues_->find(key);
  if (found == dbFieldValues_->end()) return std::nullopt;
  return found->second;
}

void KVInputField::CallAfterAwake(std::function<void()> action) {
  if (displayOnly_) return;  // a display field never runs its deferred calls
  // The queue also exists while it is being worked off, so a deferred call made from a queued
  // action goes to its end instead of running in the middle.
  if (afterAwakeActions_)
    afterAwakeActions_->push_back(std::move(action));
  else
    action();
}

// --- creation and start ---

void KVInputField::InGameAwake() {
  AsyncValidatedInputField::InGameAwake();
  Platform::Forget(CreationSequence());
}

Platform::Task<> KVInputField::CreationSequence() {
  const ObjectHandle<KVInputField> self(std::static_pointer_cast<KVInputField>(shared_from_this()));
  tokens_->push_back(EndEditEvent().Subscribe([self](const std::string& text) {
    if (const auto field = self.Get()) field->EndEdit(text);
  }));
  const auto fieldScript = GetComponent<FieldScript>();

  // Decided once, at creation. The subscription above stays, but EndEdit returns at once while the
  // field is read-only.
  if (ReadOnly()) {
    displayOnly_ = true;
    if (const auto shown = TextComponent()) shown->SetOverflow(Platform::TextOverflow::Truncate);
    if (fieldScript) Platform::Destroy(fieldScript);
    co_return;
  }

  const auto owner = Owner();
  std::shared_ptr<InputFieldMessageScript> found;
  // A bubble already present below a child is reused, so only a field without one gets a new
  // instance.
  for (const auto& child : owner->Children())
    if ((found = child->GetComponentInChildren<InputFieldMessageScript>(true))) break;
  if (found) {
    message = found;
    message->Hide();
  } else {
    message = Platform::Templates::Instantiate(Settings::InputFieldMessageTemplate, owner)
                  ->GetComponent<InputFieldMessageScript>();
    if (addRichTextControls && !AppManager::Members()->AdminMode()) SetRichText(false);
  }

  tokens_->push_back(OnValidityChanged().Subscribe([self](bool) {
    if (const auto field = self.Get()) field->UpdateMessage(false);
  }));
  tokens_->push_back(OnValid().Subscribe([self] {
    if (const auto field = self.Get(); field && field->TargetGraphic()) field->TargetGraphic()->SetColor(Settings::DefaultColor);
  }));
  tokens_->push_back(OnInvalid().Subscribe([self] {
    if (const auto field = self.Get(); field && field->TargetGraphic()) field->TargetGraphic()->SetColor(Settings::InvalidColor);
  }));
  tokens_->push_back(FocusGainedEvent().Subscribe([self](const std::string&) {
    if (const auto field = self.Get(); field && !field->ReadOnly()) field->UpdateMessage(true);
  }));

  if (!fieldScript)
    throw Platform::InvalidOperationException(
        Platform::Format("The field {0} has no FieldScript on its object.", owner->Path()));
  // The field may be destroyed during this wait, so it is looked up again through the handle, and
  // the code below uses that result instead of this.
  const auto row = co_await fieldScript->GetField();
  const auto field = self.Get();
  if (!field || !row) co_return;

  field->dbField_ = row;
  // Set directly, before the queue runs, so that a queued SetMaxCharacters replaces it.
  if (row->MaxCharacters()) {
    field->SetCharacterLimit(row->GetMaxCharacters());
  } else {
    // A row without a maximum leaves the field unlimited rather than without its tests.
    Platform::Log::Warning(Platform::Format("The field row {0} ({1}) has no maximum length; the field {2} is not limited.",
                                            row->Name().value_or(""), row->ID(), owner->Path()));
    field->SetCharacterLimit(0);
  }
  field->tokens_->push_back(field->OnHitCharacterLimit().Subscribe([self] {
    if (const auto hit = self.Get(); hit && hit->message)
      hit->message->Show(Client::Tables::CatalogueFormat("Character limit reached ({0})", hit->CharacterLimit()));
  }));
  // The queue still exists here, so this call lands behind those already waiting.
  if (const auto minimum = row->MinCharacters()) field->SetMinCharacters(*minimum);
  if (const auto placeholder = std::dynamic_pointer_cast<KVText>(field->Placeholder()))
    placeholder->SetText(row->Value1().value_or(""));

  // A failing action stops the run here and leaves the queue as it is.
  for (std::size_t i = 0; i < field->afterAwakeActions_->size(); ++i) {
    // Copied out first: the action may append to the queue, which can move its elements. The loop
    // reads the size anew on each pass, so appended actions run too.
    auto action = (*field->afterAwakeActions_)[i];
    action();
  }
  // From here on CallAfterAwake runs its actions at once.
  field->afterAwakeActions_.reset();
}

void KVInputField::InGameStart() {
  AsyncValidatedInputField::InGameStart();
  // Set after the base start; from now on a newly added test triggers UpdateAutoValidity itself.
  started_ = true;
  StartRoutine(StartSequence());
}

Platform::Routine KVInputField::StartSequence() {
  co_await Platform::WaitUntil([] { return !AppManager::HasPopups() || !AppManager::Popups()->IsLoading(); });
  const auto owner = Owner();
  // Text set earlier wins over the row's initial text.
  if (!ReadOnly() && Text().empty())
    if (const auto initial = GetDbFieldValue(DbKey::Template)) SetText(*initial);
  const auto self = std::static_pointer_cast<KVInputField>(shared_from_this());
  if (addEditButton) {
    const auto copy = Platform::Templates::Instantiate(Settings::FieldEditButtonTemplate, owner);
    editButton = copy->GetComponent<Platform::Button>();
    if (const auto rect = copy->GetComponent<Platform::RectTransform>()) AdjustText(*rect);
    copy->SetActive(!ReadOnly());
    if (editButton) editButton->OnClick().AddListener(self, &KVInputField::ToggleEditing);
  }
  if (GetInputType() == Platform::InputType::Password) {
    const auto copy = Platform::Templates::Instantiate(Settings::VisibilityToggleTemplate, owner);
    const auto rect = copy->GetComponent<Platform::RectTransform>();
    const auto fieldRect = GetComponent<Platform::RectTransform>();
    if (rect && fieldRect) {
      // The width is set before AdjustText, which reads it to narrow the viewport.
      rect->SetSizeDelta({fieldRect->Height(), rect->Height()});
      AdjustText(*rect);
    }
    if (const auto toggle = copy->GetComponent<Platform::Toggle>())
      toggle->OnValueChanged().AddListener(self, &KVInputField::ShowPassword);
  }
}

// Narrows by the full width and shifts left by half of it, so with a centred pivot the left edge
// stays put. For a width of 40, the size shrinks by 40 and the position moves by -20, taking the
// right edge 40 to the left. Calls add up when a field gets both controls.
void KVInputField::AdjustText(const Platform::RectTransform& added) {
  const auto viewport = TextViewport();
  if (!viewport) return;
  const float width = added.Width();
  viewport->SetSizeDelta({viewport->SizeDelta().X - width, viewport->SizeDelta().Y});
  viewport->SetAnchoredPosition({viewport->AnchoredPosition().X - width / 2, viewport->AnchoredPosition().Y});
}

// A click on a locked field unlocks and activates it; a click on an unlocked one only locks it.
void KVInputField::ToggleEditing() {
  SetInteractable(!IsInteractable());
  if (IsInteractable()) ActivateInputField();
}

void KVInputField::ShowPassword(bool shown) {
  SetContentType(shown ? Platform::ContentType::Standard : Platform::ContentType::Password);
}

// --- the bubble ---

void KVInputField::UpdateMessage(bool fromOnSelect) {
  if (!message || !message->Exists()) return;
  const auto& text = Text();
  if (!text.empty()) {
    // Manual results belong to the text they were computed for, so they count only while that text
    // is unchanged. They come before the auto alerts.
    if (LastManualValue() && text == *LastManualValue()) {
      for (std::size_t i = 0; i < manualTestResults_.size() && i < manualTestFailMessages_.size(); ++i)
        if (!manualTestResults_[i] && !manualTestFailMessages_[i].empty()) {
          message->Show(manualTestFailMessages_[i]);
          return;
        }
    }
    // The first failing test with an alert wins: results {false, false} with alerts {"", "Too
    // short"} show "Too short". An empty text skips all alerts and gets the info or nothing.
    for (std::size_t i = 0; i < autoTestResults_.size() && i < autoTestFailMessages_.size(); ++i)
      if (!autoTestResults_[i] && !autoTestFailMessages_[i].empty()) {
        message->Show(autoTestFailMessages_[i]);
        return;
      }
  }
  if (fromOnSelect || IsFocused())
    message->ShowInfo();
  else
    message->Hide();
}

// --- text, focus and keys ---

void KVInputField::OnValueChanged(const std::string& text) {
  AsyncValidatedInputField::OnValueChanged(text);
  if (GetContentType() == Platform::ContentType::EmailAddress) {
    // Typing "A@b" sets "a@b"; the nested change finds nothing left to lower and updates the
    // bubble, so this outer call returns.
    if (auto lower = Lower(Text()); lower != Text()) {
      SetText(std::move(lower));  // a new change, handled again
      return;
    }
  }
  if (!ReadOnly()) UpdateMessage(false);
}

void KVInputField::OnDeselect(const Platform::PointerEventData& data) {
  const auto target = data.CurrentTarget.lock();
  if (target && target->Tag() == Settings::KeepInputAliveTag && IsFocused()) {
    // The event system has already moved the selection: put it back, the edit goes on.
    Platform::EventSystem::SetSelectedGameObject(Owner());
    return;
  }
  AsyncValidatedInputField::OnDeselect(data);
}

void KVInputField::LateUpdate() {
  AsyncValidatedInputField::LateUpdate();
  if (const auto& keyboard = Keyboard(); keyboard && keyboard->Active()) lastKeyboard_ = keyboard;
  if (IsFocused() && !tabbed_ && Platform::Input::GetKeyDown(Platform::KeyCode::Tab)) {
    // Set before the deactivation, so that the end of edit it brings about finds the flag. Being
    // shared, the flag also keeps a newly focused field from taking the same key press as its own.
    tabbed_ = true;
    StartRoutine(ClearTabbed());
    DeactivateInputField();
  }
}

Platform::Routine KVInputField::ClearTabbed() {
  co_await Platform::NextFrame{};
  tabbed_ = false;
}

void KVInputField::EndEdit(const std::string& ended) {
  if (ReadOnly()) return;
  std::string text = ended;
  if (trim) {
    text = Trimmed(text);
    if (RichText()) {
      // Repeats until a pass changes nothing, because removing an inner pair can create an outer
      // one: "<b><i></i></b>" becomes "<b></b>", then empty. Starting from npos guarantees a first
      // pass.
      for (std::size_t length = std::string::npos; length != text.size();) {
        length = text.size();
        text = std::regex_replace(text, EmptyTagRegex(), "");
      }
      text = Trimmed(text);  // blanks the removed pairs left at an end
    }
    SetText(text);
    // Read back, so the events carry the text the field holds after SetText.
    text = Text();
  }
  if (message) message->Hide();
  onEndEdit_.Raise(text);
  // Validity is read after the OnEndEdit handlers have run, so a change they make to it counts.
  if (IsValid()) onEndValidEdit_.Raise(text);
  // Checked after the events, whose handlers may have hidden or removed the object; the steps
  // below need it active.
  const auto owner = Owner();
  if (!owner || !owner->ActiveInHierarchy()) return;
  if (addEditButton) {
    StartRoutine(LockNextFrame());
    return;
  }
  if (tabbed_) {
    SelectBelow();
  } else if (const auto keyboard = lastKeyboard_.lock();
             keyboard && keyboard->Status() == Platform::KeyboardStatus::Done) {
    StartRoutine(SelectBelowAfterKeyboard(keyboard));
  }
}

void KVInputField::SelectBelow() {
  if (const auto below = FindSelectableOnDown()) below->Select();
}

Platform::Routine KVInputField::LockNextFrame() {
  // Waits a frame, so the field is still interactable while the current end of edit is being
  // handled.
  co_await Platform::NextFrame{};
  SetInteractable(false);
}

// Taken by value: the coroutine's own reference keeps the keyboard alive during the wait, as the
// shared one is weak.
Platform::Routine KVInputField::SelectBelowAfterKeyboard(std::shared_ptr<Platform::OnScreenKeyboard> keyboard) {
  // The condition is named before the await: this compiler releases the copy of a coroutine
  // parameter captured by a lambda written inside a co_await expression once too often.
  const auto closed = [keyboard] { return !keyboard->Active(); };
  co_await Platform::WaitUntil(closed);
  co_await Platform::NextFrame{};
  SelectBelow();
}

}  // namespace Kelvora::App::UI
