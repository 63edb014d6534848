/*
 * Shows one deliverable of a project as an editable form, or an empty form for one still to be
 * created. OnScreenLoaded wires the cells first, then runs ShowDeliverable, then subscribes the
 * edit handlers. ShowDeliverable turns the drop-down's option into isNew and currentDeliverable_,
 * the state that the handlers read when they run. Create stores a new row, adds it to
 * deliverables_ and to the drop-down at the same index, and shows it again. Option numbers and
 * deliverables_ indices must therefore stay aligned, with the create option directly after the
 * last row.
 */
#include "Kelvora.App.Screens/LW/LWDeliverableScreenScript.h"

#include <functional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LW {

using Client::DbStatusMasterKeys;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectDocs;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectTasks;
using UI::LW::DeliverableDocumentItemScript;
using UI::LW::DeliverableMemberItemScript;
using UI::LW::DeliverableTaskItemScript;

std::shared_ptr<LWDeliverableScreenScript> LWDeliverableScreenScript::Self() {
  return std::static_pointer_cast<LWDeliverableScreenScript>(shared_from_this());
}

Platform::Task<> LWDeliverableScreenScript::OnScreenLoaded(const Data::Args& data) {
  // The coroutine holds the screen weakly, so waiting does not keep a closed screen alive. After a
  // co_await the this pointer may dangle, hence the lock test before a member is touched again.
  const std::weak_ptr<LWDeliverableScreenScript> self = Self();
  auto loading = LWDeliverableBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (!self.lock()) co_return;

  std::function<std::vector<Data::Arg>()> returnData = [self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    if (!screen) return {};
    return {Data::Arg(screen->Project()), Data::Arg(screen->ShownPosition())};
  };
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(std::move(returnData));

  // The braced list copies the pointers into the coroutine's frame, so cell stays valid while its
  // initialisation is awaited even if the screen goes.
  for (const auto& cell : {estHoursCell, estCostCell, percentCompleteCell}) {
    auto initializing = cell->Initialize(nullptr);
    co_await std::move(initializing);
    if (!self.lock()) co_return;
  }
  // The deliverable is looked up at the click, so one handler serves whichever option is selected
  // by then.
  auto members = membersCountCell->Initialize([self] {
    const auto screen = self.lock();
    if (!screen || !screen->CurrentDeliverable()) return;
    // The template arguments are spelled out because they cannot all be deduced from a shared_ptr
    // to the concrete list class; stating them lets it convert to the ProjectItemScript pointer
    // that the base's overload takes.
    Platform::Forget(screen->OnClickCountCell<DbProjectDeliverables, std::shared_ptr<DbProjectMembers>,
                                              DeliverableMemberItemScript>(
        screen->CurrentDeliverable(), screen->membersCountCell, screen->membersDisplay));
  });
  co_await std::move(members);
  if (!self.lock()) co_return;
  auto docs = docsCountCell->Initialize([self] {
    const auto screen = self.lock();
    if (!screen || !screen->CurrentDeliverable()) return;
    Platform::Forget(
        screen->OnClickCountCell<DbProjectDeliverables, std::shared_ptr<DbProjectDocs>, DeliverableDocumentItemScript>(
            screen->CurrentDeliverable(), screen->docsCountCell, screen->docsDisplay));
  });
  co_await std::move(docs);
  if (!self.lock()) co_return;
  auto tasks = tasksCountCell->Initialize(
      [self] {
        const auto screen = self.lock();
        if (!screen || !screen->CurrentDeliverable()) return;
        Platform::Forget(
            screen->OnClickCountCell<DbProjectDeliverables, std::shared_ptr<DbProjectTasks>, DeliverableTaskItemScript>(
                screen->CurrentDeliverable(), screen->tasksCountCell, screen->tasksDisplay));
      },
      [self] {
        if (const auto screen = self.lock()) screen->AddTask();
      });
  co_await std::move(tasks);
  if (!self.lock()) co_return;
  auto start = targetStartCell->Initialize(
      [self]() -> std::optional<Platform::DateTime> {
        const auto screen = self.lock();
        if (!screen || !screen->CurrentDeliverable()) return std::nullopt;
        return screen->CurrentDeliverable()->TargetStartDate();
      },
      [self](Platform::DateTime date) {
        if (const auto screen = self.lock()) screen->StartPicked(date);
      });
  co_await std::move(start);
  if (!self.lock()) co_return;
  auto due = dueCell->Initialize(
      [self]() -> std::optional<Platform::DateTime> {
        const auto screen = self.lock();
        if (!screen || !screen->CurrentDeliverable()) return std::nullopt;
        return screen->CurrentDeliverable()->TargetDueDate();
      },
      [self](Platform::DateTime date) {
        if (const auto screen = self.lock()) screen->DuePicked(date);
      });
  co_await std::move(due);
  if (!self.lock()) co_return;

  // Runs after the cells are initialised, because it displays values in them, and before the
  // subscriptions below, so this first fill cannot reach the edit handlers.
  auto showing = ShowDeliverable();
  co_await std::move(showing);
  if (!self.lock()) co_return;

  // Rename hangs on the valid-edit event, so a name the field rejects is not stored; the
  // descriptions use OnEndEdit and are stored without that condition.
  tokens_.push_back(nameField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->Rename(text);
  }));
  tokens_.push_back(shortDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->CurrentDeliverable()) screen->CurrentDeliverable()->SetShortDesc(text);
  }));
  tokens_.push_back(longDescField->OnEndEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->CurrentDeliverable()) screen->CurrentDeliverable()->SetLongDesc(text);
  }));
  tokens_.push_back(createButton->OnClick().Subscribe([self] {
    const auto screen = self.lock();
    if (screen && screen->isNew) Platform::Forget(screen->Create());
  }));
}

