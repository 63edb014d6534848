// DateCellButtonScript: a table cell that shows an optional date and picks a new one in the
// native date picker on every click.
//
//   co_await due->Initialize([&] { return task->DueDate(); }, [&](DateTime d) { task->SetDueDate(d); });
//   due->Display(task->DueDate());   // Value2 without a date; a click still picks
//
// The picker starts at the current date when getInitialDate yields none. A pick runs
// onPickDate first and then shows the date; a cancelled pick changes nothing.
// Thread rule: main thread only; the pick awaits on the main thread. Ownership: a component.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Kelvora.App/UI/CellButtonScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI {

class DateCellButtonScript : public CellButtonScript {
 public:
  using GetDate = std::function<std::optional<Platform::DateTime>()>;
  using PickDate = std::function<void(Platform::DateTime)>;

  DateCellButtonScript() = default;
  DateCellButtonScript(const DateCellButtonScript& other) = default;

  [[nodiscard]] Platform::Task<> Initialize(GetDate getInitialDate, PickDate onPickDate);
  // Value1 with the date, Value2 without one; a click always picks.
  void Display(const std::optional<Platform::DateTime>& date);
  // The button is interactable exactly with Edit.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<DateCellButtonScript>(*this);
  }

 protected:
  void RunClickAction() override;

 private:
  static Platform::Task<> PickSequence(std::weak_ptr<DateCellButtonScript> self);

  GetDate getInitialDate_;
  PickDate onPickDate_;
};

}  // namespace Kelvora::App::UI
