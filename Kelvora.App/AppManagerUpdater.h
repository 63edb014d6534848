// AppManager::Updater: the component of the kept "Manager" object that the application object
// creates. Each frame it starts the application object's per-frame step (the Back key) without
// waiting for an earlier one; it also carries the scene-load routine of navigation.
//
//   co_await updater->LoadScene("LWHome");   // done once the scene is loaded and announced
//
// Thread rule: main thread only. Ownership: a component of the kept object, alive for the run.
#pragma once

#include <string>

#include "Kelvora.App/AppManager.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Component.h"

namespace Kelvora::App {

class AppManager::Updater final : public Platform::Component {
 public:
  // Starts the single-mode load of the scene named sceneName as a routine of this object; the
  // task completes (on the main thread's next turn) once the load is done. Throws
  // KeyNotFoundException for a scene without a builder.
  [[nodiscard]] Platform::Task<> LoadScene(const std::string& sceneName);

 protected:
  void Update() override;

 private:
  Platform::Routine LoadSceneRoutine(std::string sceneName, Platform::TaskCompletionSource<void> done);
};

}  // namespace Kelvora::App
