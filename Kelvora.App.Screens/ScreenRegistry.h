// ScreenRegistry: every scene of the app by name: "Intro", the first scene, and one per screen
// (every ScreenName but CloseApplication, which quits instead).
//
//   RegisterScreens();
//   Platform::SceneManager::LoadSceneAsync(IntroScene);
//
// Thread rule: main thread only; once per engine world (a second call replaces the builders).
#pragma once

#include <string_view>
#include <vector>

#include "Kelvora.App/Shell/ScreenName.h"

namespace Kelvora::App::Screens {

inline constexpr std::string_view IntroScene = "Intro";

void RegisterScreens();
// The screens that have a scene.
[[nodiscard]] const std::vector<ScreenName>& BuiltScreens();

}  // namespace Kelvora::App::Screens
