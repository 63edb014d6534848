#include "Kelvora.App.Screens/MemCreateSceneParts.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SetProfileInfoScreenScript.h"

namespace Kelvora::App::Screens {

// SetProfileInfo
//   Canvas
//     Header                                          no menu
//     firstNameField, lastNameField, nicknameField    the role's names
//     passwordField, passwordConfirmField             the new password, typed twice
//     notFinishedMessage, confirmButton
void BuildSetProfileInfoScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::SetProfileInfo);
  auto script = screen.root->AddComponent<SetProfileInfoScreenScript>();
  BuildMemberFormFields(*script, screen.canvas, false);
  BuildFormEnd(*script, screen.canvas, "Please fill in every field and choose a password.", "Continue");
}

}  // namespace Kelvora::App::Screens
