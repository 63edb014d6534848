/*
 * Lays out the objects of a member search screen and stores them in the fields of the scripts that
 * drive them. BuildSearchParts fills the search script; BuildInviteParts adds the two invitation
 * boxes, which start hidden and lie over the area of the result grid. The yes button is bound
 * here, whereas the next button gets its handler later, in SearchInviteScript::OnScreenLoaded.
 */
#include "Kelvora.App.Screens/SearchSceneParts.h"

#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/GridLayoutGroup.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

void BuildSearchParts(SearchScreenBaseScript& script, const std::shared_ptr<Platform::GameObject>& canvas,
                      bool pickable) {
  script.searchBox = UI::BuildInputField("searchBox", canvas, {0.05F, 0.8F}, {0.7F, 0.87F});
  script.searchButton = BuildButton("searchButton", canvas, {0.72F, 0.8F}, {0.95F, 0.87F}, "Search");
  script.options = UI::BuildSpheresPicker(canvas, {0.05F, 0.64F}, {0.95F, 0.78F});
  // The picker is renamed after it is built, so that its object name matches the script's field.
  script.options->Owner()->SetName("options");

  script.contentArea = UI::AnchoredChild("contentArea", canvas, {0.05F, 0.14F}, {0.95F, 0.62F});
  auto grid = script.contentArea->AddComponent<Platform::GridLayoutGroup>();
  // With 160 wide cells and gaps of 12, four tiles need 4 x 160 + 3 x 12 = 676 units of width.
  grid->SetCellSize({160, 160});
  grid->SetCellSpacing({12, 12});
  // A child of the canvas, not of the grid, so the grid does not lay it out as a tile. The script
  // keeps the object and not the text component.
  script.contentAreaPlaceholder = BuildLabel("contentAreaPlaceholder", canvas, {0.05F, 0.4F}, {0.95F, 0.46F},
                                             "Search by name, email or phone, or choose spheres.")
                                      ->Owner();

  const auto templates = UI::AnchoredChild("templates", canvas, {0, 0}, {0, 0});
  script.memberIconTemplate = UI::PersonIcons::BuildMemberIcon(templates, {.toggle = pickable});
  // The holder is switched off, not the icon itself, whose own active flag is left alone.
  templates->SetActive(false);

  // Has no size because it only carries the field's data; it sits outside the inactive templates
  // holder.
  script.sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

void BuildInviteParts(const std::shared_ptr<SearchInviteScript>& invite, const std::shared_ptr<Platform::GameObject>& canvas) {
  invite->inviteBox = UI::AnchoredChild("inviteBox", canvas, {0.05F, 0.3F}, {0.95F, 0.6F});
  invite->inviteBox->AddComponent<Platform::Image>()->SetColor(UI::Palette::Paper);
  invite->inviteBoxText = BuildLabel("inviteBoxText", invite->inviteBox, {0.05F, 0.35F}, {0.95F, 0.95F}, "", 28);
  const auto yes = BuildButton("yesButton", invite->inviteBox, {0.05F, 0.05F}, {0.45F, 0.3F}, "Yes");
  yes->OnClick().AddListener(invite, &SearchInviteScript::OnYesInviteClicked);
  // Hidden until CheckInvite finds an address to offer.
  invite->inviteBox->SetActive(false);

  invite->inviteeInfoBox = UI::AnchoredChild("inviteeInfoBox", canvas, {0.05F, 0.25F}, {0.95F, 0.62F});
  const auto& info = invite->inviteeInfoBox;
  info->AddComponent<Platform::Image>()->SetColor(UI::Palette::Paper);
  invite->inviteeInfoBoxText = BuildLabel("inviteeInfoBoxText", info, {0.05F, 0.8F}, {0.95F, 0.97F}, "", 28);
  invite->inviteeFirstField = UI::BuildInputField("inviteeFirstField", info, {0.05F, 0.56F}, {0.95F, 0.76F});
  invite->inviteeLastField = UI::BuildInputField("inviteeLastField", info, {0.05F, 0.32F}, {0.95F, 0.52F});
  invite->inviteeInfoBoxNextButton =
      BuildButton("inviteeInfoBoxNextButton", info, {0.55F, 0.04F}, {0.95F, 0.26F}, "Next");
  // Off from the start; ValidateInviteeInfo turns it on when both names are valid.
  invite->inviteeInfoBoxNextButton->SetInteractable(false);
  info->SetActive(false);
}

}  // namespace Kelvora::App::Screens
