/*
 * Runs the screen where a member views, edits and creates the tasks of a project's deliverable.
 * OnScreenLoaded wires the cells, fields and buttons; after that two drop-downs drive the rest.
 * ShowDeliverable fills the task drop-down from the chosen deliverable, and ShowTask turns the
 * chosen option into currentTask and isNew, which the edit handlers and list openers read. A new
 * task stays off the deliverable's list until Create adds it. Estimates count twice, on the task
 * and within its deliverable's totals, so an edit to a stored task changes both. Coroutines and
 * callbacks hold the screen weakly, because it can be destroyed while they wait.
 */
#include "Kelvora.App.Screens/LW/LWTaskScreenScript.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/Popups/DocumentPopupScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Core/TimeSpan.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::Screens::LW {

using Client::DbStatusMasterKeys;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDocs;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectTasks;
using UI::CellButtonScript;
using UI::LW::ActionItemScript;
using UI::LW::TaskActivityItemScript;
using UI::LW::TaskDocumentItemScript;
using UI::LW::TaskMemberItemScript;

namespace {

// The text as a number that is finite and not negative (none otherwise).
std::optional<double> ReadAmount(const std::string& value) {
  const auto number = Platform::TryParseDouble(value);
  // NaN compares false with 0, so the finite test is what refuses it. Zero itself is accepted.
  if (!number || !std::isfinite(*number) || *number < 0) return std::nullopt;
  return number;
}

// a + b - c in ticks, when every step stays within a duration.
std::optional<std::int64_t> TicksSum(std::int64_t a, std::int64_t b, std::int64_t c) {
  // The builtins report overflow instead of wrapping. With a = 100, b = 50 and c = 30 the result
  // is 120. When a is the largest 64-bit value and b and c are both 1, the first step already
  // overflows, so the result is none although the final sum would fit.
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum) || __builtin_sub_overflow(sum, c, &sum)) return std::nullopt;
  return sum;
}

}  // namespace

// shared_from_this yields the base type, hence the cast. It needs the screen to be owned by a
// shared_ptr already, so it cannot be used from a constructor.
std::shared_ptr<LWTaskScreenScript> LWTaskScreenScript::Self() {
  return std::static_pointer_cast<LWTaskScreenScript>(shared_from_this());
}

// Estimated costs are kept in single precision, so the limit is FLT_MAX, about 3.4e38: "1e39"
// parses as a double but is refused here. Negative and non-finite text fails earlier, in
// ReadAmount.
bool LWTaskScreenScript::IsFloat(const std::string& value) {
  const auto number = ReadAmount(value);
  return number && *number <= static_cast<double>(FLT_MAX);
}

// A number can pass IsFloat and still be far too large as a duration, so the tick count is tested
// as well. Passing IsFloat also guarantees that ReadAmount has a value to dereference.
bool LWTaskScreenScript::IsHours(const std::string& value) {
  if (!IsFloat(value)) return false;
  const double ticks = std::round(*ReadAmount(value) * static_cast<double>(Platform::TimeSpan::TicksPerHour));
  // The constant is 2^63, one more than the largest 64-bit tick count. The comparison is strict
  // because 2^63 itself no longer fits.
  return ticks < 9.2233720368547758e18;
}