// The flag and the added option must change together, since ShowDeliverable reads an option equal
// to the row count as the create option only while the flag is set. It is cleared first and set
// last, so leaving early, by return or by exception, means no create option.
Platform::Task<> LWDeliverableScreenScript::AddCustomDeliverableOptions(std::vector<std::string>& deliverableOptions) {
  const std::weak_ptr<LWDeliverableScreenScript> self = Self();
  hasCreateOption_ = false;
  auto asking = Extensions::GetPermissions(Project()->ProjectDeliverablesList());
  const auto flags = co_await std::move(asking);
  // deliverableOptions is a reference to the caller's data; with the screen gone it may no longer
  // be valid, so it is not touched after a failed lock.
  if (!self.lock() || !Client::HasFlag(flags, Client::PermissionsFlags::Add)) co_return;
  const auto fieldScript = deliverableDropdown->Owner()->GetComponent<UI::FieldScript>();
  if (!fieldScript) throw Platform::InvalidOperationException("The deliverable drop-down has no field.");
  auto reading = fieldScript->GetField();
  const auto field = co_await std::move(reading);
  if (!self.lock()) co_return;
  deliverableOptions.push_back(field->Value1().value_or(""));
  hasCreateOption_ = true;
}

// With 3 rows, options 0 to 2 show a stored row and option 3 is the create option if
// hasCreateOption_ is set; anything else, such as -1, or 3 without the flag, empties the screen.
// With no rows, option 0 is either the create option or an empty screen.
Platform::Task<> LWDeliverableScreenScript::ShowDeliverable() {
  const std::weak_ptr<LWDeliverableScreenScript> self = Self();
  const auto option = deliverableDropdown->Value();
  const auto listed = static_cast<int>(deliverables_.size());
  // The create option exists only with Add: without it an empty list shows an empty screen.
  isNew = hasCreateOption_ && option == listed;
  if (!isNew && (option < 0 || option >= listed)) {
    currentDeliverable_ = nullptr;
    ShowEmpty();
    co_return;
  }
  if (isNew) {
    currentDeliverable_ = DbProjectDeliverables::Create(*AppManager::Database()->Client(), DbStatusMasterKeys::Active);
    AppManager::Screens()->SetScreenTitle(false);
  } else {
    currentDeliverable_ = deliverables_[static_cast<std::size_t>(option)];
    auto updating = AppManager::Database()->Client()->Update(currentDeliverable_, 1);
    co_await std::move(updating);
    if (!self.lock()) co_return;
    AppManager::Screens()->SetScreenTitle(Extensions::GetNumberedName(*currentDeliverable_), true);
  }
  // This copy marks the selection this run belongs to. The rights below are awaited in turn, and
  // another run may replace currentDeliverable_ meanwhile; the comparison after them stops a run
  // whose row is no longer the current one.
  const auto deliverable = currentDeliverable_;

  // A new deliverable has no permission set yet (it would grant nothing and hide the form): its
  // form takes the member's rights on the project's deliverables, which include Add here.
  std::shared_ptr<Client::IPermissioned> governing = deliverable;
  if (isNew) governing = Project()->ProjectDeliverablesList();
  auto own = Extensions::SetUIPermissions(governing, {nameField, shortDescField, longDescField, targetStartCell, dueCell});
  co_await std::move(own);
  if (!self.lock()) co_return;
  auto taskRights = Extensions::SetUIPermissions(deliverable->ProjectTasksList(), {tasksCountCell});
  co_await std::move(taskRights);
  if (!self.lock()) co_return;
  auto docRights = Extensions::SetUIPermissions(Project()->ProjectDocsList(), {docsCountCell});
  co_await std::move(docRights);
  if (!self.lock() || currentDeliverable_ != deliverable) co_return;  // another pick took over

  SetCellsActive(!isNew);
  nameField->SetText(deliverable->Name().value_or(""));
  shortDescField->SetText(deliverable->ShortDesc().value_or(""));
  longDescField->SetText(deliverable->LongDesc().value_or(""));
  createButton->Owner()->SetActive(false);
  targetStartCell->Display(deliverable->TargetStartDate());
  dueCell->Display(deliverable->TargetDueDate());
  detailsBar->SetInteractable(!isNew);
  detailsBar->SetOpen(isNew);

  if (isNew) {
    for (const auto& field : {nameField, shortDescField, longDescField}) field->SetInteractable(true);
    co_return;
  }
  // Resetting shows each template row again, which marks the lists as unbuilt; without it a click
  // would keep showing the previous deliverable's rows.
  tasksDisplay->ResetDisplay();
  membersDisplay->ResetDisplay();
  docsDisplay->ResetDisplay();
  dateStartedCell->Display(deliverable->ActualStartDate());
  dateCompletedCell->Display(deliverable->DateDelivered());
  // Without action items there is no share to show: the cell's none text.
  if (deliverable->ActionItemTotalQty() > 0) {
    // Both quantities are cast before dividing, as whole numbers would divide to 0 until the last
    // item is done: 3 of 4 displays 0.75.
    const float share =
        static_cast<float>(deliverable->ActionItemDoneQty()) / static_cast<float>(deliverable->ActionItemTotalQty());
    percentCompleteCell->Display(UI::CellButtonScript::Value(static_cast<double>(share)));
  } else {
    percentCompleteCell->Display(std::nullopt);
  }
  estHoursCell->Display(UI::CellButtonScript::Value(deliverable->EstimatedTime().TotalHours()));
  loggedHoursCell->Display(UI::CellButtonScript::Value(deliverable->LoggedTime().TotalHours()));
  estCostCell->Display(UI::CellButtonScript::Value(static_cast<double>(deliverable->EstimatedCosts())));
  loggedCostCell->Display(UI::CellButtonScript::Value(static_cast<double>(deliverable->LoggedCosts())));
  membersCountCell->Display(static_cast<int>(deliverable->ResponsibleMRIDList()->Count()));
  docsCountCell->Display(static_cast<int>(deliverable->DocList()->Count()));
  tasksCountCell->Display(*deliverable->ProjectTasksList());
  // Takes the same way as a member's click, so the tasks become the visible panel and, having just
  // been reset, are built at once.
  tasksCountCell->Click();
}

