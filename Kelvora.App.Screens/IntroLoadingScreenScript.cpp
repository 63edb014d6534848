#include "Kelvora.App.Screens/IntroLoadingScreenScript.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Time.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::Screens {
namespace {

// Static: the intro's objects go when the next screen loads, while this still runs.
Platform::Task<> RunStartUp() {
  try {
    co_await AppManager::Initialize();
    // No co_await inside a condition or beside a temporary: this compiler mishandles both.
    const auto screens = AppManager::Screens();
    const bool stop = co_await screens->CheckForUpdateOrMaintenance();
    if (stop) co_return;
    bool signedIn = false;
    std::function<Platform::Task<>()> autoSignIn = [&signedIn]() -> Platform::Task<> {
      auto signingIn = AppManager::Members()->AutoSignIn();
      signedIn = co_await std::move(signingIn);
    };
    auto step = AppManager::RunStartStep(std::move(autoSignIn));
    co_await std::move(step);
    if (signedIn) co_return;
    co_await screens->LoadScreen(ScreenName::Main);
  } catch (...) {
    Platform::Log::Exception(std::current_exception(), "Intro (start-up)");
  }
}

}  // namespace

void IntroLoadingScreenScript::Awake() {
  // Subscribed before the scene-loaded event, so no delivery made on it is missed.
  completed_ = Platform::ServiceLocator::GetRemoteSettings()->Completed().Subscribe(
      [this](bool fromService) { InitOnSettingsCompleted(fromService); });
}

void IntroLoadingScreenScript::InitOnSettingsCompleted(bool wasUpdatedFromServer) {
  if (!wasUpdatedFromServer) {
    RequestRefresh();
    return;
  }
  completed_.Reset();  // before any await: the start-up runs once
  Platform::Forget(RunStartUp());
}

void IntroLoadingScreenScript::RequestRefresh() {
  if (refreshScheduled_) return;  // the refresh on its way answers this completion too
  const double wait = nextSpacing_;
  nextSpacing_ = wait <= 0 ? FirstRefreshSpacing : std::min(wait * 2, LongestRefreshSpacing);
  if (wait <= 0) {
    Settings::Update();
    return;
  }
  refreshScheduled_ = true;
  StartRoutine(RefreshAfter(wait));
}

Platform::Routine IntroLoadingScreenScript::RefreshAfter(double seconds) {
  co_await Platform::WaitForSecondsRealtime(seconds);
  refreshScheduled_ = false;
  Settings::Update();
}

void IntroLoadingScreenScript::Update() {
  if (!loadingGroup || fadeTime <= 0) return;
  const float step = static_cast<float>(Platform::Time::DeltaTime()) / fadeTime;
  if (fading) {
    loadingGroup->SetAlpha(loadingGroup->Alpha() - step);
    if (loadingGroup->Alpha() <= 0.1F) fading = false;
  } else {
    loadingGroup->SetAlpha(loadingGroup->Alpha() + step);
    if (loadingGroup->Alpha() >= 1.0F) fading = true;
  }
}

}  // namespace Kelvora::App::Screens
