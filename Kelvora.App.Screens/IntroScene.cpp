/*
 * Builds the first scene's objects in code: a loading object stretched over the canvas, the title
 * inside it so that both fade together, and the script that drives the fade.
 */
#include "Kelvora.App.Screens/IntroLoadingScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenRegistry.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"

namespace Kelvora::App::Screens {

// Intro
//   Canvas
//     Loading      CanvasGroup (loadingGroup), pulsing
//       Title      "Kelvora"
void BuildIntroScene(Platform::Scene&) {
  auto screen = BuildBareRoot(std::string(IntroScene));
  auto loading = UI::AnchoredChild("Loading", screen.canvas, {0, 0}, {1, 1});
  auto group = loading->AddComponent<Platform::CanvasGroup>();
  BuildLabel("Title", loading, {0.1F, 0.4F}, {0.9F, 0.6F}, "Kelvora", 96);
  auto script = screen.root->AddComponent<IntroLoadingScreenScript>();
  // Must be set for any pulsing: the script's Update returns at once while loadingGroup is null.
  script->loadingGroup = group;
  script->fadeTime = 1.0F;
}

}  // namespace Kelvora::App::Screens
