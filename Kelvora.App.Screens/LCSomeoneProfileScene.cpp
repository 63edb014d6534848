#include "Kelvora.App.Screens/LC/LCSomeoneProfileScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoTemplates.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::Screens {

namespace {

constexpr Platform::Color kNoPhoto{0.78F, 0.8F, 0.84F, 1.0F};

}  // namespace

// LCSomeoneProfile
//   Canvas
//     Header                      its row's text is the title's format (the short name)
//     profileImage, nameText
//     detailsBox (Text)           the connection box
//     options                     the request's spheres
//     connectButton               sends the request (shown while it can be sent)
//     fieldsIncomplete            the hint shown instead
//     sendDisplayInfoField        the sent message's texts (its row's JSON value)
//     profileInfo/ProfileInfoView the member's profile body
void BuildLCSomeoneProfileScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCSomeoneProfile);
  auto script = screen.root->AddComponent<LC::LCSomeoneProfileScreenScript>();
  const auto& canvas = screen.canvas;

  const auto photo = UI::AnchoredChild("profileImage", canvas, {0.05F, 0.78F}, {0.27F, 0.88F});
  script->profileImage = photo->AddComponent<Platform::Image>();
  script->profileImage->SetColor(kNoPhoto);
  script->nameText = BuildLabel("nameText", canvas, {0.3F, 0.8F}, {0.95F, 0.88F}, "", 32);
  script->detailsBox = UI::BuildConnectionDetailsBox(canvas, {0.05F, 0.7F}, {0.95F, 0.77F});
  script->detailsBox->Owner()->SetName("detailsBox");
  script->options = UI::BuildSpheresPicker(canvas, {0.05F, 0.55F}, {0.95F, 0.69F});
  script->options->Owner()->SetName("options");

  const auto send = BuildButton("connectButton", canvas, {0.05F, 0.46F}, {0.95F, 0.53F}, "Send Request");
  send->OnClick().AddListener(script, &LC::LCSomeoneProfileScreenScript::OnConnectButtonClicked);
  script->connectButton = send->Owner();
  script->connectButton->SetActive(false);
  script->fieldsIncomplete = BuildLabel("fieldsIncomplete", canvas, {0.05F, 0.46F}, {0.95F, 0.53F},
                                        "Choose the spheres of the request.", 26)
                                 ->Owner();

  script->sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();

  const auto body = UI::AnchoredChild("profileInfo", canvas, {0.05F, 0.02F}, {0.95F, 0.44F});
  script->profileInfo = UI::ProfileInfo::BuildProfileInfoView(body).view;
  const auto rect = script->profileInfo->Owner()->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

}  // namespace Kelvora::App::Screens
