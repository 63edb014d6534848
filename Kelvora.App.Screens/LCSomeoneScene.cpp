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

  BuildInvitePanels(*invite, canvas);

  const auto templates = UI::AnchoredChild("inviteTemplates", canvas, {0, 0}, {0, 0});
  invite->contactIconTemplate = UI::PersonIcons::BuildContactIcon(templates, {.toggle = true});
  templates->SetActive(false);
}

}  // namespace Kelvora::App::Screens
