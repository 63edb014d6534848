#include "Kelvora.App.Screens/MemberProfileScreenScript.h"
#include "Kelvora.App.Screens/ProfileSceneParts.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"

namespace Kelvora::App::Screens {

// MemberProfile
//   Canvas
//     Header                      its row's text is the title's format
//     profileImage, nameText
//     detailsBox (Text)           the connection box
//     connectButton (Label)       "Join", "Invite" or "Connect" (not connected)
//     connectedButtons            (connected)
//       manageButton (Label)      scene text "Manage {0}": the manage texts' Title
//       emailButton, meetButton, connectMoreButton
//       callGroup/callButton, textGroup/textButton   hidden without an active phone
//     manageConnectionField       the manage texts by connection type (its row's JSON value)
//     profileInfo/ProfileInfoView the profile body
void BuildMemberProfileScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::MemberProfile);
  auto script = screen.root->AddComponent<MemberProfileScreenScript>();
  BuildProfileParts(*script, screen.canvas, {0.05F, 0.02F}, {0.95F, 0.5F});
  const auto& canvas = screen.canvas;

  script->detailsBox = UI::BuildConnectionDetailsBox(canvas, {0.05F, 0.66F}, {0.95F, 0.73F});
  script->detailsBox->Owner()->SetName("detailsBox");
  script->connectButton = BuildButton("connectButton", canvas, {0.05F, 0.56F}, {0.95F, 0.64F}, "Connect");

  script->connectedButtons = UI::AnchoredChild("connectedButtons", canvas, {0.05F, 0.52F}, {0.95F, 0.65F});
  const auto& group = script->connectedButtons;
  script->manageButton = BuildButton("manageButton", group, {0, 0.55F}, {0.48F, 1}, "Manage {0}");
  script->emailButton = BuildButton("emailButton", group, {0.52F, 0.55F}, {1, 1}, "Email");
  const auto call = UI::AnchoredChild("callGroup", group, {0, 0}, {0.235F, 0.45F});
  script->callButton = BuildButton("callButton", call, {0, 0}, {1, 1}, "Call");
  const auto text = UI::AnchoredChild("textGroup", group, {0.255F, 0}, {0.49F, 0.45F});
  script->textButton = BuildButton("textButton", text, {0, 0}, {1, 1}, "Text");
  script->meetButton = BuildButton("meetButton", group, {0.51F, 0}, {0.745F, 0.45F}, "Meet");
  script->connectMoreButton = BuildButton("connectMoreButton", group, {0.765F, 0}, {1, 0.45F}, "Connect More");

  script->manageConnectionField =
      UI::AnchoredChild("manageConnectionField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens
