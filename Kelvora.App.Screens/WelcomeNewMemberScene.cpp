/*
 * Builds the welcome screen and hands its header and agreement button to the script, which fills
 * and connects them once the screen has loaded. The accept button is connected here instead, so
 * the script keeps no field for it.
 */
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/WelcomeScreenScript.h"
#include "Kelvora.App/UI/FieldScript.h"

namespace Kelvora::App::Screens {

// WelcomeNewMember
//   Canvas
//     Header
//     headerText        "Hi {0}!"
//     eulaButton        its field row's Value1 is the agreement's address
//     acceptButton
void BuildWelcomeNewMemberScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::WelcomeNewMember);
  auto script = screen.root->AddComponent<WelcomeScreenScript>();
  script->headerText = BuildLabel("headerText", screen.canvas, {0.1F, 0.7F}, {0.9F, 0.82F}, "", 40);
  BuildLabel("welcomeText", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.68F},
             "Welcome to Kelvora. Please read the end-user agreement; accepting it creates your account.", 28);
  script->eulaButton = BuildButton("eulaButton", screen.canvas, {0.1F, 0.36F}, {0.9F, 0.44F}, "End-User Agreement");
  // OpenAgreement looks this component up on the button's owner; without it a tap on the agreement
  // button would open nothing.
  script->eulaButton->Owner()->AddComponent<UI::FieldScript>();
  auto accept = BuildButton("acceptButton", screen.canvas, {0.1F, 0.22F}, {0.9F, 0.3F}, "Accept");
  accept->OnClick().AddListener(script, &WelcomeScreenScript::OnAcceptClicked);
}

}  // namespace Kelvora::App::Screens
