/*
 * Shows the activity button only while an activity runs, and turns each button click into a screen
 * load. The load asks the project manager for the running activity, and a click on the button asks
 * again, so an activity that ended in between is noticed. Simple clicks start their load without
 * waiting for it. After a wait the coroutines reach the screen only through a weak pointer.
 */
#include "Kelvora.App.Screens/LW/LWHomeScreenScript.h"

#include <utility>

#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Screens::LW {

Platform::Task<> LWHomeScreenScript::OnScreenLoaded(const Data::Args&) {
  const std::weak_ptr<LWHomeScreenScript> self = std::static_pointer_cast<LWHomeScreenScript>(shared_from_this());
  auto updating = AppManager::Projects()->UpdateCurrentActivity();
  const auto running = co_await std::move(updating);
  const auto screen = self.lock();
  // The screen may be destroyed during the wait, and OnDestroy drops the button, so each is
  // checked before use.
  if (!screen || !screen->Exists() || !screen->currentActivityButton) co_return;
  screen->currentActivityButton->SetActive(running != nullptr);
}

void LWHomeScreenScript::OnMyProjectsClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWViewProjects));
}

void LWHomeScreenScript::OnMyTasksClicked() { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWMyTasks)); }

void LWHomeScreenScript::OnFindProjectClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWFindProjects));
}

void LWHomeScreenScript::OnCreateProjectClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWCreateProject));
}

void LWHomeScreenScript::OnCurrentActivityClicked() {
  Platform::Forget(OpenCurrentActivity(std::static_pointer_cast<LWHomeScreenScript>(shared_from_this())));
}

Platform::Task<> LWHomeScreenScript::OpenCurrentActivity(std::weak_ptr<LWHomeScreenScript> self) {
  auto reading = AppManager::Projects()->GetCurrentActivity();
  auto loading = AppManager::Popups()->ShowLoading(std::move(reading), true);
  auto activity = co_await std::move(loading);
  // No activity and an activity without a parent task end in the same branch, because the target
  // screen needs the task as its first argument.
  const auto task = activity ? activity->DbParent() : nullptr;
  if (!task) {
    // The activity ended since the screen was loaded: there is nothing to enter.
    Platform::Log::Info("LWHome: no activity is running any more; the activity button hides.");
    if (const auto screen = self.lock(); screen && screen->Exists() && screen->currentActivityButton)
      screen->currentActivityButton->SetActive(false);
    co_return;
  }
  // With the activity as second argument the target continues it; the task alone would prepare a
  // new one.
  auto opening = AppManager::Screens()->LoadScreen(ScreenName::LWEnterActivity, {Data::Arg(task), Data::Arg(activity)});
  co_await std::move(opening);
}

}  // namespace Kelvora::App::Screens::LW
