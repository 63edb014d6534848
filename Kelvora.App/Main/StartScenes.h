// StartScenes: the scenes the runnable app starts with, registered by name.
//
//   RegisterStartScenes();
//   Platform::SceneManager::LoadSceneAsync(IntroScene);
//
// "Intro" waits for settings that came from the remote-settings service (a delivery that did
// not come from it asks for a forced refresh), awaits AppManager::Initialize and the update and
// maintenance check, then loads Main unless the check said to stop. A failure of these steps is
// logged as an exception (so the fatal-error handler sees it). "Main" and "UpdateAvailable" are
// placeholders: a screen header and the screen's name; the screens replace all three.
//
// Thread rule: main thread only.
#pragma once

#include <string_view>

namespace Kelvora::App::Main {

inline constexpr std::string_view IntroScene = "Intro";

void RegisterStartScenes();

}  // namespace Kelvora::App::Main
