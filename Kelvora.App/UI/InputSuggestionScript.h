// InputSuggestionScript: a drop list of suggestions under a KVInputField. On every change of
// the text it asks its owner's function for suggestions and shows them as rows; tapping a row
// puts it into the field and ends the edit there.
//
//   auto list = field->Owner()->GetComponent<InputSuggestionScript>();   // box and row set
//   list->Initialize([](const std::string& text, const std::string& previous) { return Roles(text); });
//   list->Initialize(find, [] { InviteByEmail(); });   // with an action for the no-match row
//
// Rows are pooled: a shorter result destroys the surplus from the bottom, a longer one adds
// after the existing rows. Without suggestions, a text that is long enough for the field row's
// minimum shows the row's "no suggestions" text as the only row (tappable when an action was
// given). The list shows only while the field has focus and fades out at the end of an edit.
// A failure of the function propagates into the field's change handling.
//
// Thread rule: main thread only; the function is called synchronously on every change.
// Ownership: a component of the field's object; the box and the row template are references
// into the field's tree (set by the template).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/CanvasGroup.h"

namespace Kelvora::App::UI {

class InputSuggestionScript final : public Platform::Component {
 public:
  // (new text, previous text) -> the suggestions, in display order.
  using SuggestionFunc = std::function<std::vector<std::string>(const std::string&, const std::string&)>;
  using ClickAction = std::function<void(const std::string&)>;

  // One row of the list, added to a copy of the row template.
  class SuggestionScript final : public Platform::Component {
   public:
    SuggestionScript() = default;
    SuggestionScript(const SuggestionScript& other) : Platform::Component(other) {}

    // Shows the row, takes its first button and KVText, and makes a click call onClick.
    void Initialize();
    // The row shows suggestion; the button is interactable exactly when onClickEvent is set.
    void SetValues(const std::string& suggestion, ClickAction onClickEvent);

    [[nodiscard]] const std::shared_ptr<KVText>& Text() const noexcept { return text_; }
    [[nodiscard]] const std::shared_ptr<Platform::Button>& GetButton() const noexcept { return button_; }

    [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
      return Platform::CopyOf<SuggestionScript>(*this);
    }

   private:
    std::shared_ptr<Platform::Button> button_;
    std::shared_ptr<KVText> text_;
    ClickAction onClick_;
    Platform::NotCopied<Platform::Subscription> clickToken_;
  };

  InputSuggestionScript() = default;
  InputSuggestionScript(const InputSuggestionScript& other)
      : Platform::Component(other), suggestionBox(other.suggestionBox), suggestionTemplate(other.suggestionTemplate) {}

  // Template references: the box holding the rows (with a CanvasGroup) and one row.
  std::shared_ptr<Platform::GameObject> suggestionBox;
  std::shared_ptr<Platform::GameObject> suggestionTemplate;

  // Throws ArgumentNullException("suggestionFunc") for an empty function (nothing connected).
  void Initialize(SuggestionFunc suggestionFunc);
  // The no-match row ends the field's edit with its text, then calls onClickNoSuggestions.
  void Initialize(SuggestionFunc suggestionFunc, std::function<void()> onClickNoSuggestions);

  [[nodiscard]] const std::vector<std::shared_ptr<SuggestionScript>>& Suggestions() const noexcept {
    return suggestions_;
  }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<InputSuggestionScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(suggestionBox, suggestionTemplate);
  }

 private:
  void ShowSuggestions(const std::vector<std::string>& values);
  Platform::Routine FadeOut();

  std::shared_ptr<KVInputField> field_;
  std::shared_ptr<Platform::CanvasGroup> boxCanvasGroup_;
  std::vector<std::shared_ptr<SuggestionScript>> suggestions_;
  std::string previousFieldValue_;
  ClickAction onClickDefault_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
  Platform::NotCopied<Platform::RoutineHandle> fade_;
};

}  // namespace Kelvora::App::UI
