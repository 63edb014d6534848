#include "Kelvora.App.Screens/LW/LWMemberSearchInviteScript.h"
#include "Kelvora.App.Screens/LW/LWMemberSearchProfileScreenScript.h"
#include "Kelvora.App.Screens/LW/LWMemberSearchScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SearchSceneParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/ConnectionDataScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/ProjectMemberRolesDisplayScript.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"

namespace Kelvora::App::Screens {

namespace {

// The project's name on a button that opens the project.
std::shared_ptr<UI::KVText> BuildProjectName(const std::shared_ptr<Platform::GameObject>& canvas) {
  const auto button = BuildButton("projectName", canvas, {0.05F, 0.875F}, {0.95F, 0.905F}, "");
  const auto text = button->Owner()->GetComponentInChildren<UI::KVText>();
  text->Owner()->SetName("projectNameText");
  return text;
}

}  // namespace

// LWMemberSearch
//   Canvas
//     Header
//     projectName/projectNameText     the project's name; the button opens the project
//     searchBox, searchButton, options, contentArea, contentAreaPlaceholder, templates,
//     sendDisplayInfoField            the search screen's objects
//     inviteBox, inviteeInfoBox       the invitation panel (hidden)
void BuildLWMemberSearchScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LWMemberSearch);
  auto script = screen.root->AddComponent<LW::LWMemberSearchScreenScript>();
  auto invite = screen.root->AddComponent<LW::LWMemberSearchInviteScript>();
  const auto& canvas = screen.canvas;
  script->projectNameText = BuildProjectName(canvas);
  BuildSearchParts(*script, canvas);
  BuildInviteParts(invite, canvas);
}

// LWMemberSearchProfile
//   Canvas
//     Header                          its row's text is the title's format (the invitee's name)
//     projectName/projectNameText     the project's name; the button opens the project
//     invitee/MemberIcon, invitee/ContactIcon   the found member's or the contact's tile
//     region/regionText               "Region: ..." (region hidden without one)
//     detailsBox                      the connection with a found member
//     options (ConnectionData)        why connect, reason, spheres
//     Roles                           the roles offered
//     messageField                    the invitation message
//     sendButton                      shown while the invitation can be sent
//     sendDisplayInfoField            the sent message's texts (its row's JSON value)
void BuildLWMemberSearchProfileScene(Platform::Scene&) {
  using LW::LWMemberSearchProfileScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWMemberSearchProfile);
  auto script = screen.root->AddComponent<LWMemberSearchProfileScreenScript>();
  const auto& canvas = screen.canvas;
  script->projectNameText = BuildProjectName(canvas);

  const auto invitee = UI::AnchoredChild("invitee", canvas, {0.05F, 0.74F}, {0.3F, 0.87F});
  script->memberDisplay = UI::PersonIcons::BuildMemberIcon(invitee);
  script->contactDisplay = UI::PersonIcons::BuildContactIcon(invitee);
  const auto region = UI::AnchoredChild("region", canvas, {0.32F, 0.79F}, {0.95F, 0.87F});
  script->regionText = BuildLabel("regionText", region, {0, 0}, {1, 1}, "", 26);
  script->detailsBox = UI::BuildConnectionDetailsBox(canvas, {0.32F, 0.72F}, {0.95F, 0.78F});
  script->detailsBox->Owner()->SetName("detailsBox");

  script->options = UI::BuildConnectionDataForm(canvas, {0.05F, 0.45F}, {0.95F, 0.71F}, UI::ConnectionFormParts::WithReason);
  script->options->Owner()->SetName("options");
  script->rolesDisplay =
      UI::BuildRolesDisplay<UI::LW::ProjectMemberRolesDisplayScript>("Roles", canvas, {0.05F, 0.25F}, {0.95F, 0.44F});
  script->messageField = UI::BuildInputField("messageField", canvas, {0.05F, 0.11F}, {0.95F, 0.24F},
                                             {.lineType = Platform::LineType::MultiLineNewline, .fontSize = 22});

  script->sendButton = BuildButton("sendButton", canvas, {0.05F, 0.02F}, {0.95F, 0.09F}, "Send Invitation");
  script->sendButton->Owner()->SetActive(false);
  script->sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens
