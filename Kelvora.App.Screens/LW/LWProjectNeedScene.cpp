/*
 * Builds the control tree of the need screen in code and hands each control to the screen script
 * through its public fields. The script is added to the root first, so the fields can be filled as
 * the controls appear. Positions are fractions of the parent, so nested parts scale with it. What
 * depends on the need shown starts hidden or blank, and the script fills and reveals it during its
 * load.
 */
#include "Kelvora.App.Screens/LW/LWProjectNeedScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// LWProjectNeed                   the sphere picker is a component of the root
//   Canvas
//     Header
//     projectButton               the project's name; opens the project
//     needDropdown                "Need 1", ..., then the create option
//     form
//       headlineField
//       details/detailsBar, details/ViewWindow (the bar's content): shortDescField,
//                                 activeUntilCell, spheres
//       createButton              while a complete new need is entered
//     existing                    shown only for a stored need:
//       longDescCell, photosCountCell (with its AddButton)
//       panels/longDescDisplay (longDescField), panels/Photos
void BuildLWProjectNeedScene(Platform::Scene&) {
  using LW::LWProjectNeedScreenScript;
  using UI::BuildCellButton;
  auto screen = BuildScreenRoot(ScreenName::LWProjectNeed);
  auto script = screen.root->AddComponent<LWProjectNeedScreenScript>();
  const auto& canvas = screen.canvas;

  // The label is blank here; the load writes the project's name into the button's text child.
  script->projectButton = BuildButton("projectButton", canvas, {0.05F, 0.86F}, {0.95F, 0.9F}, "");

  const auto dropdownObject = UI::AnchoredChild("needDropdown", canvas, {0.05F, 0.81F}, {0.95F, 0.85F});
  const auto background = dropdownObject->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption =
      UI::AnchoredChild("Caption", dropdownObject, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  // The caption lies over the background and must not catch taps meant for the drop-down.
  caption->SetRaycastTarget(false);
  // The load reads the label of the create option from this field and throws if it is absent when
  // the member may add needs.
  dropdownObject->AddComponent<UI::FieldScript>();
  script->needDropdown = dropdownObject->AddComponent<UI::KVDropdown>();
  script->needDropdown->SetTargetGraphic(background);
  script->needDropdown->SetCaptionText(caption);

  const auto form = UI::AnchoredChild("form", canvas, {0.05F, 0.45F}, {0.95F, 0.8F});
  // Fractions multiply down the tree: the form spans 0.45 to 0.8 of the canvas, so this bottom
  // edge of 0.88 lies at 0.45 + 0.35 * 0.88 = 0.758.
  script->headlineField = UI::BuildInputField("headlineField", form, {0, 0.88F}, {1, 1});
  const auto details = UI::AnchoredChild("details", form, {0, 0.14F}, {1, 0.86F});
  script->detailsBar = UI::BuildOpenableBar("detailsBar", details, "Details");
  // Controls parented to this window open and close with the bar.
  const auto window = script->detailsBar->ViewWindow()->Owner();
  script->shortDescField = UI::BuildInputField("shortDescField", window, {0, 0.74F}, {1, 1});
  script->activeUntilCell =
      BuildCellButton<UI::DateCellButtonScript>("activeUntilCell", window, {0, 0.58F}, {1, 0.72F});
  const auto spheres = UI::AnchoredChild("spheres", window, {0, 0}, {1, 0.56F});
  // The picker sits on the root because the script looks it up on its own object; just its
  // controls live under spheres.
  const auto picker = screen.root->AddComponent<UI::SpheresPickerScript>();
  UI::internal::BuildSpheresPickerControls(*picker, spheres);
  script->createButton = BuildButton("createButton", form, {0.3F, 0}, {0.7F, 0.12F}, "Create");
  script->createButton->Owner()->SetActive(false);

  const auto existing = UI::AnchoredChild("existing", canvas, {0.05F, 0.02F}, {0.95F, 0.44F});
  // Listing the container alone is enough: switching it off hides the cells and panels inside it.
  script->cells.push_back(existing);
  script->longDescCell = BuildButton("longDescCell", existing, {0, 0.88F}, {0.49F, 1}, "Long description");
  script->photosCountCell =
      BuildCellButton<UI::ItemsCellButtonScript>("photosCountCell", existing, {0.51F, 0.88F}, {1, 1});
  const auto panels = UI::AnchoredChild("panels", existing, {0, 0}, {1, 0.86F});
  script->longDescDisplay = UI::AnchoredChild("longDescDisplay", panels, {0, 0}, {1, 1});
  script->longDescField = UI::BuildInputField("longDescField", script->longDescDisplay, {0, 0}, {1, 1},
                                              {.lineType = Platform::LineType::MultiLineNewline});
  script->photosDisplay = UI::LW::BuildPhotoTiles(panels);
  // One panel shows at a time: the long description once a stored need is shown.
  script->longDescDisplay->SetActive(false);
  // The parent is the whole photo panel. AddPhoto compares this same object with the current
  // display to tell whether the photos are open.
  script->photosDisplay->Owner()->Parent()->SetActive(false);
}

}  // namespace Kelvora::App::Screens
