#include "Kelvora.App.Screens/LC/LCTwoInviteScript.h"
#include "Kelvora.App.Screens/LC/LCTwoScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SearchSceneParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::Screens {

namespace {

void Fill(const std::shared_ptr<Platform::GameObject>& object) {
  const auto rect = object->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetOffsetMin({0, 0});
  rect->SetOffsetMax({0, 0});
}

}  // namespace

// LCTwo
//   Canvas
//     Header
//     searchBox, searchButton, options, templates, sendDisplayInfoField    the search screen's objects
//     topResultsWindow                     the results (hidden while an invitation panel shows)
//       contentArea, contentAreaPlaceholder
//     slot1, slot2                         the two people (member or contact tile); a tap clears
//     infoText                             the status line
//     connectButton                        sends the suggestion
//     inviteBox, inviteeInfoBox            the invitation panels (hidden)
void BuildLCTwoScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCTwo);
  auto script = screen.root->AddComponent<LC::LCTwoScreenScript>();
  auto invite = screen.root->AddComponent<LC::LCTwoInviteScript>();
  const auto& canvas = screen.canvas;
  BuildSearchParts(*script, canvas, false);

  invite->topResultsWindow = UI::AnchoredChild("topResultsWindow", canvas, {0.05F, 0.34F}, {0.95F, 0.62F});
  script->contentArea->SetParent(invite->topResultsWindow);
  Fill(script->contentArea);
  script->contentAreaPlaceholder->SetParent(invite->topResultsWindow);
  Fill(script->contentAreaPlaceholder);

  for (std::size_t i = 0; i < script->selectedIcons.size(); ++i) {
    const float left = i == 0 ? 0.05F : 0.52F;
    const auto area = UI::AnchoredChild(i == 0 ? "slot1" : "slot2", canvas, {left, 0.15F}, {left + 0.43F, 0.32F});
    script->selectedIcons[i] = UI::PersonIcons::BuildSelectedForConnectionIcon(area);
  }
  script->infoText = BuildLabel("infoText", canvas, {0.05F, 0.115F}, {0.95F, 0.145F}, "", 24);
  script->connectButton = BuildButton("connectButton", canvas, {0.05F, 0.03F}, {0.95F, 0.11F}, "Send Suggestion");
  script->connectButton->SetInteractable(false);

  BuildInviteParts(invite, canvas);
}

}  // namespace Kelvora::App::Screens
