// ItemsCellButtonScript: a toggle cell that counts the active rows of a child list and has an
// add button beside it.
//
//   co_await tasks->Initialize([&] { ShowTasks(); }, [&] { AddTask(); });
//   tasks->Display(*deliverable->Tasks());     // Value1 with the active count; none: help
//   tasks->SetPermissions(flags);              // clickable with View; add button shown with Add
//
// Thread rule: main thread only. Ownership: a component; addButton is part of its tree.
#pragma once

#include <memory>

#include "Kelvora.App/UI/ToggleCellButtonScript.h"
#include "Kelvora.Client/IDbList.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI {

class ItemsCellButtonScript : public ToggleCellButtonScript {
 public:
  ItemsCellButtonScript() = default;
  ItemsCellButtonScript(const ItemsCellButtonScript& other) = default;

  std::shared_ptr<Platform::Button> addButton;  // set on the template

  using ToggleCellButtonScript::Initialize;
  // The add button runs onClickAdd; then the toggle cell's Initialize(onClick).
  [[nodiscard]] Platform::Task<> Initialize(Action onClick, Action onClickAdd);
  using ToggleCellButtonScript::Display;
  // Display(int) with the list's active count.
  void Display(const Client::IDbList& list) { Display(static_cast<int>(list.ActiveCount())); }
  void SetAddInteractable(bool value) {
    if (addButton) addButton->SetInteractable(value);
  }
  // The main button is interactable with View; the add button is shown exactly with Add.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ItemsCellButtonScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ToggleCellButtonScript::RemapReferences(map);
    map.Remap(addButton);
  }

 private:
  Action onClickAdd_;
};

}  // namespace Kelvora::App::UI
