/*
 * Works in two stages: Initialize gathers the field row, label, action and button, then Display
 * writes the label and sets current_, which Click reads to choose between action and help. Display
 * does nothing until the row has arrived, so the order of the two calls matters.
 */
#include "Kelvora.App/UI/CellButtonScript.h"

#include <utility>

#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

Platform::Task<> CellButtonScript::Initialize(Action onClick) {
  const auto owner = Owner();
  if (!owner) throw Platform::InvalidOperationException("The cell has no object.");
  auto fieldScript = owner->GetComponent<UI::FieldScript>();
  if (!fieldScript) throw Platform::InvalidOperationException("The cell " + owner->Name() + " has no field.");
  fieldScript_ = fieldScript;
  auto loading = fieldScript->GetField();
  auto field = co_await std::move(loading);
  // Set only after the await: when a first load fails, field_ stays null and Display returns
  // early.
  field_ = std::move(field);
  text_ = owner->GetComponentInChildren<KVText>(true);
  clickAction_ = std::move(onClick);
  button_ = owner->GetComponent<Platform::Button>();
  if (button_)
    button_->OnClick().AddListener(std::static_pointer_cast<CellButtonScript>(shared_from_this()),
                                   [](CellButtonScript& cell) { cell.Click(); });
}

void CellButtonScript::Click() {
  switch (current_) {
    case ClickKind::Nothing:
      return;
    case ClickKind::Action:
      RunClickAction();
      return;
    case ClickKind::Help:
      if (fieldScript_) fieldScript_->ShowHelp();
      return;
  }
}

void CellButtonScript::SetPermissions(Client::PermissionsFlags permissions) {
  if (button_) button_->SetInteractable(Client::HasFlag(permissions, Client::PermissionsFlags::View));
}

std::string CellButtonScript::Write(std::string_view format, const Value& value) {
  // The generic visitor passes the value on with its own type, so a date or a double is formatted
  // as such.
  return std::visit([&](const auto& v) { return Client::Tables::CatalogueFormat(format, v); }, value);
}

void CellButtonScript::Display(const std::optional<Value>& displayValue, bool showHelpOnClick) {
  if (!field_) return;  // not initialized: no texts to show, nothing to click
  if (text_) {
    text_->SetText(displayValue ? Write(field_->Value1().value_or(""), *displayValue)
                                : field_->Value2().value_or(""));
  }
  // Display(3) gives Action if one was supplied; Display(0) passes showHelpOnClick as true and
  // gives Help even then.
  current_ = !showHelpOnClick && clickAction_ ? ClickKind::Action : ClickKind::Help;
}

}  // namespace Kelvora::App::UI
