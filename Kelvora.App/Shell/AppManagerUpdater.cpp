/*
 * Drives timed work as engine routines: a step each frame, scene loads exposed as tasks, and one
 * ticker shared by all minute actions. AppManager's static calls forward to the updater of the
 * current screens object. Registration and ticker meet in tickerStarted_, which the first sets and
 * the second clears once its list is empty.
 */
#include "Kelvora.App/Shell/AppManagerUpdater.h"

#include <utility>

#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/SceneManager.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App {

void AppManager::Updater::Update() {
  if (AppManager::HasScreens()) Platform::Forget(AppManager::Screens()->FrameStep());
}

Platform::Task<> AppManager::Updater::LoadScene(const std::string& sceneName) {
  Platform::TaskCompletionSource<void> done;
  // Taken before the source is moved into the routine, which alone completes it from then on.
  auto task = done.GetTask();
  StartRoutine(LoadSceneRoutine(sceneName, std::move(done)));
  return task;
}

Platform::Routine AppManager::Updater::LoadSceneRoutine(std::string sceneName,
                                                        Platform::TaskCompletionSource<void> done) {
  std::shared_ptr<Platform::SceneLoadOperation> load;
  try {
    load = Platform::SceneManager::LoadSceneAsync(sceneName);
  } catch (...) {
    done.SetException(std::current_exception());
    co_return;
  }
  while (!load->IsDone()) co_await Platform::NextFrame{};
  done.SetResult();
}

void AppManager::AddOnMinuteUpdate(const std::shared_ptr<Platform::Object>& owner, std::function<void()> action) {
  Screens()->TheUpdater().AddOnMinuteUpdate(owner, std::move(action));
}

void AppManager::DoMinuteUpdate() { Screens()->TheUpdater().DoMinuteUpdate(); }

void AppManager::Updater::AddOnMinuteUpdate(const std::shared_ptr<Platform::Object>& owner,
                                            std::function<void()> action) {
  if (!owner) throw Platform::ArgumentNullException("owner");
  if (!action) throw Platform::ArgumentNullException("action");
  // The list gets a copy and the local one runs: a registration made inside the action could
  // reallocate the list.
  onMinuteUpdates_.emplace_back(owner, action);
  action();
  if (!tickerStarted_) {
    tickerStarted_ = true;
    StartRoutine(TickerRoutine());
  }
}

void AppManager::Updater::DoMinuteUpdate() {
  // Walking down, an erase shifts only entries already visited, and entries added by an action
  // wait for the next tick.
  for (auto i = onMinuteUpdates_.size(); i-- > 0;) {
    if (!onMinuteUpdates_[i].first.Exists()) {
      onMinuteUpdates_.erase(onMinuteUpdates_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A copy: the action may register more, which moves the list.
    const auto action = onMinuteUpdates_[i].second;
    action();
  }
}

// Started at second 20, the first wait is 61 - 20 = 41 seconds, which ends at second 1.
Platform::Routine AppManager::Updater::TickerRoutine() {
  // Until one second past the next full minute of the wall clock.
  co_await Platform::WaitForSecondsRealtime(61 - Platform::Time::Now().Second());
  while (!onMinuteUpdates_.empty()) {
    DoMinuteUpdate();
    co_await Platform::WaitForSecondsRealtime(60);
  }
  tickerStarted_ = false;
}

}  // namespace Kelvora::App
