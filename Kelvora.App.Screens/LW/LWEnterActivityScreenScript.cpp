/*
 * Times one activity of a task: the form edits its start, end, cost and description, and Start,
 * Post and Cancel move it through its states. OnScreenLoaded takes the task and an optional
 * activity, or makes an Inactive row, and hands it to actionItemsDisplay; the other methods read
 * it back through Activity(). The three button actions hold the screen weakly and share busy_, so
 * one runs at a time. CheckStart decides whether StartSteps may run, which stores the activity and
 * records it with the member's task.
 */
#include "Kelvora.App.Screens/LW/LWEnterActivityScreenScript.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::Screens::LW {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectTasks;

namespace {

// Rests on the numeric order of the status keys: values above zero count as running, zero and
// below do not.
bool Running(const DbProjectActivity& activity) { return static_cast<int>(activity.Status()) > 0; }

// The field's value of a stored time: the local clock time with its offset.
Platform::DateTimeOffset Shown(Platform::DateTime time) { return Platform::DateTimeOffset(time.ToLocalTime()); }

// Times are kept as local ones, as rows read from the service hold them; a row made on this
// device may hold UTC: they are compared as instants.
Platform::DateTime Local(Platform::DateTime time) { return time.ToLocalTime(); }
// A value already in UTC is returned as it is. In a zone two hours ahead of UTC, 12:00 local and
// 10:00 UTC give the same instant, although their clock readings differ.
Platform::DateTime Instant(Platform::DateTime time) {
  return time.Kind() == Platform::DateTimeKind::Utc ? time : time.ToUniversalTime();
}

// A cost as the member types it: a single-precision number, "," allowed between thousands.
std::optional<float> ParseCost(std::string text) {
  // Commas go wherever they stand, so "1,234.5" gives 1234.5 and "1,2" gives 12.
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  const auto value = Platform::TryParseDouble(text);
  // The range is tested on the double, before the cast: 1e39 is a finite double but lies beyond
  // float, and casting it would be undefined. NaN and infinity are refused as well.
  if (!value || !std::isfinite(*value) || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*value);
}

}  // namespace

std::shared_ptr<LWEnterActivityScreenScript> LWEnterActivityScreenScript::Self() {
  return std::static_pointer_cast<LWEnterActivityScreenScript>(shared_from_this());
}

// The list display is the one holder of the activity, which is why StartSteps can swap the row in
// a single place. The result is null without the display, so callers test it.
LWEnterActivityScreenScript::ActivityPtr LWEnterActivityScreenScript::Activity() const {
  return actionItemsDisplay ? actionItemsDisplay->Activity() : nullptr;
}

Platform::Task<> LWEnterActivityScreenScript::OnScreenLoaded(const Data::Args& data) {
  task = Extensions::Extract<TaskPtr>(data);
  if (!projectNameText || !deliverableNameText || !taskNameText || !startTimeField || !endTimeField ||
      !durationText || !costField || !descriptionField || !actionItemsDisplay || !startButton || !postButton ||
      !cancelButton)
    throw Platform::InvalidOperationException("The activity screen is missing a control.");
  if (!task) throw Platform::ArgumentNullException("task");
  const auto deliverable = task->DbParent();
  const auto project = deliverable ? deliverable->DbParent() : nullptr;
  if (!project) throw Platform::InvalidOperationException("The task is not held by its deliverable and project.");
  const std::weak_ptr<LWEnterActivityScreenScript> self = Self();

  projectNameText->SetText(project->Name().value_or(""));
  deliverableNameText->SetText(Extensions::GetNumberedName(*deliverable));
  taskNameText->SetText(Extensions::GetNumberedName(*task));

  // An activity passed as item 1 is updated before its values are shown. Without one, a row is
  // made for the current member, Inactive and starting at the current minute; it joins the task's
  // list only in StartSteps.
  ActivityPtr activity;
  if (Extensions::TryExtract(data, activity, 1) && activity) {
    auto refreshing = AppManager::Database()->Client()->Update(activity, 0);
    co_await std::move(refreshing);
    if (!self.lock()) co_return;
  } else {
    activity = Client::DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::Inactive);
    activity->SetMemberRoleID(AppManager::Members()->Current()->MemberRoleID());
    activity->SetStartTime(Extensions::ToMinute(Local(Platform::Time::UtcNow())));
  }
  actionItemsDisplay->SetActivity(activity);

  std::function<std::vector<Data::Arg>()> returnData = [self]() -> std::vector<Data::Arg> {
    const auto screen = self.lock();
    if (!screen) return {};
    return {Data::Arg(screen->task), Data::Arg(screen->Activity())};
  };
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(std::move(returnData));

  UpdateDuration();
  // A running activity's duration grows while the screen is shown: the minute ticker refreshes
  // the text (the text only: the tick already runs every minute action).
  AppManager::AddOnMinuteUpdate(Owner(), [self] {
    if (const auto screen = self.lock()) screen->ShowDuration();
  });

  // Value first, subscription second, here and for the fields below, so filling the form does not
  // count as an edit by the member.
  startTimeField->SetValue(Shown(activity->StartTime()));
  tokens_.push_back(startTimeField->OnValueChanged().Subscribe([self](const std::optional<Platform::DateTimeOffset>& v) {
    if (const auto screen = self.lock()) screen->OnStartTimeChanged(v);
  }));
  endTimeField->SetValue(activity->EndTime() ? std::optional(Shown(*activity->EndTime())) : std::nullopt);
  tokens_.push_back(endTimeField->OnValueChanged().Subscribe([self](const std::optional<Platform::DateTimeOffset>& v) {
    if (const auto screen = self.lock()) screen->OnEndTimeChanged(v);
  }));

  descriptionField->SetText(activity->Activity().value_or(""));
  tokens_.push_back(descriptionField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    const auto screen = self.lock();
    if (screen && screen->Activity()) screen->Activity()->SetActivity(text);
  }));

  // The start, post and cancel buttons are subscribed only after this wait, so none of their
  // actions can begin while the item list is still loading.
  auto listing = actionItemsDisplay->Initialize(task, nullptr, nullptr);
  co_await std::move(listing);
  if (!self.lock()) co_return;

  costField->SetText(Platform::ToCurrencyString(activity->LoggedCosts()));
  tokens_.push_back(costField->OnEndValidEdit().Subscribe([self](const std::string& text) {
    if (const auto screen = self.lock()) screen->OnCostEdited(text);
  }));
  // Added after the text is set: the shown currency text is not judged before the member edits it.
  costField->AddValidityTest([](const std::string& text) { return ParseCost(text).has_value(); });
  // The post button follows the fields' verdicts as they change.
  for (const auto& field : {costField, descriptionField}) {
    tokens_.push_back(field->OnValidityChanged().Subscribe([self](bool) {
      if (const auto screen = self.lock()) screen->UpdateButtons();
    }));
  }

  if (const auto button = projectNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([self] {
      const auto screen = self.lock();
      if (!screen || !screen->task) return;
      const auto deliverable = screen->task->DbParent();
      const auto project = deliverable ? deliverable->DbParent() : nullptr;
      if (project) Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(project)}));
    }));
  }
  if (const auto button = deliverableNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([self] {
      const auto screen = self.lock();
      if (!screen || !screen->task) return;
      if (const auto deliverable = screen->task->DbParent())
        Platform::Forget(AppManager::Projects()->LoadScreen(deliverable));
    }));
  }
  if (const auto button = taskNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([self] {
      const auto screen = self.lock();
      if (screen && screen->task) Platform::Forget(AppManager::Projects()->LoadScreen(screen->task));
    }));
  }
  // The actions get the weak pointer and not the screen itself, since they may outlast it when
  // another screen is opened meanwhile.
  tokens_.push_back(startButton->OnClick().Subscribe([self] { Platform::Forget(Start(self)); }));
  tokens_.push_back(postButton->OnClick().Subscribe([self] { Platform::Forget(Post(self)); }));
  tokens_.push_back(cancelButton->OnClick().Subscribe([self] { Platform::Forget(Cancel(self)); }));

  UpdateButtons();
}

// The subscriptions end first, then the task is dropped; a late UpdateButtons finds the null task
// and returns.
void LWEnterActivityScreenScript::OnDestroy() {
  tokens_.clear();
  activeOnlyObjects.clear();
  task.reset();
}

void LWEnterActivityScreenScript::ShowDuration() {
  const auto activity = Activity();
  if (activity && durationText)
    durationText->SetText(Platform::Format("Duration: {0}", Extensions::GetDurationString(*activity)));
}

// Also runs the minute actions, so whatever else is registered for the minute follows at once. It
// must not be registered as a minute action itself, since a tick would then start another;
// ShowDuration is the one registered.
void LWEnterActivityScreenScript::UpdateDuration() {
  ShowDuration();
  AppManager::DoMinuteUpdate();
}

// Has to run again whenever a field's validity or the running state may have changed. Start and
// Post are never shown together, as one needs an idle activity and the other a running one.
void LWEnterActivityScreenScript::UpdateButtons() {
  const auto activity = Activity();
  if (!activity || !task) return;
  const bool running = Running(*activity);
  startButton->Owner()->SetActive(!running);
  for (const auto& object : activeOnlyObjects)
    if (object) object->SetActive(running);
  postButton->Owner()->SetActive(running && descriptionField->IsValid() && costField->IsValid());
  const auto items = task->ActionItemsList()->Snapshot();
  // any_of is false for an empty list, so the panel is hidden both without items and when all are
  // done: 2 of 3 done keeps it, 3 of 3 hides it.
  const bool open = std::any_of(items.begin(), items.end(), [](const Client::Tables::ActionItem& i) { return !i.Done(); });
  if (const auto panel = actionItemsDisplay->Owner()->Parent()) panel->SetActive(open);
}

void LWEnterActivityScreenScript::OnStartTimeChanged(const std::optional<Platform::DateTimeOffset>& value) {
  const auto activity = Activity();
  if (!activity) return;
  if (!value) {
    // No start is no change: the field shows the start kept.
    startTimeField->SetValue(Shown(activity->StartTime()));
    return;
  }
  // The end is pushed along so that it does not fall before the start: with 09:00 to 10:00, a new
  // start of 11:00 gives 11:00 to 11:00. An open end stays open.
  activity->SetStartTime(Extensions::ToMinute(Local(value->UtcDateTime())));
  if (activity->EndTime() && Instant(*activity->EndTime()) < Instant(activity->StartTime())) {
    activity->SetEndTime(activity->StartTime());
    endTimeField->SetValue(Shown(activity->StartTime()));
  }
  UpdateDuration();
}

void LWEnterActivityScreenScript::OnEndTimeChanged(const std::optional<Platform::DateTimeOffset>& value) {
  const auto activity = Activity();
  if (!activity) return;
  if (!value) {
    activity->SetEndTime(std::nullopt);
  } else {
    const auto picked = Extensions::ToMinute(Local(value->UtcDateTime()));
    // An end may not precede the start. With a start of 09:00, a pick of 08:30 stores 09:00 and a
    // pick of 10:15 is kept.
    const auto stored = Instant(picked) > Instant(activity->StartTime()) ? picked : activity->StartTime();
    activity->SetEndTime(stored);
    // The field shows what was stored (the start for an end at or before it).
    endTimeField->SetValue(Shown(stored));
  }
  UpdateDuration();
}

void LWEnterActivityScreenScript::OnCostEdited(const std::string& text) {
  const auto activity = Activity();
  const auto cost = ParseCost(text);
  if (activity && cost) activity->SetLoggedCosts(*cost);
}

// --- start ---

Platform::Task<> LWEnterActivityScreenScript::Start(std::weak_ptr<LWEnterActivityScreenScript> self) {
  // Copies of these pointers let the action finish without the screen, and the inner scope drops
  // the strong screen reference before the first wait, so a closed screen can be released.
  TaskPtr task;
  ActivityPtr activity;
  {
    const auto screen = self.lock();
    if (!screen || screen->busy_) co_return;
    task = screen->task;
    activity = screen->Activity();
    if (!task || !activity || Running(*activity)) co_return;
    // Nothing is awaited between the test of busy_ and this line, so a second tap cannot get in
    // between; Post and Cancel test the same flag.
    screen->busy_ = true;
  }
  // Kept instead of rethrown in the catch block, so success, refusal and failure share the
  // clean-up below before a failure goes on to the caller.
  std::exception_ptr failure;
  try {
    auto checking = AppManager::Popups()->ShowLoading(CheckStart(task), true);
    const auto check = co_await std::move(checking);
    if (check.refusal) {
      if (self.lock()) AppManager::Popups()->Show<UI::Popups::NotificationPopupScript>()->Initialize(check.refusal);
    } else {
      auto steps = AppManager::Popups()->ShowLoading(StartSteps(self, task, activity, check.memberTask), true);
      co_await std::move(steps);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (const auto screen = self.lock()) {
    screen->busy_ = false;
    screen->UpdateButtons();
  }
  if (failure) std::rethrow_exception(failure);
}

// The member's link to the task is checked first, which spares the second update when it is
// missing. The running activity is then asked for afresh, since one may have been started after
// this screen opened. A result carries either a refusal text or the member's row, never both; of
// several matching rows the first is used.
Platform::Task<LWEnterActivityScreenScript::StartCheck> LWEnterActivityScreenScript::CheckStart(TaskPtr task) {
  const auto role = AppManager::Members()->Current();
  const auto taskID = task->RowID();
  auto finding = role->MemberTasksList()->GetActive([taskID](const DbMemberTasks& row) { return row.TaskID() == taskID; });
  const auto rows = co_await std::move(finding);
  if (rows.empty()) co_return StartCheck{nullptr, NotResponsibleText};
  auto updating = AppManager::Projects()->UpdateCurrentActivity();
  const auto running = co_await std::move(updating);
  if (running) co_return StartCheck{nullptr, AlreadyTimingText};
  co_return StartCheck{rows.front(), nullptr};
}

Platform::Task<> LWEnterActivityScreenScript::StartSteps(std::weak_ptr<LWEnterActivityScreenScript> self, TaskPtr task,
                                                         ActivityPtr activity, std::shared_ptr<DbMemberTasks> memberTask) {
  const auto client = AppManager::Database()->Client();
  auto finding = task->ProjectActivityList()->Get(
      [](const DbProjectActivity& row) { return row.Status() == DbStatusMasterKeys::Canceled; });
  const auto canceled = co_await std::move(finding);
  if (canceled.empty()) {
    auto activating = Client::PermissionUtils::Activate(*client, activity, DbStatusMasterKeys::InProgress);
    co_await std::move(activating);
    auto adding = task->ProjectActivityList()->Add(activity);
    co_await std::move(adding);
  } else {
    // A cancelled row of the task is used again instead of storing another one.
    const auto reused = canceled.front();
    // The draft's values are copied one by one, so a value added to the form has to be copied here
    // too, or it would be lost whenever a row is reused.
    reused->SetMemberRoleID(activity->MemberRoleID());
    reused->SetActivity(activity->Activity());
    reused->SetStartTime(activity->StartTime());
    reused->SetEndTime(activity->EndTime());
    reused->SetLoggedCosts(activity->LoggedCosts());
    reused->ActionItemsCompletedList()->SetItems(activity->ActionItemsCompletedList()->Snapshot());
    auto activating = Client::PermissionUtils::Activate(*client, reused, DbStatusMasterKeys::InProgress);
    co_await std::move(activating);
    // From here both the local and the display must point to the reused row: the member's task
    // records its id below, and later edits, Post and Cancel reach the activity through the
    // display.
    activity = reused;
    if (const auto screen = self.lock(); screen && screen->actionItemsDisplay)
      screen->actionItemsDisplay->SetActivity(reused);
  }
  auto working = Client::PermissionUtils::Activate(*client, task, DbStatusMasterKeys::InProgress);
  co_await std::move(working);
  memberTask->SetCurrentActivityID(activity->RowID());
  memberTask->ActivityIDList()->Add(activity->RowID());
  // The header and the home screen read the running activity from here.
  auto updating = AppManager::Projects()->UpdateCurrentActivity();
  co_await std::move(updating);
  if (const auto screen = self.lock()) screen->UpdateDuration();
}

// --- post and cancel ---

Platform::Task<> LWEnterActivityScreenScript::Post(std::weak_ptr<LWEnterActivityScreenScript> self) {
  ActivityPtr activity;
  {
    const auto screen = self.lock();
    if (!screen || screen->busy_) co_return;
    activity = screen->Activity();
    if (!activity || !Running(*activity)) co_return;
    screen->busy_ = true;
  }
  std::exception_ptr failure;
  try {
    // The false keeps the loading popup up until the next screen takes over, unlike the true in
    // Start, which stays on its own screen.
    auto posting = AppManager::Popups()->ShowLoading(AppManager::Projects()->PostActivity(activity), false);
    co_await std::move(posting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The loading popup was kept up for the next screen, which will not come.
    AppManager::Popups()->ForceHideLoading();
    if (const auto screen = self.lock()) screen->busy_ = false;
    std::rethrow_exception(failure);
  }
  // busy_ stays set after a success: this screen is being left, and clearing it would let a second
  // action begin while the next one loads.
  const auto app = AppManager::Screens();
  auto opening = app->LoadScreen(ScreenName::LWMyTasks, app->LastHomeScreen(), {});
  co_await std::move(opening);
}

Platform::Task<> LWEnterActivityScreenScript::Cancel(std::weak_ptr<LWEnterActivityScreenScript> self) {
  ActivityPtr activity;
  {
    const auto screen = self.lock();
    if (!screen || screen->busy_) co_return;
    activity = screen->Activity();
    if (!activity || !Running(*activity)) co_return;
    // Taken before the question is shown, so the other actions do nothing while the member
    // decides; a No gives it back.
    screen->busy_ = true;
  }
  auto asking = AppManager::Popups()->GetConfirm("Cancel", "Are you sure you want to cancel and discard this activity?");
  const bool yes = co_await std::move(asking);
  {
    // If the screen went away during the question, the answer is dropped and the activity is not
    // cancelled.
    const auto screen = self.lock();
    if (!screen) co_return;
    if (!yes) {
      screen->busy_ = false;
      co_return;
    }
  }
  std::exception_ptr failure;
  try {
    auto cancelling = AppManager::Popups()->ShowLoading(AppManager::Projects()->CancelActivity(activity), false);
    co_await std::move(cancelling);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppManager::Popups()->ForceHideLoading();
    if (const auto screen = self.lock()) screen->busy_ = false;
    std::rethrow_exception(failure);
  }
  auto opening = AppManager::Screens()->LoadScreen(ScreenName::LWMyTasks, ScreenName::LWHome, {});
  co_await std::move(opening);
}

}  // namespace Kelvora::App::Screens::LW
