/*
 * Builds the screen that lists connections, affiliates and groups in three openable bars.
 * BuildCountedBar returns each bar with its count text, and the two go to separate fields of the
 * script. No list tiles are made here: the scene supplies one hidden tile to copy and leaves the
 * bars empty.
 */
#include "Kelvora.App.Screens/LC/LCManageAffiliatesScreenScript.h"
#include "Kelvora.App.Screens/LC/MemberBars.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"

namespace Kelvora::App::Screens {

// LCManageAffiliates
//   Canvas
//     Header
//     nameText
//     bars/connectionsBar (connectionsNumberText), bars/affiliatesBar (affiliatesNumberText),
//     bars/groupsBar (groupsNumberText)     each followed by its ViewWindow of member tiles
//     createGroupButton                     opens LCCreateGroup
//     templates/MemberIcon                  the hidden member tile
void BuildLCManageAffiliatesScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LCManageAffiliates);
  auto script = screen.root->AddComponent<LC::LCManageAffiliatesScreenScript>();
  const auto& canvas = screen.canvas;
  script->nameText = BuildLabel("nameText", canvas, {0.05F, 0.8F}, {0.95F, 0.88F}, "", 32);
  const auto bars = LC::BuildBarColumn("bars", canvas, {0.05F, 0.14F}, {0.95F, 0.78F});
  // The vertical layout stacks its children in the order they are added, so the order of the three
  // BuildCountedBar calls is the order on screen.
  const auto people = LC::BuildCountedBar("connectionsBar", bars, "Connections", "connectionsNumberText");
  script->connectionsBar = people.bar;
  script->connectionsNumberText = people.count;
  const auto affiliates = LC::BuildCountedBar("affiliatesBar", bars, "Affiliates", "affiliatesNumberText");
  script->affiliatesBar = affiliates.bar;
  script->affiliatesNumberText = affiliates.count;
  const auto groups = LC::BuildCountedBar("groupsBar", bars, "Groups", "groupsNumberText");
  script->groupsBar = groups.bar;
  script->groupsNumberText = groups.count;
  script->createGroupButton =
      BuildButton("createGroupButton", canvas, {0.05F, 0.03F}, {0.95F, 0.11F}, "Create Organisation");
  const auto templates = UI::AnchoredChild("templates", canvas, {0, 0}, {0, 0});
  script->memberIcon = UI::PersonIcons::BuildMemberIcon(templates);
  // The holder is switched off as a whole after the tile is built in it; the tile's own active
  // flag is not changed here, so a copy placed under an active parent is not hidden by this call.
  templates->SetActive(false);
}

}  // namespace Kelvora::App::Screens