// The order of the steps matters: the cells are initialized, the create option's text is read, the
// task options are built, the requested task is selected, and then it is shown. The third
// argument, when there is one, is the display position of the task to open; without it the
// position is 0.
Platform::Task<> LWTaskScreenScript::OnScreenLoaded(const Data::Args& data) {
  taskPosition_ = 0;
  if (data.Count() > 2) (void)data[2].TryGet(taskPosition_);
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  auto loading = LWDeliverableBaseScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  // The screen may be gone after any wait, and touching a member would then use a destroyed
  // object. The same test follows the other waits of this method for that reason.
  if (!self.lock()) co_return;

  // Evaluated when called, so it reports what is shown at that moment. The task position is the
  // third value, the same place from which OnScreenLoaded reads it, so coming back reopens the
  // same task.
  std::function<std::vector<Data::Arg>()> returnData = [self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    if (!screen) return {};
    return {Data::Arg(screen->Project()), Data::Arg(screen->ShownPosition()), Data::Arg(screen->ShownTaskPosition())};
  };
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(std::move(returnData));

  // The member's running task, read once: the activity rule does not follow later changes.
  auto activity = AppManager::Projects()->UpdateCurrentActivity();
  (void)co_await std::move(activity);
  // The running task has to be known before the first ShowTask, because MayStartActivity consults
  // it there to enable the add button of the activity cell.
  if (!self.lock()) co_return;
  auto cells = InitializeCells();
  co_await std::move(cells);
  if (!self.lock()) co_return;

  // IsHours must come first: it ensures that the text is a number and that TotalFits can convert
  // it to a duration.
  estHoursCell->InputField()->AddValidityTest([self](const std::string& text) {
    const auto screen = self.lock();
    return screen && IsHours(text) && screen->TotalFits(*ReadAmount(text));
  });
  tokens_.push_back(estHoursCell->InputField()->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->HoursEdited(text);
  }));
  estCostCell->InputField()->AddValidityTest([self](const std::string& text) {
    const auto screen = self.lock();
    if (!screen || !IsFloat(text)) return false;
    // The deliverable's total is a single-precision column too.
    const auto& task = screen->currentTask;
    // The old estimate is already part of the deliverable's total, so it is taken out. With a
    // total of 500 and a task going from 200 to 300, the new total is 500 + 300 - 200 = 600. A new
    // task is not in the total yet and counts as 0. The sum is made in double, so exceeding the
    // float range can be detected.
    const auto& deliverable = screen->CurrentDeliverable();
    if (!task || !deliverable) return true;
    const double old = screen->isNew ? 0.0 : static_cast<double>(task->EstimatedCosts());
    const double total = static_cast<double>(deliverable->EstimatedCosts()) + *ReadAmount(text) - old;
    return std::abs(total) <= static_cast<double>(FLT_MAX);
  });
  tokens_.push_back(estCostCell->InputField()->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->CostEdited(text);
  }));

  const auto fieldScript = taskDropdown->Owner()->GetComponent<UI::FieldScript>();
  if (!fieldScript) throw Platform::InvalidOperationException("The task drop-down has no field.");
  auto reading = fieldScript->GetField();
  const auto field = co_await std::move(reading);
  if (!self.lock()) co_return;
  // Read before ShowDeliverable runs, since that method appends this text as the last option.
  createTaskOption = field->Value1().value_or("");

  auto building = ShowDeliverable();
  co_await std::move(building);
  if (!self.lock()) co_return;
  // Set without notifying, and before the handler below is subscribed, so the choice does not
  // start a second ShowTask beside the one awaited further down.
  taskDropdown->SetValueWithoutNotify(TaskOptionOfPosition(taskPosition_));
  taskDropdown->RefreshShownValue();
  tokens_.push_back(taskDropdown->OnValueChanged().Subscribe([self](int) {
    if (const auto screen = self.lock()) screen->OnTaskPicked();
  }));
  // Until this is set, ShowDeliverable stops after filling the options, which left the choice of
  // the requested task to this method. From here on, changing the deliverable also selects and
  // shows a task.
  initialized = true;
  auto showing = ShowTask();
  co_await std::move(showing);
  if (!self.lock()) co_return;

  tokens_.push_back(nameField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->Rename(text);
  }));
  tokens_.push_back(descriptionField->OnEndEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->currentTask) screen->currentTask->SetDescription(text);
  }));

  // The add row reports a new item through this callback, and the list and its done/total count
  // are rebuilt from the task.
  actionItemAddRow->Initialize([self] {
    if (const auto screen = self.lock()) screen->RefreshActionItems();
  });
  // After a member is added the old rows are dropped first, so the click at the end opens a
  // freshly built list. The count is refreshed too, as is the right to start an activity, which
  // depends on membership.
  auto members = memberAddRow->Initialize(Project(), [self] {
    const auto screen = self.lock();
    if (!screen) return;
    screen->membersDisplay->ResetDisplay();
    screen->RefreshMemberCountAndActivity();
    screen->membersCountCell->Click();
  });
  co_await std::move(members);
  if (!self.lock()) co_return;

  tokens_.push_back(createButton->OnClick().Subscribe([self] {
    const auto screen = self.lock();
    // Create is a coroutine and a click handler cannot await it, so its task is let go. Create
    // repeats the isNew test itself.
    if (screen && screen->isNew) Platform::Forget(screen->Create());
  }));
  tokens_.push_back(criticalToggle->OnValueChanged().Subscribe([self](bool on) {
    const auto screen = self.lock();
    if (screen && screen->currentTask) screen->currentTask->SetIsCriticalPath(on);
  }));
}

