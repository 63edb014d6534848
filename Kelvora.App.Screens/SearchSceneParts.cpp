#include "Kelvora.App.Screens/SearchSceneParts.h"

#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/PersonIcons/PersonIconTemplates.h"
#include "Kelvora.App/UI/SpheresPickerScript.h"
#include "Platform/Engine/UI/GridLayoutGroup.h"

namespace Kelvora::App::Screens {

void BuildSearchParts(SearchScreenBaseScript& script, const std::shared_ptr<Platform::GameObject>& canvas) {
  script.searchBox = UI::BuildInputField("searchBox", canvas, {0.05F, 0.8F}, {0.7F, 0.87F});
  script.searchButton = BuildButton("searchButton", canvas, {0.72F, 0.8F}, {0.95F, 0.87F}, "Search");
  script.options = UI::BuildSpheresPicker(canvas, {0.05F, 0.64F}, {0.95F, 0.78F});
  script.options->Owner()->SetName("options");

  script.contentArea = UI::AnchoredChild("contentArea", canvas, {0.05F, 0.14F}, {0.95F, 0.62F});
  auto grid = script.contentArea->AddComponent<Platform::GridLayoutGroup>();
  grid->SetCellSize({160, 160});
  grid->SetCellSpacing({12, 12});
  script.contentAreaPlaceholder = BuildLabel("contentAreaPlaceholder", canvas, {0.05F, 0.4F}, {0.95F, 0.46F},
                                             "Search by name, email or phone, or choose spheres.")
                                      ->Owner();

  const auto templates = UI::AnchoredChild("templates", canvas, {0, 0}, {0, 0});
  script.memberIconTemplate = UI::PersonIcons::BuildMemberIcon(templates, {.toggle = true});
  templates->SetActive(false);

  script.sendDisplayInfoField =
      UI::AnchoredChild("sendDisplayInfoField", canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens
