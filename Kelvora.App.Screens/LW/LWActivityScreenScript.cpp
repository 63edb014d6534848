/*
 * Shows one logged activity and lets the member switch to another from the project's list. Loading
 * checks the controls and the parent chain, binds the list and shows the first activity; the
 * list's callback later runs DisplayActivity again under the loading popup. The list's selection
 * is the shared state: the display code, the return data and the deliverable and task buttons read
 * it when they run, so none keeps its own copy. The screen can be destroyed while a coroutine is
 * suspended, so a weak reference is tested before members are used again.
 */
#include "Kelvora.App.Screens/LW/LWActivityScreenScript.h"

#include <functional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/NumberText.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectTasks;

// The object must already be owned by a shared_ptr, so this cannot be called from a constructor.
std::shared_ptr<LWActivityScreenScript> LWActivityScreenScript::Self() {
  return std::static_pointer_cast<LWActivityScreenScript>(shared_from_this());
}

Platform::Task<> LWActivityScreenScript::OnScreenLoaded(const Data::Args& data) {
  auto activity = Extensions::Extract<std::shared_ptr<DbProjectActivity>>(data);
  // Later code uses these controls without testing them, so a missing scene reference has to stop
  // the loading here.
  if (!projectNameText || !deliverableNameText || !taskNameText || !startTimeText || !endTimeText || !durationText ||
      !costText || !descriptionField || !activityDisplay || !actionItemsDisplay)
    throw Platform::InvalidOperationException("The activity view is missing a control.");
  if (!activity) throw Platform::ArgumentNullException("activity");
  // Each step up passes a null on, so one test of the project covers a gap at any level.
  const auto task = activity->DbParent();
  const auto deliverable = task ? task->DbParent() : nullptr;
  const auto project = deliverable ? deliverable->DbParent() : nullptr;
  if (!project) throw Platform::InvalidOperationException("The activity is not held by its task, deliverable and project.");
  const std::weak_ptr<LWActivityScreenScript> self = Self();
  // DisplayActivity takes no argument and shows the selection, so the activity handed in must be
  // selected before the first call.
  activityDisplay->SetSelected(activity);

  // The function runs when the data is asked for, so it returns the activity selected at that
  // moment, or null once the screen is gone.
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([self]() -> Data::Arg {
    const auto screen = self.lock();
    return screen && screen->activityDisplay ? screen->activityDisplay->Selected() : nullptr;
  });

  const auto name = project->Name().value_or("");
  projectNameText->SetText(name);
  AppManager::Screens()->SetScreenTitle(name, true);

  // The screen owns the list, so a strong capture in a callback the list keeps would hold both
  // alive in a cycle.
  auto listing = activityDisplay->Initialize(project, nullptr, [self] {
    const auto screen = self.lock();
    if (!screen) return;
    Platform::Forget(AppManager::Popups()->ShowLoading(screen->DisplayActivity(), true));
  });
  co_await std::move(listing);
  // This test must come before the next member call, because the await may have outlived the
  // screen.
  if (!self.lock()) co_return;
  auto showing = DisplayActivity();
  co_await std::move(showing);
  if (!self.lock()) co_return;

  // Looks the task up at press time, so the two buttons below follow later picks without being
  // subscribed again. A missing link gives null and the press does nothing.
  const auto shownTask = [self]() -> std::shared_ptr<DbProjectTasks> {
    const auto screen = self.lock();
    if (!screen || !screen->activityDisplay || !screen->activityDisplay->Selected()) return nullptr;
    return screen->activityDisplay->Selected()->DbParent();
  };
  if (const auto button = projectNameText->GetComponentInParent<Platform::Button>()) {
    // The project stays the same whichever activity is picked, so it is bound once, weakly, and
    // not looked up through the selection.
    const std::weak_ptr<DbProjectMaster> shownProject = project;
    tokens_.push_back(button->OnClick().Subscribe([shownProject] {
      if (const auto project = shownProject.lock())
        Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(project)}));
    }));
  }
  if (const auto button = deliverableNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([shownTask] {
      const auto task = shownTask();
      if (const auto deliverable = task ? task->DbParent() : nullptr)
        Platform::Forget(AppManager::Projects()->LoadScreen(deliverable));
    }));
  }
  if (const auto button = taskNameText->GetComponentInParent<Platform::Button>()) {
    tokens_.push_back(button->OnClick().Subscribe([shownTask] {
      if (const auto task = shownTask()) Platform::Forget(AppManager::Projects()->LoadScreen(task));
    }));
  }
}

// Remembers the selection at the start and compares it after the refresh, so a slow refresh of one
// activity cannot overwrite the texts of a newer pick. With no selection it leaves the screen as
// it is.
Platform::Task<> LWActivityScreenScript::DisplayActivity() {
  const std::weak_ptr<LWActivityScreenScript> self = Self();
  const auto activity = activityDisplay ? activityDisplay->Selected() : nullptr;
  if (!activity) co_return;
  // A Completed row is shown as it is held; a row in another status is updated from the database
  // first.
  if (activity->Status() != Client::DbStatusMasterKeys::Completed) {
    auto refreshing = AppManager::Database()->Client()->Update(activity, 0);
    co_await std::move(refreshing);
    if (!self.lock()) co_return;
  }
  // Another pick took over while this one was refreshed.
  if (activityDisplay->Selected() != activity) co_return;
  // The parents are read again for each pick, since another activity may belong to another task
  // and deliverable.
  const auto task = activity->DbParent();
  const auto deliverable = task ? task->DbParent() : nullptr;
  if (!deliverable) throw Platform::InvalidOperationException("The activity is not held by its task and deliverable.");
  deliverableNameText->SetText(Extensions::GetNumberedName(*deliverable));
  taskNameText->SetText(Extensions::GetNumberedName(*task));
  startTimeText->SetText(activity->StartTime().ToLocalTime().ToString("f"));
  // An activity without an end time shows "--"; otherwise both times are converted to local time
  // before formatting.
  endTimeText->SetText(activity->EndTime() ? activity->EndTime()->ToLocalTime().ToString("f") : "--");
  durationText->SetText(Extensions::GetDurationString(*activity));
  costText->SetText(Platform::ToCurrencyString(activity->LoggedCosts()));
  descriptionField->SetText(activity->Activity().value_or(""));
  // The reset has to come before the panel is activated: in the other order the panel would stay
  // closed.
  actionItemsDisplay->ResetDisplay();
  if (const auto panel = actionItemsDisplay->Owner()->Parent()) panel->SetActive(true);  // the reset closed it
  // Nothing touches the screen after this await, so no weak test follows it.
  auto listing = actionItemsDisplay->Initialize(activity, nullptr, nullptr);
  co_await std::move(listing);
}

void LWActivityScreenScript::OnDestroy() { tokens_.clear(); }

}  // namespace Kelvora::App::Screens::LW