// Initializes the cells one after another. The count cells with an add button take two callbacks:
// the first opens the list, the second adds an entry. The callbacks look up currentTask when they
// run, so they need no renewal when another task is shown.
Platform::Task<> LWTaskScreenScript::InitializeCells() {
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  for (const auto& cell : {estHoursCell, estCostCell}) {
    auto initializing = cell->Initialize();
    co_await std::move(initializing);
    if (!self.lock()) co_return;
  }
  // The status is display only, so there is no click action.
  auto status = statusCell->Initialize(nullptr);
  co_await std::move(status);
  if (!self.lock()) co_return;
  auto activity = activityCountCell->Initialize(
      [self] {
        if (const auto screen = self.lock()) screen->OpenActivity();
      },
      [self] {
        if (const auto screen = self.lock()) screen->StartActivity();
      });
  co_await std::move(activity);
  if (!self.lock()) co_return;
  auto items = actionItemsCell->Initialize([self] {
    if (const auto screen = self.lock()) screen->OpenActionItems();
  });
  co_await std::move(items);
  if (!self.lock()) co_return;
  auto docs = docsCountCell->Initialize(
      [self] {
        if (const auto screen = self.lock()) screen->OpenDocuments();
      },
      [self] {
        if (const auto screen = self.lock()) screen->AddDocument();
      });
  co_await std::move(docs);
  if (!self.lock()) co_return;
  auto members = membersCountCell->Initialize(
      [self] {
        if (const auto screen = self.lock()) Platform::Forget(screen->OpenMembers());
      },
      [self] {
        if (const auto screen = self.lock()) Platform::Forget(screen->AddMember());
      });
  co_await std::move(members);
  if (!self.lock()) co_return;
  // The first callback supplies the current date when the cell asks for it, and the second
  // receives the picked one. No task and a task without a date both give none.
  auto start = targetStartCell->Initialize(
      [self]() -> std::optional<Platform::DateTime> {
        const auto screen = self.lock();
        if (!screen || !screen->currentTask) return std::nullopt;
        return screen->currentTask->TargetStartDate();
      },
      [self](Platform::DateTime date) {
        if (const auto screen = self.lock()) screen->StartPicked(date);
      });
  co_await std::move(start);
  if (!self.lock()) co_return;
  auto due = dueCell->Initialize(
      [self]() -> std::optional<Platform::DateTime> {
        const auto screen = self.lock();
        if (!screen || !screen->currentTask) return std::nullopt;
        return screen->currentTask->TargetDueDate();
      },
      [self](Platform::DateTime date) {
        if (const auto screen = self.lock()) screen->DuePicked(date);
      });
  co_await std::move(due);
}

// Collects the tasks the member may view into local lists and assigns the members only after the
// last wait. A call that was overtaken or outlived its screen therefore changes nothing, and tasks
// and the drop-down options stay in step.
Platform::Task<> LWTaskScreenScript::ShowDeliverable() {
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  // Picking another deliverable during a wait starts a newer call and raises the counter. The
  // older call sees the difference and stops before it overwrites the newer result.
  const int generation = ++deliverableGeneration_;
  const auto option = deliverableDropdown->Value();
  // Taken before the waits, because a ShowTask running meanwhile can change isNew.
  const bool wasNew = isNew;
  std::vector<TaskPtr> listed;
  std::vector<std::string> options;
  bool add = false;
  DeliverablePtr deliverable;
  if (option >= 0 && option < static_cast<int>(deliverables_.size())) {
    deliverable = deliverables_[static_cast<std::size_t>(option)];
    auto sorting = Extensions::Sort(deliverable->ProjectTasksList()->TypedGetActive());
    const auto sorted = co_await std::move(sorting);
    for (const auto& task : sorted) {
      auto asking = Extensions::GetPermissions(task);
      const auto flags = co_await std::move(asking);
      if (!self.lock() || generation != deliverableGeneration_) co_return;
      // A hidden task is left out of both lists, so that option i still stands for tasks[i].
      if (!Client::HasFlag(flags, Client::PermissionsFlags::View)) continue;
      listed.push_back(task);
      options.push_back(Extensions::GetNumberedName(*task));
    }
    auto asking = Extensions::GetPermissions(deliverable->ProjectTasksList());
    const auto flags = co_await std::move(asking);
    if (!self.lock() || generation != deliverableGeneration_) co_return;
    add = Client::HasFlag(flags, Client::PermissionsFlags::Add);
    // Appended last, so its index equals the number of listed tasks. ShowTask recognizes the
    // create option by that index.
    if (add) options.push_back(createTaskOption);
  }
  currentDeliverable_ = deliverable;
  tasks = std::move(listed);
  hasCreateTaskOption_ = add;
  // With three tasks and Add, an open new-task form moves to option 3; in other cases option 0 is
  // chosen. Option 0 is the create option when no task is listed but Add is held, and stands for
  // nothing when neither applies, in which case ShowTask shows the empty form.
  const bool keepNew = add && wasNew;
  taskDropdown->ClearOptions();
  taskDropdown->AddOptions(options);
  taskDropdown->RefreshShownValue();
  if (!initialized) co_return;

  // The new-task form stays when the member may add tasks here; otherwise the first task.
  taskDropdown->SetValueWithoutNotify(keepNew ? static_cast<int>(tasks.size()) : 0);
  taskDropdown->RefreshShownValue();
  auto showing = ShowTask();
  co_await std::move(showing);
}

