#include "Kelvora.App.Screens/LC/LCSomeoneInviteScript.h"
#include "Kelvora.App.Screens/LC/LCSomeoneScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SearchSceneParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// LCSomeone
//   Canvas
//     Header
//     searchBox, searchButton, options, contentArea, contentAreaPlaceholder, templates,
//     sendDisplayInfoField                 the search screen's objects
//     connectButton                        sends the requests
//     inviteBox (inviteBoxText, yesButton) "… is not a Kelvora member …" (hidden)
//     inviteeInfoBox                       "Inviting: …" (hidden)
//       inviteeInfoBoxText, inviteeFirstField, inviteeLastField, inviteeInfoBoxNextButton
//     inviteTemplates/ContactIcon          the hidden contact tile template
void BuildLCSomeoneScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCSomeone);
  auto script = screen.root->AddComponent<LC::LCSomeoneScreenScript>();
  auto invite = screen.root->AddComponent<LC::LCSomeoneInviteScript>();
  const auto& canvas = screen.canvas;
  BuildSearchParts(*script, canvas);
  script->connectButton = BuildButton("connectButton", canvas, {0.05F, 0.03F}, {0.95F, 0.11F}, "Send Request");

  invite->inviteBox = UI::AnchoredChild("inviteBox", canvas, {0.05F, 0.3F}, {0.95F, 0.6F});
  invite->inviteBox->AddComponent<Platform::Image>()->SetColor(UI::Palette::Paper);
  invite->inviteBoxText = BuildLabel("inviteBoxText", invite->inviteBox, {0.05F, 0.35F}, {0.95F, 0.95F}, "", 28);
  const auto yes = BuildButton("yesButton", invite->inviteBox, {0.05F, 0.05F}, {0.45F, 0.3F}, "Yes");
  yes->OnClick().AddListener(invite, &SearchInviteScript::OnYesInviteClicked);
  invite->inviteBox->SetActive(false);

  invite->inviteeInfoBox = UI::AnchoredChild("inviteeInfoBox", canvas, {0.05F, 0.25F}, {0.95F, 0.62F});
  const auto& info = invite->inviteeInfoBox;
  info->AddComponent<Platform::Image>()->SetColor(UI::Palette::Paper);
  invite->inviteeInfoBoxText = BuildLabel("inviteeInfoBoxText", info, {0.05F, 0.8F}, {0.95F, 0.97F}, "", 28);
  invite->inviteeFirstField = UI::BuildInputField("inviteeFirstField", info, {0.05F, 0.56F}, {0.95F, 0.76F});
  invite->inviteeLastField = UI::BuildInputField("inviteeLastField", info, {0.05F, 0.32F}, {0.95F, 0.52F});
  invite->inviteeInfoBoxNextButton =
      BuildButton("inviteeInfoBoxNextButton", info, {0.55F, 0.04F}, {0.95F, 0.26F}, "Next");
  invite->inviteeInfoBoxNextButton->SetInteractable(false);
  info->SetActive(false);

  const auto templates = UI::AnchoredChild("inviteTemplates", canvas, {0, 0}, {0, 0});
  invite->contactIconTemplate = UI::PersonIcons::BuildContactIcon(templates, {.toggle = true});
  templates->SetActive(false);
}

}  // namespace Kelvora::App::Screens