// An edit here would have no row to go to, so the text fields and date buttons are locked as well
// as blanked.
void LWDeliverableScreenScript::ShowEmpty() {
  SetCellsActive(false);
  createButton->Owner()->SetActive(false);
  for (const auto& field : {nameField, shortDescField, longDescField}) {
    field->SetText("");
    field->SetInteractable(false);
  }
  for (const auto& cell : {targetStartCell, dueCell}) {
    cell->Display(std::nullopt);
    cell->ButtonComponent()->SetInteractable(false);
  }
  detailsBar->SetOpen(false);
  detailsBar->SetInteractable(false);
}

Platform::Task<> LWDeliverableScreenScript::Create() {
  if (!isNew || !currentDeliverable_) co_return;
  const std::weak_ptr<LWDeliverableScreenScript> self = Self();
  const auto deliverable = currentDeliverable_;
  const auto project = Project();
  const auto totalBefore = project->ActionItemTotalQty();
  auto defaulting = Extensions::AddDefaultTask(deliverable, project);
  co_await std::move(defaulting);
  // The project counted the default task's item ahead of the insert; a failed insert takes it
  // back, so the total stays one that the stored items can reach.
  const auto raised = project->ActionItemTotalQty() - totalBefore;
  try {
    auto inserting = project->ProjectDeliverablesList()->Add(deliverable);
    auto loading = AppManager::Popups()->ShowLoading(std::move(inserting), true);
    co_await std::move(loading);
  } catch (...) {
    // Subtracts the raise from the total as it stands now instead of restoring totalBefore, so
    // changes made during the wait survive: raised from 5 to 6 and then moved to 8 by something
    // else, it goes back to 7.
    if (raised > 0) project->SetActionItemTotalQty(project->ActionItemTotalQty() - raised);
    throw;
  }
  const auto screen = self.lock();
  if (!screen) co_return;
  // The size before push_back is both the new row's index and the create option's position.
  // Inserting there moves the create option down by one: with 2 rows it goes from 2 to 3, and the
  // new row is selected at 2, where ShowDeliverable finds a stored row and clears isNew.
  const int option = static_cast<int>(deliverables_.size());
  deliverables_.push_back(deliverable);
  auto options = deliverableDropdown->Options();
  options.insert(options.begin() + option, Platform::OptionData{Extensions::GetNumberedName(*deliverable), nullptr});
  ReplaceOptions(*deliverableDropdown, options, option);
  auto showing = ShowDeliverable();
  co_await std::move(showing);
}

