/*
 * Keeps the style toggles in step with the text at the caret and turns the user's toggle changes
 * into tag edits in the KVInputField at or above this object. UpdateSelection records the field's
 * selection in selectionStringAnchor and selectionStringFocus; tag edits and image insertion work
 * at these recorded offsets, not at the field's current ones. The offsets are applied to the
 * UTF-16 form of the text, so it is converted before an edit and back after it. fireEvents is
 * false while the code itself moves a style toggle, which keeps that change from being taken for
 * the user's.
 */
#include "Kelvora.App/UI/RichTextControlsScript.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPhotoManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbMemberPhotos.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Input.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/UI/Text.h"

namespace Kelvora::App::UI {

using Platform::ObjectHandle;
using Selection = RichTextTags::Selection;

void RichTextControlsScript::Start() {
  Platform::Forget(StartSequence());
}

// Finds the field, subscribes the handlers and loads the images already named in the text. The
// outcome goes to started_; a failure is also thrown on, so that it leaves through the forgotten
// task as well.
Platform::Task<> RichTextControlsScript::StartSequence() {
  const ObjectHandle<RichTextControlsScript> handle(std::static_pointer_cast<RichTextControlsScript>(shared_from_this()));
  // A local copy, because it is used after self has gone out of scope, when the component may no
  // longer exist.
  const auto started = started_;
  try {
    const auto self = handle.Get();
    self->field = self->GetComponentInParent<KVInputField>();
    if (!self->field)
      throw Platform::InvalidOperationException(
          Platform::Format("The rich-text controls {0} have no KVInputField at or above them.", self->Owner()->Path()));
    // Serves both selection events. The arguments are ignored, since UpdateSelection reads the
    // field itself.
    auto update = [handle](const std::string&, int, int) {
      if (const auto strip = handle.Get()) strip->UpdateSelection();
    };
    self->tokens_->push_back(self->field->TextSelectionEvent().Subscribe(update));
    self->tokens_->push_back(self->field->EndTextSelectionEvent().Subscribe(update));
    if (self->boldToggle)
      self->tokens_->push_back(self->boldToggle->OnValueChanged().Subscribe([handle](bool on) {
        if (const auto strip = handle.Get()) strip->OnToggleChanged(on, RichTextTags::Bold, RichTextTags::BoldEnd);
      }));
    if (self->italicsToggle)
      self->tokens_->push_back(self->italicsToggle->OnValueChanged().Subscribe([handle](bool on) {
        if (const auto strip = handle.Get()) strip->OnToggleChanged(on, RichTextTags::Italic, RichTextTags::ItalicEnd);
      }));
    // This toggle stands for plain text, so its state is the opposite of the field's RichText.
    if (self->rtfToggle) {
      // Set before the handler is added, so that only the user's changes reach it.
      self->rtfToggle->SetIsOnWithoutNotify(!self->field->RichText());
      self->tokens_->push_back(self->rtfToggle->OnValueChanged().Subscribe([handle](bool on) {
        if (const auto strip = handle.Get()) strip->OnPlainTextChanged(on);
      }));
    }
    self->ShowStyleToggles();
    if (self->addImageButton) {
      // The images are photos of the system-images member: an administrator's tool.
      const bool admin = AppManager::HasMembers() && AppManager::Members()->AdminMode();
      // Without a member manager nobody counts as an administrator and the button is hidden.
      self->addImageButton->Owner()->SetActive(admin);
      self->tokens_->push_back(self->addImageButton->OnClick().Subscribe([handle] {
        if (const auto strip = handle.Get()) Platform::Forget(strip->OnAddImageClicked());
      }));
    }
    auto loading = self->LoadImages();
    co_await std::move(loading);
  } catch (...) {
    started.TrySetException(std::current_exception());
    throw;
  }
  started.TrySetResult();
}

// Loads the pictures named by the image tags and returns when all of them are there.
Platform::Task<> RichTextControlsScript::LoadImages() {
  const auto text = Platform::ToUtf16(field->Text());
  std::vector<Platform::Task<>> loads;
  std::set<std::string> paths;
  for (const auto& image : RichTextTags::FindImageTags(text)) {
    auto path = Platform::FromUtf16(image.Path);
    if (!Client::Tables::DbMemberPhotos::IsSafeRelativePath(path)) {
      // The tag pattern admits a leading "/": such a path is no storage key of ours.
      Platform::Log::Warning(Platform::Format("The image path {0} in the text of {1} is not a storage path; it is not loaded.",
                                              path, field->Owner()->Path()));
      continue;
    }
    // A path is loaded once however often it occurs: tags for a, b and a give two loads.
    if (paths.insert(path).second) loads.push_back(AppManager::Photos()->LoadSpriteAsset(path));
  }
  // Leaves before the loading indicator would appear for nothing.
  if (loads.empty()) co_return;
  const ObjectHandle<KVInputField> shown(field);
  co_await AppManager::Popups()->ShowLoading(Platform::WhenAll(std::move(loads)));
  // The text may have been laid out before its pictures arrived, so it is told to draw again. The
  // field may have gone during the wait.
  if (const auto alive = shown.Get(); alive && alive->TextComponent()) alive->TextComponent()->MarkChanged();
}

// Catches selection changes made by keys. The check passes only in the frame in which the last
// held key is released, so a key held down does not cause an update in every frame.
void RichTextControlsScript::Update() {
  if (!field) return;
  const bool anyKey = Platform::Input::AnyKey();
  if (field->IsFocused() && previousAnyKey && !anyKey &&
      (field->SelectionAnchor() != selectionStringAnchor || field->SelectionFocus() != selectionStringFocus))
    UpdateSelection();
  // Recorded even while the field has no focus, or the next release would be judged against an old
  // state.
  previousAnyKey = anyKey;
}

void RichTextControlsScript::UpdateSelection() {
  if (!field || !field->RichText()) return;
  const auto characters = field->Characters();
  // With no characters there is no style to show, but the selection below is still recorded.
  if (!characters.empty()) {
    const int anchor = field->SelectionAnchor();
    const int focus = field->SelectionFocus();
    // The style at the caret is the one of the character before it; of a selection, its first.
    int styleIndex = anchor == focus ? std::max(field->CharacterAnchor() - 1, 0)
                                     : std::min(field->CharacterAnchor(), field->CharacterFocus());
    // Character positions count shown characters, not text offsets. With five characters, a caret
    // at 0 gives index 0, a caret at 5 gives 4, and a selection from 4 back to 2 gives 2. The
    // clamp keeps a position past the end inside the list.
    styleIndex = std::clamp(styleIndex, 0, static_cast<int>(characters.size()) - 1);
    const auto& style = characters[static_cast<std::size_t>(styleIndex)];
    const Selection corrected = RichTextTags::CorrectSelection(Platform::ToUtf16(field->Text()), {anchor, focus});
    // Written without notification, because this method is itself the handler of the selection
    // events.
    if (corrected != Selection{anchor, focus}) field->SetSelectionWithoutNotify(corrected.Anchor, corrected.Focus);
    // SetIsOn raises the change event; with fireEvents left on, merely moving the caret would
    // write tags into the text.
    fireEvents = false;
    if (boldToggle) boldToggle->SetIsOn(style.Bold);
    if (italicsToggle) italicsToggle->SetIsOn(style.Italic);
    fireEvents = true;
  }
  // Read back from the field, so the record holds what the field accepted.
  selectionStringAnchor = field->SelectionAnchor();
  selectionStringFocus = field->SelectionFocus();
}

// Edits str in place and moves the recorded selection along with it. The field is not touched, so
// the caller can still drop the result.
void RichTextControlsScript::AdjustTags(std::u16string& str, std::u16string_view firstTag,
                                        std::u16string_view secondTag) {
  Selection recorded{selectionStringAnchor, selectionStringFocus};
  RichTextTags::AdjustTags(str, firstTag, secondTag, recorded);
  selectionStringAnchor = recorded.Anchor;
  selectionStringFocus = recorded.Focus;
}

void RichTextControlsScript::OnToggleChanged(bool isOn, std::u16string_view startTag, std::u16string_view endTag) {
  if (!fireEvents || !field) return;
  std::u16string str = Platform::ToUtf16(field->Text());
  // Kept for the way back, since AdjustTags overwrites the recorded offsets.
  const Selection recorded{selectionStringAnchor, selectionStringFocus};
  // Switching off passes the same pair in reverse, the end tag first and the start tag second.
  if (isOn)
    AdjustTags(str, startTag, endTag);
  else
    AdjustTags(str, endTag, startTag);
  if (TooLong(str)) {
    // The field would cut the end of the text to make room for the tags: nothing changes.
    selectionStringAnchor = recorded.Anchor;
    selectionStringFocus = recorded.Focus;
    // startTag names the style in both directions, because the swap happens only in the calls
    // above.
    const auto& toggle = startTag == RichTextTags::Bold ? boldToggle : italicsToggle;
    fireEvents = false;
    // Puts the toggle back to its state before the click, with events off so that this does not
    // start another edit.
    if (toggle) toggle->SetIsOn(!isOn);
    fireEvents = true;
    SelectField();
    field->SetSelectionWithoutNotify(recorded.Anchor, recorded.Focus);
    return;
  }
  // Taken before SetText and SelectField, which may raise selection events whose handler
  // overwrites the recorded offsets.
  const Selection adjusted{selectionStringAnchor, selectionStringFocus};
  field->SetText(Platform::FromUtf16(str));
  // Selecting the field may select its text anew; the adjusted selection is put back after.
  SelectField();
  field->SetSelectionWithoutNotify(adjusted.Anchor, adjusted.Focus);
  selectionStringAnchor = field->SelectionAnchor();
  selectionStringFocus = field->SelectionFocus();
}

// Switches how the field treats its tags; the text is not edited here. The caret goes to the
// start.
void RichTextControlsScript::OnPlainTextChanged(bool isOn) {
  if (!field) return;
  field->SetRichText(!isOn);
  ShowStyleToggles();
  SelectField();
  field->SetSelectionWithoutNotify(0, 0);
}

// Without a field, or in plain mode, both style toggles are hidden.
void RichTextControlsScript::ShowStyleToggles() {
  const bool rich = field && field->RichText();
  if (boldToggle) boldToggle->Owner()->SetActive(rich);
  if (italicsToggle) italicsToggle->Owner()->SetActive(rich);
}

// A limit of zero or less means none. Tags count towards the length, in UTF-16 units: with a limit
// of 100, a text of 100 passes and one of 101 is refused. A refusal also raises the field's limit
// event. The field must be set.
bool RichTextControlsScript::TooLong(std::u16string_view text) const {
  const int limit = field->CharacterLimit();
  if (limit <= 0 || static_cast<int>(text.size()) <= limit) return false;
  field->OnHitCharacterLimit().Raise();
  return true;
}

// Activation is repeated even if the field is already selected. Callers make sure that the field
// exists.
void RichTextControlsScript::SelectField() {
  if (!field->IsSelected()) field->Select();
  field->ActivateInputField();
}

Platform::Task<> RichTextControlsScript::OnAddImageClicked() {
  // Asked again at the click, since the mode may have changed after the button was shown.
  if (!AppManager::HasMembers() || !AppManager::Members()->AdminMode()) co_return;
  const ObjectHandle<RichTextControlsScript> handle(std::static_pointer_cast<RichTextControlsScript>(shared_from_this()));
  const auto photos = AppManager::Photos();
  const auto popups = AppManager::Popups();
  auto picking = photos->PickPhoto(false);
  const auto picked = co_await std::move(picking);
  // A component destroyed during the pick ends everything here. A pick without a photo goes on to
  // the end, where the field gets its focus back.
  if (!handle.Get()) co_return;
  if (picked) {
    const auto systemImages = photos->SystemImages();
    if (!systemImages) throw Platform::InvalidOperationException("The photo manager has not loaded the system images.");
    auto row = Client::DbRow::Create<Client::Tables::DbMemberPhotos>(Client::DbStatusMasterKeys::Active);
    // The indicator stays up through the upload and the registration.
    co_await popups->ShowLoading(systemImages->Add(row), false);
    auto saving = photos->SavePhoto(row, picked, Data::PhotoType::Jpg);
    const auto path = co_await std::move(saving);
    // Loaded before the tag enters the text, so the picture is available when the field draws it.
    co_await popups->ShowLoading(photos->LoadSpriteAsset(path));
    const auto self = handle.Get();
    if (!self || !self->field) co_return;
    const auto tag = RichTextTags::ImageTagText(Settings::DefaultPhotoSizePct, Platform::ToUtf16(path));
    const Selection recorded{self->selectionStringAnchor, self->selectionStringFocus};
    auto next = RichTextTags::InsertImage(Platform::ToUtf16(self->field->Text()), recorded, tag);
    // A text the field would cut to its limit keeps what it has; the picture stays stored.
    if (!self->TooLong(next))
      self->field->SetText(Platform::FromUtf16(next));
  }
  const auto self = handle.Get();
  if (!self || !self->field) co_return;
  // Focusing would otherwise select the whole text, and the next key typed would replace it. The
  // setting is switched off for this focus and restored a frame later.
  if (self->field->OnFocusSelectAll()) {
    self->field->SetOnFocusSelectAll(false);
    self->StartRoutine(self->RestoreSelectAll());
  }
  self->field->SetInteractable(true);
  self->SelectField();
}

// Waits one frame so that the activation just requested runs with select-all off. The field is
// checked again after the wait.
Platform::Routine RichTextControlsScript::RestoreSelectAll() {
  co_await Platform::NextFrame{};
  if (field) field->SetOnFocusSelectAll(true);
}

}  // namespace Kelvora::App::UI
