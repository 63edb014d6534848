/*
 * Start hides the exit button and launches a routine that starts the video after a delay; the
 * click handlers hand navigation to the screen manager.
 */
#include "Kelvora.App.Screens/MainScreenScript.h"

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/ScreenName.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Screens {

void MainScreenScript::Start() {
  StartRoutine(WaitToInitVideo());
  if (exitButton) exitButton->Owner()->SetActive(false);
}

Platform::Routine MainScreenScript::WaitToInitVideo() {
  co_await Platform::WaitForSeconds(VideoDelay);
  // Read after the wait, so an address set during the delay still counts.
  const auto path = Settings::IntroVideoPath();
  if (path.empty()) {
    Platform::Log::Info("Main: no intro video address is set; the video is left out.");
    co_return;
  }
  if (introVideoUI) introVideoUI->Initialize(path, Settings::VideoX, Settings::VideoY);
}

// Click listeners return void, so the load task is started and not awaited here.
void MainScreenScript::OnSignInClicked() { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::SignIn)); }

void MainScreenScript::OnKelvoraSignUpClicked() {
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::SignUp));
}

}  // namespace Kelvora::App::Screens