// The latest pick wins and the other date follows. A start of 12 May against a due of 10 May moves
// the due to 12 May; an equal, later or missing due is left alone.
void LWDeliverableScreenScript::StartPicked(Platform::DateTime date) {
  const auto deliverable = CurrentDeliverable();
  if (!deliverable) return;
  deliverable->SetTargetStartDate(date);
  if (deliverable->TargetDueDate() && *deliverable->TargetDueDate() < date) {
    deliverable->SetTargetDueDate(date);
    dueCell->Display(date);
  }
}

void LWDeliverableScreenScript::DuePicked(Platform::DateTime date) {
  const auto deliverable = CurrentDeliverable();
  if (!deliverable) return;
  deliverable->SetTargetDueDate(date);
  if (deliverable->TargetStartDate() && *deliverable->TargetStartDate() > date) {
    deliverable->SetTargetStartDate(date);
    targetStartCell->Display(date);
  }
}

// A new deliverable has no entry of its own in the drop-down, only the create option, so its name
// goes to the row and nowhere else.
void LWDeliverableScreenScript::Rename(const std::string& text) {
  const auto deliverable = CurrentDeliverable();
  if (!deliverable) return;
  deliverable->SetName(text);
  if (isNew) return;
  AppManager::Screens()->SetScreenTitle(text, true);
  const auto option = deliverableDropdown->Value();
  auto options = deliverableDropdown->Options();
  if (option < 0 || option >= static_cast<int>(options.size())) return;
  options[static_cast<std::size_t>(option)].Text = text;
  ReplaceOptions(*deliverableDropdown, options, option);
}

void LWDeliverableScreenScript::AddTask() {
  const auto deliverable = CurrentDeliverable();
  if (!deliverable) return;
  Platform::Forget(AppManager::Screens()->LoadScreen(
      ScreenName::LWTask, {Data::Arg(Project()), Data::Arg(deliverable->DisplayPosition()), Data::Arg(LastOption)}));
}

}  // namespace Kelvora::App::Screens::LW
