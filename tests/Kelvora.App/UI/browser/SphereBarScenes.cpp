// The sphere bar scenes. "sphereBars": an accordion of two main sphere bars, "Arts" (pure red,
// interested) above "Science", each with a line of text in its content; Science starts open.
#include <memory>
#include <string>
#include <utility>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/CloneTemplate.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Palette.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"

namespace Kelvora::App::Testing {
namespace {

// Only builds the row; the caller files it in scene.spheres->rows under the same id, where the
// loop below looks it up.
std::shared_ptr<Client::Tables::DbSphereMaster> Sphere(std::int64_t id, const std::string& name) {
  return ReadRow<Client::Tables::DbSphereMaster>({{"rowID", id},
                                                  {"sphereCategory", 3},
                                                  {"name", name},
                                                  {"shortDesc", "s"},
                                                  {"eSRBRating", 0},
                                                  {"lastUpdated", "2026-01-01T00:00:00"},
                                                  {"status", 1}});
}

const WidgetSceneRegistrar sphereBars("sphereBars", [](WidgetScene& scene) {
  scene.spheres->rows[1] = Sphere(1, "Arts");
  scene.spheres->rows[2] = Sphere(2, "Science");
  // The colour is keyed by sphere id and is set before the bar for that id is initialised. Only id
  // 1 gets an entry here.
  scene.spheres->colors[1] = {1, 0, 0, 1};
  const auto templates = UI::BuildSphereBarTemplates(scene.canvas);
  const auto accordion = UI::AnchoredChild("Accordion", scene.canvas, {0, 0}, {1, 1});
  const auto column = accordion->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  // The column controls the height of its bars but does not stretch them over the space left, so a
  // bar's height follows its own content.
  column->SetChildForceExpandHeight(false);
  std::shared_ptr<UI::MainSphereBarScript> science;
  // Bars join the column in the order of the ids, which puts Arts above Science.
  for (const std::int64_t id : {1, 2}) {
    const auto bar = UI::CloneTemplate(templates.mainBar, accordion);
    bar->Initialize(scene.spheres->rows[id]);
    const auto name = scene.spheres->rows[id]->Name().value_or("");
    // The line is parented to the bar's view window rather than to the bar itself, so it belongs
    // to the part that opening reveals.
    const auto text = UI::AnchoredChild("Line", bar->ViewWindow()->Owner(), {0, 0}, {1, 1})->AddComponent<UI::KVText>();
    text->SetFontSize(20);
    text->SetColor(UI::Palette::Ink);
    text->SetText(name + " content");
    scene.Show(name == "Arts" ? "arts" : "science", bar->Owner());
    // Sets the starting state without reporting it as a change, as a tap by the user would be.
    if (id == 1) bar->SetInterestedWithoutNotify(true);
    if (id == 2) science = bar;
  }
  // Opened after the loop, when both bars are in the accordion and the content line exists.
  science->SetOpen(true);
});

}  // namespace
}  // namespace Kelvora::App::Testing
