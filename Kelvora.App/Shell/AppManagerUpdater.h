// AppManager::Updater: the component of the kept "Manager" object that the application object
// creates. Each frame it starts the application object's per-frame step (the Back key) without
// waiting for an earlier one; it also carries the scene-load routine of navigation and the
// minute ticker.
//
//   co_await updater->LoadScene("LWHome");   // done once the scene is loaded and announced
//   updater->AddOnMinuteUpdate(durationText, [=] { durationText->SetText(Duration()); });
//
// The ticker calls the registered actions one second past each minute of the device's wall
// clock (real time: the engine's time scale does not matter), the last registered first. An
// action whose owner was destroyed is dropped without running; the ticker's routine ends at
// the first tick that finds nothing registered, and the next registration starts a new one.
// A throwing action ends that tick and the routine (the engine logs it); no new routine starts
// for the rest of the run.
//
// Thread rule: main thread only. Ownership: a component of the kept object, alive for the run;
// it keeps the actions, and only weak handles of their owners.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Task.h"
#include "Platform/Async/TaskCompletionSource.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App {

class AppManager::Updater final : public Platform::Component {
 public:
  // Starts the single-mode load of the scene named sceneName as a routine of this object; the
  // task completes (on the main thread's next turn) once the load is done. Throws
  // KeyNotFoundException for a scene without a builder.
  [[nodiscard]] Platform::Task<> LoadScene(const std::string& sceneName);

  // Registers action for every tick while owner exists and runs it once at once; starts the
  // ticker when it is not running. A null owner or action throws ArgumentNullException. When
  // the first run throws, the failure goes to the caller, the action stays registered and no
  // ticker is started by this call.
  void AddOnMinuteUpdate(const std::shared_ptr<Platform::Object>& owner, std::function<void()> action);
  // One tick now: every registered action whose owner still exists, the last registered first;
  // the others are dropped. A throwing action ends the walk and the failure goes on.
  void DoMinuteUpdate();
  // Whether the ticker's routine is running (or ended by a failing action).
  [[nodiscard]] bool TickerRunning() const noexcept { return tickerStarted_; }

 protected:
  void Update() override;

 private:
  Platform::Routine LoadSceneRoutine(std::string sceneName, Platform::TaskCompletionSource<void> done);
  Platform::Routine TickerRoutine();

  std::vector<std::pair<Platform::ObjectHandle<Platform::Object>, std::function<void()>>> onMinuteUpdates_;
  bool tickerStarted_ = false;
};

}  // namespace Kelvora::App
