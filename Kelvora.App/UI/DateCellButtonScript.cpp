/*
 * Turns a click on a table cell into a date pick and shows the result. The base class calls
 * RunClickAction, which starts PickSequence without waiting for it; that coroutine asks the first
 * callback for a start date, awaits the picker, then passes the date to the second callback and to
 * Display. Both callbacks are optional.
 */
#include "Kelvora.App/UI/DateCellButtonScript.h"

#include <utility>

#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI {

Platform::Task<> DateCellButtonScript::Initialize(GetDate getInitialDate, PickDate onPickDate) {
  getInitialDate_ = std::move(getInitialDate);
  onPickDate_ = std::move(onPickDate);
  // The click runs the pick (RunClickAction); the action only marks that there is one.
  auto pick = CellButtonScript::Initialize([] {});
  co_await std::move(pick);
}

void DateCellButtonScript::Display(const std::optional<Platform::DateTime>& date) {
  std::optional<Value> value;
  if (date) value = Value(*date);
  // The false is showHelpOnClick.
  CellButtonScript::Display(value, false);
}

void DateCellButtonScript::SetPermissions(Client::PermissionsFlags permissions) {
  if (const auto& button = ButtonComponent())
    button->SetInteractable(Client::HasFlag(permissions, Client::PermissionsFlags::Edit));
}

void DateCellButtonScript::RunClickAction() {
  Platform::Forget(PickSequence(std::static_pointer_cast<DateCellButtonScript>(shared_from_this())));
}

Platform::Task<> DateCellButtonScript::PickSequence(std::weak_ptr<DateCellButtonScript> self) {
  auto cell = self.lock();
  if (!cell) co_return;
  std::optional<Platform::DateTime> initial;
  if (cell->getInitialDate_) initial = cell->getInitialDate_();
  auto pick = AppManager::Popups()->GetDate(initial.value_or(Platform::Time::Now()));
  // Lets go of the cell before suspending, so an open picker doesn't keep it alive; the lock after
  // the await tells whether it still exists.
  cell.reset();
  const Data::TryResult<Platform::DateTime> picked = co_await std::move(pick);
  cell = self.lock();
  if (!cell || !picked.success) co_return;
  if (cell->onPickDate_) cell->onPickDate_(picked.value);
  cell->Display(std::optional<Platform::DateTime>(picked.value));
}

}  // namespace Kelvora::App::UI