// Fills the form from the selected option. With three listed tasks, options 0 to 2 are stored
// tasks and 3 is the new task, provided the member holds Add; anything else empties the form.
Platform::Task<> LWTaskScreenScript::ShowTask() {
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  // Works like the counter in ShowDeliverable: a later pick makes this call stop at its next
  // check, so an earlier task cannot fill the form over a later one.
  const int generation = ++taskGeneration_;
  const auto deliverable = CurrentDeliverable();
  const auto option = taskDropdown->Value();
  const auto listed = static_cast<int>(tasks.size());
  // The create option exists only with Add: without it nothing listed shows an empty form.
  isNew = deliverable && hasCreateTaskOption_ && option == listed;
  if (!isNew && (option < 0 || option >= listed)) {
    // Cleared before the form is emptied, so edit handlers and list openers that still fire return
    // at their null test.
    currentTask = nullptr;
    ShowEmptyTask();
    co_return;
  }
  TaskPtr task;
  if (isNew) {
    task = DbProjectTasks::Create(*AppManager::Database()->Client(), DbStatusMasterKeys::Active);
    // A new task starts with the deliverable's own dates, which the member can then change.
    task->SetTargetStartDate(deliverable->TargetStartDate());
    task->SetTargetDueDate(deliverable->TargetDueDate());
    AppManager::Screens()->SetScreenTitle(false);
  } else {
    task = tasks[static_cast<std::size_t>(option)];
    auto updating = AppManager::Database()->Client()->Update(task, 1);
    co_await std::move(updating);
    // Leaving here keeps currentTask as it was; the newer call sets it.
    if (!self.lock() || generation != taskGeneration_) co_return;
    AppManager::Screens()->SetScreenTitle(Extensions::GetNumberedName(*task), true);
  }
  currentTask = task;
  // A local copy, since isNew can change during the waits below while this call needs one
  // consistent answer.
  const bool creating = isNew;

  // A new task has no permission set yet (it would grant nothing and hide the form): its form
  // takes the member's rights on the deliverable's tasks, which include Add here.
  std::shared_ptr<Client::IPermissioned> governing = task;
  if (creating) governing = deliverable->ProjectTasksList();
  auto own = Extensions::SetUIPermissions(governing, {nameField, descriptionField, targetStartCell, dueCell,
                                                      estHoursCell, estCostCell, actionItemAddRow, memberAddRow,
                                                      criticalToggle});
  co_await std::move(own);
  if (!self.lock() || generation != taskGeneration_) co_return;
  // The activity cell belongs to the part of the screen that is hidden for a new task, so its
  // rights are asked for stored tasks only.
  if (!creating) {
    auto activityRights = Extensions::SetUIPermissions(task->ProjectActivityList(), {activityCountCell});
    co_await std::move(activityRights);
    if (!self.lock() || generation != taskGeneration_) co_return;
  }
  // Documents belong to the project and a task holds just their row ids, so the project's list
  // decides the rights.
  auto docRights = Extensions::SetUIPermissions(Project()->ProjectDocsList(), {docsCountCell});
  co_await std::move(docRights);
  if (!self.lock() || generation != taskGeneration_) co_return;

  // Shows or hides the holder of everything that makes sense only for a stored task, such as
  // logged hours and the lists.
  SetCellsActive(!creating);
  nameField->SetText(task->Name().value_or(""));
  descriptionField->SetText(task->Description().value_or(""));
  createButton->Owner()->SetActive(false);
  targetStartCell->Display(task->TargetStartDate());
  dueCell->Display(task->TargetDueDate());
  estHoursCell->Display(CellButtonScript::Value(task->EstimatedTime().TotalHours()));
  estCostCell->Display(CellButtonScript::Value(static_cast<double>(task->EstimatedCosts())));
  // Set without notifying, as the toggle's handler would otherwise write the value back to the
  // task.
  criticalToggle->SetIsOnWithoutNotify(task->IsCriticalPath());
  // For a new task the details are open and the bar is locked, so the description stays in view. A
  // stored task starts with them closed.
  detailsBar->SetInteractable(!creating);
  detailsBar->SetOpen(creating);

  if (creating) {
    // Both text fields take input for a new task, whatever the permission step above or an earlier
    // ShowEmptyTask left them at.
    nameField->SetInteractable(true);
    descriptionField->SetInteractable(true);
    co_return;
  }
  // Rows built for the previous task must not remain. The action items are reset in
  // RefreshActionItems, which also clicks their cell, so that list is the one opened for a newly
  // shown task.
  membersDisplay->ResetDisplay();
  activityDisplay->ResetDisplay();
  docsDisplay->ResetDisplay();
  RefreshActionItems();
  dateStartedCell->Display(task->ActualStartDate());
  dateCompletedCell->Display(task->DateDelivered());
  loggedHoursCell->Display(CellButtonScript::Value(task->LoggedTime().TotalHours()));
  loggedCostCell->Display(CellButtonScript::Value(static_cast<double>(task->LoggedCosts())));
  // The add rows keep their own task, so they have to be pointed at the new one or they would go
  // on adding to the previous one.
  actionItemAddRow->SetCurrentTask(task);
  RefreshMemberCountAndActivity();
  memberAddRow->SetCurrentTask(task);
  activityCountCell->Display(*task->ProjectActivityList());
  statusCell->Display(CellButtonScript::Value(TovixTools::Utils::ToStringSpaced(task->Status())));
  RefreshDocsCount();
}

