/*
 * Builds the object tree of the connection management screen in code and hands its parts to the
 * screen script as shared pointers. The script is added to the root first and its fields are
 * filled as each part is built, so the set is complete when the function returns. Placement is by
 * anchor pairs, a minimum and a maximum corner given as fractions of the parent. No connection is
 * read here: name, date and count belong to the script, and the labels built here start empty or
 * with fixed words.
 */
#include "Kelvora.App.Screens/LC/LCManageConnectionScreenScript.h"
#include "Kelvora.App.Screens/LC/MemberBars.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"

namespace Kelvora::App::Screens {

// LCManageConnection
//   Canvas
//     Header                      its row's text is the title's format
//     profileImage                the other side's photo (or the one chosen for the connection)
//     nameText, dateConnectedText, taglineField (read only)
//     viewProfileButton, setPhotoButton
//     favoriteToggle, notesField
//     detailsBox, rolesDisplay
//     bars/membersBar (membersCountText)   a group's members
//     disconnectButton (Label), signInButton
//     templates/MemberIcon        the hidden member tile
//     manageConnectionField       the texts by connection type (its row's JSON value)
void BuildLCManageConnectionScene(Platform::Scene&) {
  using S = LC::LCManageConnectionScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LCManageConnection);
  auto script = screen.root->AddComponent<S>();
  const auto& canvas = screen.canvas;

  // The photo ends at x = 0.28 and the two labels beside it start at 0.31, so moving one edge
  // means moving the other.
  script->profileImage = UI::AnchoredChild("profileImage", canvas, {0.05F, 0.76F}, {0.28F, 0.88F})
                             ->AddComponent<Platform::Image>();
  script->nameText = BuildLabel("nameText", canvas, {0.31F, 0.8F}, {0.95F, 0.88F}, "", 32);
  script->dateConnectedText = BuildLabel("dateConnectedText", canvas, {0.31F, 0.76F}, {0.95F, 0.8F}, "", 24);
  const auto tagline = UI::BuildInputField("taglineField", canvas, {0.05F, 0.7F}, {0.95F, 0.75F}, {.readOnly = true});
  script->taglineField = UI::AddMemInfoField<UI::MemInfoFieldScript>(tagline, {}, &UI::MemInfoFieldScript::DisplayTagLine, nullptr);

  // This button and the next are bound to the script here and not stored in it, while the
  // disconnect and sign-in buttons below are stored and get no listener here.
  BuildButton("viewProfileButton", canvas, {0.05F, 0.64F}, {0.48F, 0.69F}, "View Profile")
      ->OnClick()
      .AddListener(script, &S::OnViewProfileClicked);
  BuildButton("setPhotoButton", canvas, {0.52F, 0.64F}, {0.95F, 0.69F}, "Set Photo")
      ->OnClick()
      .AddListener(script, &S::OnSetPhotoClicked);
  script->favoriteToggle = BuildToggle("favoriteToggle", canvas, {0.05F, 0.58F}, {0.95F, 0.63F}, "Favourite");
  script->notesField = UI::BuildInputField("notesField", canvas, {0.05F, 0.5F}, {0.95F, 0.57F},
                                           {.lineType = Platform::LineType::MultiLineNewline});

  script->detailsBox = UI::BuildConnectionDetailsBox(canvas, {0.05F, 0.43F}, {0.95F, 0.49F});
  // The builder takes no name, so the object is named afterwards through its owner.
  script->detailsBox->Owner()->SetName("detailsBox");
  script->rolesDisplay =
      UI::BuildRolesDisplay<UI::LC::ConnectionRolesDisplayScript>("rolesDisplay", canvas, {0.05F, 0.26F}, {0.95F, 0.42F});

  const auto bars = LC::BuildBarColumn("bars", canvas, {0.05F, 0.14F}, {0.95F, 0.25F});
  // The bar and its count text are made together and come back as a pair, because the script needs
  // both.
  const auto members = LC::BuildCountedBar("membersBar", bars, "Members", "membersCountText");
  script->membersBar = members.bar;
  script->membersCountText = members.count;

  script->disconnectButton = BuildButton("disconnectButton", canvas, {0.05F, 0.03F}, {0.48F, 0.11F}, "Disconnect");
  script->signInButton = BuildButton("signInButton", canvas, {0.52F, 0.03F}, {0.95F, 0.11F}, S::SignInTitle);

  const auto templates = UI::AnchoredChild("templates", canvas, {0, 0}, {0, 0});
  script->memberIcon = UI::PersonIcons::BuildMemberIcon(templates);
  // The tile is hidden through its holder, which leaves the tile's own active flag alone.
  templates->SetActive(false);
  script->manageConnectionField =
      UI::AnchoredChild("manageConnectionField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens
