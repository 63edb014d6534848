/*
 * Assembles the Main scene and wires it to its script in two ways: the sign-in and sign-up buttons
 * call the script through click listeners, while the video player and exit button are handed over
 * as fields that the script works on once it starts.
 */
#include "Kelvora.App.Screens/MainScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/VideoPlayerTree.h"

namespace Kelvora::App::Screens {

// Main
//   Canvas
//     Header
//     VideoArea/Video    the intro video's player (introVideoUI)
//     signInButton, signUpButton, exitButton
void BuildMainScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::Main);
  auto script = screen.root->AddComponent<MainScreenScript>();
  // The area's lower edge at 0.45 stays above the sign-in button's top at 0.38.
  auto area = UI::AnchoredChild("VideoArea", screen.canvas, {0.05F, 0.45F}, {0.95F, 0.85F});
  script->introVideoUI = UI::BuildVideoPlayerTree(area);
  auto signIn = BuildButton("signInButton", screen.canvas, {0.1F, 0.3F}, {0.9F, 0.38F}, "Sign In");
  signIn->OnClick().AddListener(script, &MainScreenScript::OnSignInClicked);
  auto signUp = BuildButton("signUpButton", screen.canvas, {0.1F, 0.2F}, {0.9F, 0.28F}, "Sign Up");
  signUp->OnClick().AddListener(script, &MainScreenScript::OnKelvoraSignUpClicked);
  script->exitButton = BuildButton("exitButton", screen.canvas, {0.1F, 0.05F}, {0.9F, 0.12F}, "Exit");
}

}  // namespace Kelvora::App::Screens
