// ToggleCellButtonScript: a table cell with a toggle that a click turns on before it runs the
// cell's action (a selected tab of a table, say). A click that opens the help leaves it alone.
//
//   co_await tab->Initialize([&] { ShowTasks(); });
//   tab->Display(tasks);        // count; with tasks a click turns the toggle on and shows them
//   bool shown = tab->IsOn();
//
// Thread rule: main thread only. Ownership: a component; the toggle is part of its tree.
#pragma once

#include <memory>

#include "Kelvora.App/UI/CellButtonScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {

class ToggleCellButtonScript : public CellButtonScript {
 public:
  ToggleCellButtonScript() = default;
  ToggleCellButtonScript(const ToggleCellButtonScript& other) = default;

  // Takes the first toggle in the cell's object or below, then initializes the cell.
  [[nodiscard]] Platform::Task<> Initialize(Action onClick) override;
  [[nodiscard]] bool IsOn() const { return toggle_ && toggle_->IsOn(); }
  void SetIsOn(bool on) {
    if (toggle_) toggle_->SetIsOn(on);
  }
  void Click() override;
  [[nodiscard]] const std::shared_ptr<Platform::Toggle>& GetToggle() const noexcept { return toggle_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ToggleCellButtonScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    CellButtonScript::RemapReferences(map);
    map.Remap(toggle_);
  }

 private:
  std::shared_ptr<Platform::Toggle> toggle_;
};

}  // namespace Kelvora::App::UI
