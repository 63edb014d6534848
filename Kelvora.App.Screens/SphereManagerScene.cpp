/*
 * Lays out the sphere manager and hands its parts to the screen script through the script's public
 * members. Positions are anchors, fractions of the parent from bottom left to top right, so the
 * form's children are measured within the form and not the canvas. The script uses these members
 * without checking most of them when the screen loads, so a part left out here fails there.
 */
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App.Screens/SphereManagerScreenScript.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

namespace {

// A drop-down with its background (the target graphic) and caption.
std::shared_ptr<UI::KVDropdown> BuildDropdown(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  // The caption sits inside the background, 3% in from the left and right edges. The background is
  // also the target graphic, so it is created before the drop-down that needs it.
  const auto object = UI::AnchoredChild(name, parent, anchorMin, anchorMax);
  const auto background = object->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = UI::AnchoredChild("Caption", object, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  // The caption covers most of the background; as no raycast target it lets clicks through to the
  // drop-down.
  caption->SetRaycastTarget(false);
  auto dropdown = object->AddComponent<UI::KVDropdown>();
  dropdown->SetTargetGraphic(background);
  dropdown->SetCaptionText(caption);
  return dropdown;
}

std::shared_ptr<Platform::GameObject> Row(const std::string& name, const std::shared_ptr<Platform::GameObject>& form,
                                          float top) {
  // A row is the full width of the form and 7% of its height, measured down from top: 0.84 gives
  // the band from 0.77 to 0.84. The callers step top by 0.08, which leaves a gap of 0.01 between
  // rows.
  return UI::AnchoredChild(name, form, {0, top - 0.07F}, {1, top});
}

}  // namespace

// SphereManager
//   Canvas
//     Header
//     sphereDropdown, sphereIconButton        the selector ("New Sphere", then the spheres)
//     form                                     the sphere's fields, top to bottom:
//       nameField, categoryDropdown
//       parentsRow/parentsDropdown             multi-select of the parents
//       weightParentRow/weightParentDropdown   whose edge weight is shown
//       weightRow/weightField
//       hashtagRow/hashtagField, hashtagRow/editHashtagButton
//       confirmAddHashtagPanel/confirmAddHashtagText, confirmAddHashtagButton, cancelAddHashtagButton
//       shortDescField, longDescField, urlField, activeToggle
//     addSphereButton
void BuildSphereManagerScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::SphereManager);
  auto script = screen.root->AddComponent<SphereManagerScreenScript>();
  script->sphereDropdown = BuildDropdown("sphereDropdown", screen.canvas, {0.05F, 0.82F}, {0.8F, 0.88F});
  script->sphereIconButton = BuildButton("sphereIconButton", screen.canvas, {0.82F, 0.82F}, {0.95F, 0.88F}, "Icon");

  const auto form = UI::AnchoredChild("form", screen.canvas, {0.05F, 0.1F}, {0.95F, 0.8F});
  script->form = form;
  script->nameField = UI::BuildInputField("nameField", form, {0, 0.93F}, {1, 1});
  script->categoryDropdown = BuildDropdown("categoryDropdown", form, {0, 0.85F}, {1, 0.91F});
  script->parentsRow = Row("parentsRow", form, 0.84F);
  script->parentsDropdown = UI::BuildMultiRowDropdown<UI::MultiSphereDropdown>("parentsDropdown", script->parentsRow,
                                                                               {0, 0}, {1, 1});
  script->weightParentRow = Row("weightParentRow", form, 0.76F);
  script->weightParentDropdown = BuildDropdown("weightParentDropdown", script->weightParentRow, {0, 0}, {1, 1});
  script->weightRow = Row("weightRow", form, 0.68F);
  script->weightField = UI::BuildInputField("weightField", script->weightRow, {0, 0}, {1, 1},
                                            {.contentType = Platform::ContentType::DecimalNumber});
  script->hashtagRow = Row("hashtagRow", form, 0.60F);
  script->hashtagField = UI::BuildInputField("hashtagField", script->hashtagRow, {0, 0}, {0.75F, 1});
  script->editHashtagButton = BuildButton("editHashtagButton", script->hashtagRow, {0.77F, 0}, {1, 1}, "Edit");
  // The panel has the same top as hashtagRow and so lies exactly over it. It starts hidden, and
  // the script switches between the two when a typed hashtag does not exist yet.
  script->confirmAddHashtagPanel = Row("confirmAddHashtagPanel", form, 0.60F);
  script->confirmAddHashtagText =
      BuildLabel("confirmAddHashtagText", script->confirmAddHashtagPanel, {0, 0}, {0.6F, 1}, "", 24);
  script->confirmAddHashtagButton =
      BuildButton("confirmAddHashtagButton", script->confirmAddHashtagPanel, {0.62F, 0}, {0.8F, 1}, "Add");
  script->cancelAddHashtagButton =
      BuildButton("cancelAddHashtagButton", script->confirmAddHashtagPanel, {0.82F, 0}, {1, 1}, "Cancel");
  script->confirmAddHashtagPanel->SetActive(false);
  script->shortDescField = UI::BuildInputField("shortDescField", form, {0, 0.44F}, {1, 0.51F});
  script->longDescField = UI::BuildInputField("longDescField", form, {0, 0.26F}, {1, 0.42F});
  script->urlField = UI::BuildInputField("urlField", form, {0, 0.17F}, {1, 0.24F});
  // The cast is not checked at run time: it holds only while BuildToggle creates a KVToggle.
  script->activeToggle = std::static_pointer_cast<UI::KVToggle>(
      BuildToggle("activeToggle", form, {0, 0.08F}, {1, 0.15F}, "Active"));
  script->addSphereButton = BuildButton("addSphereButton", screen.canvas, {0.3F, 0.02F}, {0.7F, 0.08F}, "Add Sphere");
}

}  // namespace Kelvora::App::Screens
