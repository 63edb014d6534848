/*
 * Turns a frame-polled scene load into an awaitable task: LoadScene starts a routine holding the
 * completion source, and the routine settles the caller's task when the load ends or fails to
 * start.
 */
#include "Kelvora.App/AppManagerUpdater.h"

#include <utility>

#include "Platform/Async/Async.h"
#include "Platform/Engine/SceneManager.h"

namespace Kelvora::App {

void AppManager::Updater::Update() {
  if (AppManager::HasScreens()) Platform::Forget(AppManager::Screens()->FrameStep());
}

Platform::Task<> AppManager::Updater::LoadScene(const std::string& sceneName) {
  Platform::TaskCompletionSource<void> done;
  // Taken before done is moved into the routine, which then owns the completing side.
  auto task = done.GetTask();
  StartRoutine(LoadSceneRoutine(sceneName, std::move(done)));
  return task;
}

// sceneName is a copy because the routine can outlive the caller's string.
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

}  // namespace Kelvora::App
