/*
 * Switches a table cell between its label and an inline text field. Initialize finds the field
 * below fieldDisplay and hides it, a click shows and selects it, and Display hides it again and
 * refreshes both texts. Without a fieldDisplay or an input field the steps that need them are
 * skipped.
 */
#include "Kelvora.App/UI/EditableCellButtonScript.h"

#include <string>
#include <utility>

namespace Kelvora::App::UI {

Platform::Task<> EditableCellButtonScript::Initialize() {
  // The click opens the inline field (RunClickAction); the action only marks that there is one.
  auto initializing = CellButtonScript::Initialize([] {});
  co_await std::move(initializing);
  inputField_ = fieldDisplay ? fieldDisplay->GetComponentInChildren<KVInputField>(true) : nullptr;
  if (inputField_) {
    inputField_->OnEndEdit().AddListener(std::static_pointer_cast<EditableCellButtonScript>(shared_from_this()),
                                         [](EditableCellButtonScript& cell, const std::string&) {
                                           if (cell.inputField_ && !cell.inputField_->IsValid() && cell.fieldDisplay)
                                             cell.fieldDisplay->SetActive(false);
                                         });
    // A placeholder that isn't a KVText gives null here, and Display then leaves it alone.
    placeholder = std::dynamic_pointer_cast<KVText>(inputField_->Placeholder());
  }
  if (fieldDisplay) fieldDisplay->SetActive(false);
}

void EditableCellButtonScript::Display(const std::optional<Value>& displayValue, bool showHelpOnClick) {
  if (fieldDisplay) fieldDisplay->SetActive(false);
  CellButtonScript::Display(displayValue, showHelpOnClick);
  // Must follow the base Display, which sets the label copied here.
  if (placeholder && TextComponent()) placeholder->SetText(TextComponent()->GetText());
  // The field gets the bare value through "{0}", so "1200" is edited as "1200" whatever text the
  // label puts around it.
  if (inputField_) inputField_->SetText(displayValue ? Write("{0}", *displayValue) : std::string());
}

void EditableCellButtonScript::SetPermissions(Client::PermissionsFlags permissions) {
  if (const auto& button = ButtonComponent())
    button->SetInteractable(Client::HasFlag(permissions, Client::PermissionsFlags::Edit));
}

void EditableCellButtonScript::RunClickAction() {
  if (fieldDisplay) fieldDisplay->SetActive(true);
  if (inputField_) inputField_->Select();
}

}  // namespace Kelvora::App::UI
