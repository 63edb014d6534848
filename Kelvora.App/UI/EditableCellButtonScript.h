// EditableCellButtonScript: a table cell whose click opens an inline text field to edit its
// value in place.
//
//   co_await budget->Initialize();
//   budget->InputField()->OnEndValidEdit().Subscribe([&](const std::string& t) { Store(t); budget->Display(t); });
//   budget->Display(std::optional<CellButtonScript::Value>("1200"));
//
// fieldDisplay is the object holding the inline KVInputField, hidden until a click. An edit that
// ends invalid closes it and the label stays; a valid end leaves it open for the screen, which
// stores the value and calls Display (that closes it).
// Thread rule: main thread only. Ownership: a component; fieldDisplay is part of its tree.
#pragma once

#include <memory>
#include <optional>

#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI {

class EditableCellButtonScript : public CellButtonScript {
 public:
  EditableCellButtonScript() = default;
  EditableCellButtonScript(const EditableCellButtonScript& other) = default;

  std::shared_ptr<Platform::GameObject> fieldDisplay;  // set on the template
  std::shared_ptr<KVText> placeholder;                 // the inline field's placeholder

  [[nodiscard]] Platform::Task<> Initialize();
  using CellButtonScript::Display;
  // Closes the inline field, shows the label, and gives the field the label as placeholder and
  // the value as its text.
  void Display(const std::optional<Value>& displayValue, bool showHelpOnClick) override;
  // The button is interactable exactly with Edit.
  void SetPermissions(Client::PermissionsFlags permissions) override;
  [[nodiscard]] const std::shared_ptr<KVInputField>& InputField() const noexcept { return inputField_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<EditableCellButtonScript>(*this);
  }

 protected:
  void RunClickAction() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    CellButtonScript::RemapReferences(map);
    map.Remap(fieldDisplay, placeholder, inputField_);
  }

 private:
  std::shared_ptr<KVInputField> inputField_;
};

}  // namespace Kelvora::App::UI
