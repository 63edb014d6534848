#include "Kelvora.App.Screens/MyProfileScreenScript.h"
#include "Kelvora.App.Screens/ProfileSceneParts.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// MyProfile
//   Canvas
//     Header                      its row's text is the title's format
//     profileImage, nameText
//     roleDropdown (Caption)      the account's roles, then "New Role" below the quota
//     updateSecurityButton        opens ResetPassword
//     profileInfo/ProfileInfoView the profile body
void BuildMyProfileScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::MyProfile);
  auto script = screen.root->AddComponent<MyProfileScreenScript>();
  BuildProfileParts(*script, screen.canvas, {0.05F, 0.02F}, {0.95F, 0.66F});

  const auto roles = UI::AnchoredChild("roleDropdown", screen.canvas, {0.33F, 0.74F}, {0.68F, 0.79F});
  const auto background = roles->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = UI::AnchoredChild("Caption", roles, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  caption->SetRaycastTarget(false);
  script->roleDropdown = roles->AddComponent<UI::KVDropdown>();
  script->roleDropdown->SetTargetGraphic(background);
  script->roleDropdown->SetCaptionText(caption);

  auto security = BuildButton("updateSecurityButton", screen.canvas, {0.7F, 0.74F}, {0.95F, 0.79F}, "Security");
  security->OnClick().AddListener(script, &MyProfileScreenScript::OnUpdateSecurityButtonClicked);
}

}  // namespace Kelvora::App::Screens