// Blanks and locks the form when there is neither a task to show nor a right to create one.
// ShowTask and its permission step bring the controls back once a task is selected.
void LWTaskScreenScript::ShowEmptyTask() {
  SetCellsActive(false);
  createButton->Owner()->SetActive(false);
  for (const auto& field : {nameField, descriptionField}) {
    field->SetText("");
    field->SetInteractable(false);
  }
  for (const auto& cell : {targetStartCell, dueCell}) {
    cell->Display(std::nullopt);
    cell->ButtonComponent()->SetInteractable(false);
  }
  for (const auto& cell : {estHoursCell, estCostCell}) {
    cell->Display(std::nullopt);
    cell->ButtonComponent()->SetInteractable(false);
  }
  criticalToggle->SetIsOnWithoutNotify(false);
  criticalToggle->SetInteractable(false);
  detailsBar->SetOpen(false);
  detailsBar->SetInteractable(false);
}

// The loading popup covers the wait while the task is fetched and its permissions are read.
void LWTaskScreenScript::OnTaskPicked() {
  auto showing = ShowTask();
  Platform::Forget(AppManager::Popups()->ShowLoading(std::move(showing), true));
}

// Display positions need not match option indexes, since tasks without the View right are left
// out. With listed positions 1, 4 and 7, position 4 gives option 1, while position 5 is not found
// and gives option 0.
int LWTaskScreenScript::TaskOptionOfPosition(std::int32_t position) const {
  if (position == LastOption) return LastOption;  // the drop-down keeps it to its last option
  for (std::size_t i = 0; i < tasks.size(); ++i)
    if (tasks[i]->DisplayPosition() == position) return static_cast<int>(i);
  return 0;
}

// The reverse of TaskOptionOfPosition. The create option and an empty list have no task position
// and give LastOption, which leads back to the last option when the screen is reopened.
std::int32_t LWTaskScreenScript::ShownTaskPosition() const {
  const int option = taskDropdown ? taskDropdown->Value() : 0;
  if (option >= 0 && option < static_cast<int>(tasks.size()))
    return tasks[static_cast<std::size_t>(option)]->DisplayPosition();
  return LastOption;
}

