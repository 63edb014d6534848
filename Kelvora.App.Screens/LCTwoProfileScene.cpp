#include "Kelvora.App.Screens/LC/LCTwoProfileScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoTemplates.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::Screens {

namespace {

constexpr Platform::Color kNoPhoto{0.78F, 0.8F, 0.84F, 1.0F};

}  // namespace

// LCTwoProfile
//   Canvas
//     Header                      its row's text is the title's format (the short name)
//     profileImage, nameText
//     options                     the suggestion's spheres
//     connectButton               puts the member into LCTwo's next free slot
//     sendDisplayInfoField        the sent message's texts (its row's JSON value)
//     profileInfo/ProfileInfoView the member's profile body
void BuildLCTwoProfileScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCTwoProfile);
  auto script = screen.root->AddComponent<LC::LCTwoProfileScreenScript>();
  const auto& canvas = screen.canvas;

  const auto photo = UI::AnchoredChild("profileImage", canvas, {0.05F, 0.78F}, {0.27F, 0.88F});
  script->profileImage = photo->AddComponent<Platform::Image>();
  script->profileImage->SetColor(kNoPhoto);
  script->nameText = BuildLabel("nameText", canvas, {0.3F, 0.8F}, {0.95F, 0.88F}, "", 32);
  script->options = UI::BuildSpheresPicker(canvas, {0.05F, 0.6F}, {0.95F, 0.76F});
  script->options->Owner()->SetName("options");
  BuildButton("connectButton", canvas, {0.05F, 0.5F}, {0.95F, 0.58F}, "Suggest")
      ->OnClick()
      .AddListener(script, &LC::LCTwoProfileScreenScript::OnConnectButtonClicked);

  script->sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();

  const auto body = UI::AnchoredChild("profileInfo", canvas, {0.05F, 0.02F}, {0.95F, 0.48F});
  script->profileInfo = UI::ProfileInfo::BuildProfileInfoView(body).view;
  const auto rect = script->profileInfo->Owner()->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

}  // namespace Kelvora::App::Screens
