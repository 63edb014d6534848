// IntroLoadingScreenScript: the first scene's component. It pulses the loading indicator and
// runs the start-up once the remote settings came from the service: AppManager::Initialize,
// the update and maintenance check, the automatic sign-in (an outage shows its message and is
// tried again), and Main when none of them moved on.
//
//   auto intro = root->AddComponent<IntroLoadingScreenScript>();
//   intro->loadingGroup = group;   // its alpha swings between 0.1 and 1
//   intro->fadeTime = 1.0F;        // seconds per whole unit of alpha
//
// A delivery of settings that did not come from the service asks for a forced refresh: the
// first at once, each later one 1 s after the previous, the wait doubling up to 30 s of real
// time, so an offline device stays on this scene without asking in a loop. The start-up runs at
// most once; its failures are logged as exceptions (the fatal-error handler takes them).
// Thread rule: main thread only. Ownership: a component of the first scene.
#pragma once

#include <memory>

#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/CanvasGroup.h"

namespace Kelvora::App::Screens {

class IntroLoadingScreenScript final : public Platform::Component {
 public:
  std::shared_ptr<Platform::CanvasGroup> loadingGroup;
  float fadeTime = 1.0F;
  bool fading = true;

  // The remote-settings service's completion: whether the values came from the service.
  void InitOnSettingsCompleted(bool wasUpdatedFromServer);

  // The first and the longest wait between two forced refreshes, in real seconds.
  static constexpr double FirstRefreshSpacing = 1;
  static constexpr double LongestRefreshSpacing = 30;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RequestRefresh();
  Platform::Routine RefreshAfter(double seconds);

  Platform::Subscription completed_;
  double nextSpacing_ = 0;  // 0: the next refresh goes at once
  bool refreshScheduled_ = false;
};

}  // namespace Kelvora::App::Screens