// Stores the task being entered, adds its estimates to the deliverable, and turns the form into
// that of a stored task.
Platform::Task<> LWTaskScreenScript::Create() {
  const auto deliverable = CurrentDeliverable();
  if (!isNew || !currentTask || !deliverable) co_return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  // Kept locally, because another task may be selected during the insert while the totals must
  // still use this one.
  const auto task = currentTask;
  // A second try after a failed insert keeps the one item of the first.
  if (task->ActionItemsList()->Count() == 0) Extensions::AddDefaultActionItem(task, Project(), deliverable);
  auto inserting = deliverable->ProjectTasksList()->Add(task);
  auto loading = AppManager::Popups()->ShowLoading(std::move(inserting), true);
  // An exception from this wait ends the method before the totals or the drop-down change, and
  // isNew stays set, so the button can be used again.
  co_await std::move(loading);
  // Stored: the estimates entered on the form join the deliverable's totals once, whatever
  // becomes of the screen.
  deliverable->SetEstimatedTime(deliverable->EstimatedTime() + task->EstimatedTime());
  deliverable->SetEstimatedCosts(deliverable->EstimatedCosts() + task->EstimatedCosts());
  const auto screen = self.lock();
  // If another task was chosen meanwhile, the list and the drop-down may belong to a different
  // deliverable, so they are left alone.
  if (!screen || currentTask != task) co_return;
  const int option = static_cast<int>(tasks.size());
  tasks.push_back(task);
  auto options = taskDropdown->Options();
  // The new task takes the place of the create option, which moves down by one. With three tasks
  // listed it becomes option 3 and the create option 4. The tasks list has grown as well, so
  // ShowTask now sees option 3 as a stored task.
  options.insert(options.begin() + std::min<std::ptrdiff_t>(option, static_cast<std::ptrdiff_t>(options.size())),
                 Platform::OptionData{Extensions::GetNumberedName(*task), nullptr});
  ReplaceOptions(*taskDropdown, options, option);
  auto showing = ShowTask();
  co_await std::move(showing);
}

// Keeps the start from falling after the due date by moving the due date along. With days 10 to 12
// set, picking 15 as the start makes both 15. A missing due date stays missing.
void LWTaskScreenScript::StartPicked(Platform::DateTime date) {
  const auto task = currentTask;
  if (!task) return;
  task->SetTargetStartDate(date);
  if (task->TargetDueDate() && *task->TargetDueDate() < date) {
    task->SetTargetDueDate(date);
    dueCell->Display(date);
  }
}

// The mirror of StartPicked: a due date before the start pulls the start back to the same day.
void LWTaskScreenScript::DuePicked(Platform::DateTime date) {
  const auto task = currentTask;
  if (!task) return;
  task->SetTargetDueDate(date);
  if (task->TargetStartDate() && *task->TargetStartDate() > date) {
    task->SetTargetStartDate(date);
    targetStartCell->Display(date);
  }
}

void LWTaskScreenScript::Rename(const std::string& text) {
  const auto task = currentTask;
  if (!task) return;
  task->SetName(text);
  // For a new task the selected option is the create option, and going on would overwrite its text
  // with the task's name.
  if (isNew) return;
  AppManager::Screens()->SetScreenTitle(text, true);
  const auto option = taskDropdown->Value();
  auto options = taskDropdown->Options();
  if (option < 0 || option >= static_cast<int>(options.size())) return;
  options[static_cast<std::size_t>(option)].Text = text;
  ReplaceOptions(*taskDropdown, options, option);
}

// Tells whether the deliverable's total still fits a duration once this task's estimate is
// replaced. It is true when there is no task or deliverable, as HoursEdited then changes nothing.
bool LWTaskScreenScript::TotalFits(double hours) const {
  const auto& deliverable = CurrentDeliverable();
  if (!currentTask || !deliverable) return true;
  const auto ticks = Platform::TimeSpan::FromHours(hours).Ticks();
  const auto old = isNew ? 0 : currentTask->EstimatedTime().Ticks();
  return TicksSum(deliverable->EstimatedTime().Ticks(), ticks, old).has_value();
}

// Replaces the task's estimate and moves the deliverable's total by the difference: a total of 10
// hours and a task going from 2 to 5 gives 10 + 5 - 2 = 13.
void LWTaskScreenScript::HoursEdited(const std::string& text) {
  const auto task = currentTask;
  const auto deliverable = CurrentDeliverable();
  if (!task || !deliverable || !IsHours(text)) return;
  // Must be read before the new value is set, or the difference would be zero.
  const auto old = task->EstimatedTime();
  const auto now = Platform::TimeSpan::FromHours(*ReadAmount(text));
  task->SetEstimatedTime(now);
  estHoursCell->Display(CellButtonScript::Value(now.TotalHours()));
  // A new task's hours join the total in Create, so adding them here would count them twice.
  if (isNew) return;
  if (const auto total = TicksSum(deliverable->EstimatedTime().Ticks(), now.Ticks(), old.Ticks()))
    deliverable->SetEstimatedTime(Platform::TimeSpan::FromTicks(*total));
}

void LWTaskScreenScript::CostEdited(const std::string& text) {
  const auto task = currentTask;
  const auto deliverable = CurrentDeliverable();
  if (!task || !deliverable || !IsFloat(text)) return;
  const float old = task->EstimatedCosts();
  const auto now = static_cast<float>(*ReadAmount(text));
  task->SetEstimatedCosts(now);
  estCostCell->Display(CellButtonScript::Value(static_cast<double>(now)));
  // As with the hours, only the difference is added, and a new task's costs wait for Create.
  if (!isNew) deliverable->SetEstimatedCosts(deliverable->EstimatedCosts() + (now - old));
}

