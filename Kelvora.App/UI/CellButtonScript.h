// CellButtonScript: one cell of a detail table. Its label shows a value formatted by the cell's
// field row (Value1, "{0}" the value) or, without a value, the row's Value2; a click runs the
// cell's action, or opens the field's help when there is nothing to act on.
//
//   co_await cell->Initialize([] { OpenItems(); });   // the field row of the cell's FieldScript
//   cell->Display(3);                                  // "3 items"; a click opens the items
//   cell->Display(0);                                  // "0 items"; a click opens the help
//   cell->Display(std::nullopt);                       // Value2; a click opens the help
//   cell->SetPermissions(flags);                       // clickable exactly with View
//
// Display chooses what a click does: a cell clicked before its first Display does nothing. A
// field row that cannot be loaded fails Initialize, and the cell keeps no texts and no action.
// The button's click is a listener of the cell, so a copy of an initialized cell's tree clicks
// its own copy and writes its own label.
// Thread rule: main thread only. Ownership: a component of the cell's object; it shares the
// button, the label and the field component of its own tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.Client/Tables/DbFieldMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI {

class CellButtonScript : public Platform::Component, public IPermissionedUI {
 public:
  using Action = std::function<void()>;
  // A shown value: text, a whole number, a number or a date.
  using Value = std::variant<std::string, std::int64_t, double, Platform::DateTime>;
  // What a click runs now.
  enum class ClickKind { Nothing, Action, Help };

  CellButtonScript() = default;
  CellButtonScript(const CellButtonScript& other) = default;

  [[nodiscard]] const std::shared_ptr<Client::Tables::DbFieldMaster>& Field() const noexcept { return field_; }
  [[nodiscard]] const std::shared_ptr<UI::FieldScript>& FieldScript() const noexcept { return fieldScript_; }
  [[nodiscard]] const std::shared_ptr<Platform::Button>& ButtonComponent() const noexcept { return button_; }
  [[nodiscard]] const std::shared_ptr<KVText>& TextComponent() const noexcept { return text_; }
  [[nodiscard]] const Action& ClickAction() const noexcept { return clickAction_; }
  [[nodiscard]] ClickKind CurrentAction() const noexcept { return current_; }

  // Takes the field row (awaited; its failure fails the task), the label, the action and the
  // button of the cell's own object.
  [[nodiscard]] virtual Platform::Task<> Initialize(Action onClick);
  // Runs what Display chose.
  virtual void Click();
  // The button is interactable exactly with View.
  void SetPermissions(Client::PermissionsFlags permissions) override;
  // The label is Value1 with the value, or Value2 without one; a click runs the action unless
  // showHelpOnClick or there is no action, then it opens the help.
  virtual void Display(const std::optional<Value>& displayValue, bool showHelpOnClick);
  // Help on click exactly when there is no value.
  void Display(const std::optional<Value>& displayValue) { Display(displayValue, !displayValue.has_value()); }
  // Value1 with the number, also for 0; help on click for 0.
  void Display(int displayValue) { Display(Value(std::int64_t{displayValue}), displayValue == 0); }
  // The collection's count, as Display(int).
  template <typename Collection>
    requires requires(const Collection& c) { c.size(); c.begin(); }
  void Display(const Collection& collection) {
    Display(static_cast<int>(collection.size()));
  }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<CellButtonScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Platform::Component::RemapReferences(map);
    map.Remap(fieldScript_, button_, text_);
  }
  // The cell's own action; the date and editable cells run their own sequence instead.
  virtual void RunClickAction() {
    if (clickAction_) clickAction_();
  }
  [[nodiscard]] static std::string Write(std::string_view format, const Value& value);

 private:
  std::shared_ptr<Client::Tables::DbFieldMaster> field_;
  std::shared_ptr<UI::FieldScript> fieldScript_;
  std::shared_ptr<Platform::Button> button_;
  std::shared_ptr<KVText> text_;
  Action clickAction_;
  ClickKind current_ = ClickKind::Nothing;
};

}  // namespace Kelvora::App::UI
