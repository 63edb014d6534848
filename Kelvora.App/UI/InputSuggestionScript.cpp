/*
 * Shows a list of suggested values for an input field while its text changes. Initialize connects
 * the field to a suggestion function; each change passes the function's result to ShowSuggestions,
 * which fills rows copied from a template and reuses them between calls. Tapping a row puts its
 * value in the field and raises the end of the edit, and the end of an edit fades the box out.
 * Initialize must run before ShowSuggestions, which relies on the field it stores.
 */
#include "Kelvora.App/UI/InputSuggestionScript.h"

#include <utility>

#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Utf16.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI {

using Platform::ObjectHandle;

void InputSuggestionScript::SuggestionScript::Initialize() {
  // The row is copied from a template that has been switched off, so it has to be activated here.
  if (const auto owner = Owner()) owner->SetActive(true);
  button_ = GetComponentInChildren<Platform::Button>(true);
  text_ = GetComponentInChildren<KVText>(true);
  if (!button_) return;
  const ObjectHandle<SuggestionScript> self(std::static_pointer_cast<SuggestionScript>(shared_from_this()));
  *clickToken_ = button_->OnClick().Subscribe([self] {
    const auto row = self.Get();
    if (!row || !row->onClick_) return;
    // The action may reuse or destroy the row: it gets its own copies.
    auto action = row->onClick_;
    // The action receives the text the row displays, or an empty string when the row has no text
    // component.
    action(row->text_ ? row->text_->GetText() : std::string());
  });
}

void InputSuggestionScript::SuggestionScript::SetValues(const std::string& suggestion, ClickAction onClickEvent) {
  if (text_) text_->SetText(suggestion);
  onClick_ = std::move(onClickEvent);
  // A row without an action still shows its text but cannot be tapped.
  if (button_) button_->SetInteractable(static_cast<bool>(onClick_));
}

void InputSuggestionScript::Initialize(SuggestionFunc suggestionFunc) {
  if (!suggestionFunc) throw Platform::ArgumentNullException("suggestionFunc");
  field_ = GetComponent<KVInputField>();
  if (!field_) throw Platform::InvalidOperationException("InputSuggestionScript needs a KVInputField on its object.");
  const ObjectHandle<InputSuggestionScript> self(std::static_pointer_cast<InputSuggestionScript>(shared_from_this()));
  // Lets a repeated Initialize start with an empty token list instead of adding to the earlier
  // one.
  tokens_->clear();
  tokens_->push_back(field_->OnChangedPreVal().Subscribe([self, suggestionFunc](const std::string& text) {
    // The function sees the new text and the field's text as of the previous list: if that was
    // filled at "Ann", the next call gets "Ann" as its second argument.
    if (const auto list = self.Get()) list->ShowSuggestions(suggestionFunc(text, list->previousFieldValue_));
  }));
  tokens_->push_back(field_->OnEndEdit().Subscribe([self](const std::string&) {
    const auto list = self.Get();
    // A routine is started only on an active object; an inactive one shows no box to fade.
    if (!list || !list->Owner() || !list->Owner()->ActiveInHierarchy()) return;
    if (list->fade_->IsRunning()) list->StopRoutine(*list->fade_);
    *list->fade_ = list->StartRoutine(list->FadeOut());
  }));
  boxCanvasGroup_ = suggestionBox ? suggestionBox->GetComponent<Platform::CanvasGroup>() : nullptr;
  if (suggestionBox) suggestionBox->SetActive(false);
  if (suggestionTemplate) suggestionTemplate->SetActive(false);
}

void InputSuggestionScript::Initialize(SuggestionFunc suggestionFunc, std::function<void()> onClickNoSuggestions) {
  // Has to run first, because it checks and stores the field that the handle below refers to.
  Initialize(std::move(suggestionFunc));
  const ObjectHandle<KVInputField> field(field_);
  // Tapping the "no suggestions" row ends the edit with the text as typed and then runs the given
  // action, which may be empty. If the field is gone, the action still runs.
  onClickDefault_ = [field, onClickNoSuggestions = std::move(onClickNoSuggestions)](const std::string&) {
    if (const auto shown = field.Get()) shown->EndEditEvent().Raise(shown->Text());
    if (onClickNoSuggestions) onClickNoSuggestions();
  };
}

void InputSuggestionScript::ShowSuggestions(const std::vector<std::string>& values) {
  previousFieldValue_ = field_->Text();
  // Undoes an earlier FadeOut, which leaves the alpha at the bottom.
  if (boxCanvasGroup_) boxCanvasGroup_->SetAlpha(1);
  const ObjectHandle<KVInputField> field(field_);
  // Creates a row only for the index just past the end, so indices must be asked for in rising
  // order without gaps. With 3 rows and 5 values, rows 0 to 2 are reused and 3 and 4 are made.
  const auto row = [this](std::size_t i) {
    if (i == suggestions_.size()) {
      auto copy = Platform::GameObject::Instantiate(*suggestionTemplate, suggestionBox);
      auto script = copy->AddComponent<SuggestionScript>();
      script->Initialize();
      suggestions_.push_back(std::move(script));
    }
    return suggestions_[i];
  };
  std::size_t used = 0;
  if (suggestionTemplate && suggestionBox) {
    for (const auto& value : values) {
      row(used++)->SetValues(value, [field](const std::string& chosen) {
        const auto shown = field.Get();
        if (!shown) return;
        // The text is set before the event, so listeners that read the field already find the
        // chosen value.
        shown->SetText(chosen);
        shown->EndEditEvent().Raise(chosen);
      });
    }
    // An empty result gets a row of its own only if something was typed, the text is long enough
    // and the row has a message. With a minimum of 3, "An" shows nothing and "Ann" shows the
    // message.
    if (values.empty() && !field_->Text().empty()) {
      const auto& dbField = field_->DbField();
      const auto minimum = dbField ? dbField->MinCharacters() : std::nullopt;
      // No minimum means any length will do. A negative one is raised to 0 first, as converting it
      // to an unsigned size would give a huge number.
      const bool longEnough =
          !minimum || Platform::Utf16Length(field_->Text()) >= static_cast<std::size_t>(std::max(0, *minimum));
      if (const auto none = field_->GetDbFieldValue(KVInputField::DbKey::NoSuggestions); longEnough && none)
        row(used++)->SetValues(*none, onClickDefault_);
    }
  }
  // Removes rows left from a longer list: 5 rows with 2 used lose the last 3. Without a template
  // or box, used is 0 and all of them go.
  while (suggestions_.size() > used) {
    const auto surplus = suggestions_.back();
    suggestions_.pop_back();
    if (const auto owner = surplus->Owner()) Platform::Destroy(owner);
  }
  // Values that arrive after the focus has left fill the rows but do not open the box.
  if (suggestionBox) suggestionBox->SetActive(used > 0 && field_->IsFocused());
}

// Lowers the alpha evenly by elapsed frame time, 0.5 at half of MessageFadeSecs, then deactivates
// the box. Until then the rows remain active, so a tap that itself ended the edit can still reach
// its row.
Platform::Routine InputSuggestionScript::FadeOut() {
  double elapsed = 0;
  while (elapsed < Settings::MessageFadeSecs) {
    co_await Platform::NextFrame{};
    elapsed += Platform::Time::DeltaTime();
    if (boxCanvasGroup_)
      boxCanvasGroup_->SetAlpha(static_cast<float>(1 - elapsed / Settings::MessageFadeSecs));
  }
  if (suggestionBox) suggestionBox->SetActive(false);
}

}  // namespace Kelvora::App::UI