// --- the lists under the task ---

void LWTaskScreenScript::RefreshActionItems() {
  const auto task = currentTask;
  if (!task || isNew) return;
  // The old rows go first, so the click below builds the list from the current items. With two of
  // five items done the cell reads "2/5".
  actionItemsDisplay->ResetDisplay();
  int done = 0;
  const auto items = task->ActionItemsList()->Snapshot();
  for (const auto& item : items)
    if (item.Done()) ++done;
  actionItemsCell->Display(
      CellButtonScript::Value(Platform::Format("{0}/{1}", done, static_cast<int>(items.size()))));
  actionItemsCell->Click();
}

// Both values depend on the task's responsible members: adding the current member can enable the
// add button of the activity cell, and removing them can disable it.
void LWTaskScreenScript::RefreshMemberCountAndActivity() {
  const auto task = currentTask;
  if (!task) return;
  membersCountCell->Display(static_cast<int>(task->ResponsibleMRIDList()->Count()));
  activityCountCell->SetAddInteractable(MayStartActivity());
}

// An activity can start on a stored task that is not completed, by a current member who is among
// its responsible members, while no other activity task is running.
bool LWTaskScreenScript::MayStartActivity() const {
  const auto task = currentTask;
  if (!task || isNew || task->Status() == DbStatusMasterKeys::Completed) return false;
  const auto member = AppManager::Members()->Current();
  if (!member || !task->ResponsibleMRIDList()->Contains(member->MemberRoleID())) return false;
  return AppManager::Projects()->CurrentActivityTask() == nullptr;
}

void LWTaskScreenScript::RefreshDocsCount() {
  if (const auto task = currentTask) docsCountCell->Display(static_cast<int>(task->DocList()->Count()));
}

// Builds the member rows and passes a callback that refreshes the count when the list reports a
// change.
Platform::Task<> LWTaskScreenScript::InitMembers(TaskMemberItemScript& display) {
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  auto building = display.Initialize(currentTask, membersCountCell->FieldScript(), [self] {
    if (const auto screen = self.lock()) screen->RefreshMemberCountAndActivity();
  });
  co_await std::move(building);
  if (!self.lock()) co_return;
  // Below the member rows.
  memberAddRow->Owner()->SetSiblingIndex(std::numeric_limits<std::size_t>::max());
}

Platform::Task<> LWTaskScreenScript::OpenMembers() {
  if (!currentTask || isNew) co_return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  using List = UI::LW::Base::ProjectItemScript<DbProjectTasks, std::shared_ptr<DbProjectMembers>, TaskMemberItemScript>;
  // This lambda is not a coroutine: it returns the task of InitMembers, so its captures are not
  // needed once that call has started. InitMembers also places the add row, which is why the
  // members need their own build step.
  std::function<Platform::Task<>(List&)> build = [self](List& list) -> Platform::Task<> {
    const auto screen = self.lock();
    if (!screen) return Platform::Task<>::CompletedTask();
    return screen->InitMembers(static_cast<TaskMemberItemScript&>(list));
  };
  auto opening =
      OnClickCountCell<DbProjectTasks, std::shared_ptr<DbProjectMembers>, TaskMemberItemScript>(membersDisplay, build);
  co_await std::move(opening);
}

Platform::Task<> LWTaskScreenScript::AddMember() {
  if (!currentTask || isNew) co_return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  auto opening = OpenMembers();
  co_await std::move(opening);
  if (!self.lock()) co_return;
  // The cell is switched on whatever state the opening left it in, so the list is open when the
  // add row is selected.
  membersCountCell->SetIsOn(true);
  memberAddRow->Select();
}

void LWTaskScreenScript::OpenActionItems() {
  if (!currentTask || isNew) return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  using List = UI::LW::Base::ProjectItemScript<DbProjectTasks, int, ActionItemScript>;
  // The task is captured when the cell is clicked, so the list is built for that task even if the
  // selection changes before this runs.
  std::function<Platform::Task<>(List&)> build = [self, task = currentTask](List& list) -> Platform::Task<> {
    const auto screen = self.lock();
    if (!screen) return Platform::Task<>::CompletedTask();
    return list.Initialize(task, screen->actionItemsCell->FieldScript(), [self] {
      if (const auto alive = self.lock()) alive->RefreshActionItems();
    });
  };
  Platform::Forget(OnClickCountCell<DbProjectTasks, int, ActionItemScript>(actionItemsDisplay, build));
}

void LWTaskScreenScript::OpenDocuments() {
  if (!currentTask || isNew) return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  using List = UI::LW::Base::ProjectItemScript<DbProjectTasks, std::shared_ptr<DbProjectDocs>, TaskDocumentItemScript>;
  std::function<Platform::Task<>(List&)> build = [self, task = currentTask](List& list) -> Platform::Task<> {
    const auto screen = self.lock();
    if (!screen) return Platform::Task<>::CompletedTask();
    return list.Initialize(task, screen->docsCountCell->FieldScript(), [self] {
      // Only the count is refreshed here, so the open list is not rebuilt by its own change.
      if (const auto alive = self.lock()) alive->RefreshDocsCount();
    });
  };
  Platform::Forget(
      OnClickCountCell<DbProjectTasks, std::shared_ptr<DbProjectDocs>, TaskDocumentItemScript>(docsDisplay, build));
}

void LWTaskScreenScript::OpenActivity() {
  if (!currentTask || isNew) return;
  Platform::Forget(OnClickCountCell<DbProjectTasks, std::shared_ptr<DbProjectActivity>, TaskActivityItemScript>(
      currentTask, activityCountCell, activityDisplay));
}

void LWTaskScreenScript::StartActivity() {
  // Tested again because the button's state dates from the last refresh. A true result also
  // guarantees that currentTask is set.
  if (!MayStartActivity()) return;
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWEnterActivity, {Data::Arg(currentTask)}));
}

void LWTaskScreenScript::AddDocument() {
  if (!currentTask || isNew) return;
  // The row is just a holder for what the popup collects; LinkDocument decides whether it is
  // stored or an existing row is used instead.
  const auto document = Client::DbRow::Create<DbProjectDocs>(DbStatusMasterKeys::Active);
  const auto popup = AppManager::Popups()->Show<UI::Popups::DocumentPopupScript>();
  popup->Initialize("Add Document", document, true);
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  // Closed without confirming: the row is dropped and nothing is written.
  documentToken_ = popup->OnClose().Subscribe([self, document](bool confirmed) {
    const auto screen = self.lock();
    if (screen && confirmed) Platform::Forget(screen->LinkDocument(document));
  });
}

// Looks for a row to reuse in three steps: an active one with the same link and name, then one of
// any status with the same link, and last the entered row, which is stored. Entering link A as
// "Plan" when A exists as "Draft" reuses that row and renames it "Plan".
Platform::Task<> LWTaskScreenScript::LinkDocument(std::shared_ptr<DbProjectDocs> entered) {
  if (!entered) throw Platform::ArgumentNullException("entered");
  const auto task = currentTask;
  if (!task || isNew) co_return;
  const std::weak_ptr<LWTaskScreenScript> self = Self();
  const auto docs = Project()->ProjectDocsList();
  // Link and name are copied and captured by value, as the queries run across waits.
  const auto url = entered->URL();
  const auto name = entered->Name();

  std::shared_ptr<DbProjectDocs> document;
  auto same = docs->GetActive([url, name](const DbProjectDocs& doc) { return doc.URL() == url && doc.Name() == name; });
  const auto active = co_await std::move(same);
  if (!active.empty()) document = active.front();
  if (!document) {
    auto ofLink = docs->Get([url](const DbProjectDocs& doc) { return doc.URL() == url; });
    const auto anyStatus = co_await std::move(ofLink);
    if (!anyStatus.empty()) {
      document = anyStatus.front();
      // The row may be inactive, so it is activated before it takes the entered name.
      auto activating = Client::PermissionUtils::Activate(*AppManager::Database()->Client(), document);
      co_await std::move(activating);
      document->SetName(name);
    }
  }
  if (!document) {
    auto storing = docs->Add(entered);
    co_await std::move(storing);
    document = entered;
  }
  // A document the task lists already is not counted twice.
  if (!task->DocList()->Contains(document->RowID())) task->DocList()->Add(document->RowID());
  // The link is already made on the captured task, so it holds even if the screen closed or moved
  // on. Just the display depends on this test.
  const auto screen = self.lock();
  if (!screen || currentTask != task) co_return;
  RefreshDocsCount();
  docsDisplay->ResetDisplay();
  docsCountCell->Click();
}

void LWTaskScreenScript::OnDestroy() {
  // This subscription is kept apart from tokens_, so it is released here, before the base class
  // cleans up.
  documentToken_ = {};
  LWDeliverableBaseScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LW
