// The project data form's scene. "project-form": two forms over the project "Harbour" (reason
// Business, main sphere Arts with its child Painting): "edit" in the upper half with View and
// Edit, "view" in the lower half with View only. Each text change of the view form's name field
// prints "VIEW TEXT <text>", each change of its reason drop-down "VIEW REASON <index>".
#include <memory>
#include <string>

#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "tests/Kelvora.App/AppTestSupport.h"
#include "tests/Kelvora.App/UI/browser/WidgetScenes.h"
#include "tests/Platform/Web/ScenePage.h"

namespace Kelvora::App::Testing {
namespace {

using Client::PermissionsFlags;
using Client::Tables::DbSphereMaster;

// Files the row in scene.spheres->rows under its id and returns the same pointer, so the primary
// and children lists built from the results share their objects with that lookup. A second call
// with the same id replaces the entry.
std::shared_ptr<DbSphereMaster> AddSphere(WidgetScene& scene, std::int64_t id, const std::string& name,
                                          std::int32_t category) {
  auto sphere = ReadRow<DbSphereMaster>({{"rowID", id},
                                         {"sphereCategory", category},
                                         {"name", name},
                                         {"shortDesc", "s"},
                                         {"eSRBRating", 0},
                                         {"lastUpdated", "2026-01-01T00:00:00"},
                                         {"status", 1}});
  scene.spheres->rows[id] = sphere;
  return sphere;
}

std::shared_ptr<UI::LW::ProjectDataScript> Form(WidgetScene& scene, Platform::Vector2 anchorMin,
                                                Platform::Vector2 anchorMax, PermissionsFlags flags) {
  // The row is read anew on each call, so the edit and view forms do not work on one shared
  // project object. Its sphereList names ids 1 and 11, which the scene adds before it calls Form.
  const auto project = ReadRow<Client::Tables::DbProjectMaster>({{"rowID", 7},
                                                                 {"name", "Harbour"},
                                                                 {"shortDesc", "Boats"},
                                                                 {"mission", "Build boats"},
                                                                 {"projectValues", "Care"},
                                                                 {"reason", 9},
                                                                 {"sphereList", {1, 11}},
                                                                 {"status", 1}});
  const auto form = UI::LW::BuildProjectDataForm(scene.canvas, anchorMin, anchorMax);
  // The project goes in first because the fields are then filled from it; the permissions are
  // applied last, to a form that already holds its text.
  form->Initialize(project);
  form->UpdateFieldsFromData();
  form->SetPermissions(flags);
  return form;
}

const WidgetSceneRegistrar projectForm("project-form", [](WidgetScene& scene) {
  // These rows are in place before either form is built. The limits of 3 to 200 replace Row's
  // default maximum of 40, and the project's texts fit them: the shortest, "Care", has 4
  // characters.
  for (const char* name : {"Project Name", "Short Desc", "Mission", "Project Values"})
    scene.Row(name, {{"minCharacters", 3}, {"maxCharacters", 200}});
  const auto arts = AddSphere(scene, 1, "Arts", 1);
  const auto business = AddSphere(scene, 2, "Business", 1);
  scene.spheres->primary = {arts, business};
  // Children are keyed by the id of their main sphere: 1 leads to 11 and 2 to 21. Main spheres
  // carry category 1, children category 3.
  scene.spheres->children = {{1, {AddSphere(scene, 11, "Painting", 3)}}, {2, {AddSphere(scene, 21, "Finance", 3)}}};

  // The bands 0.51 to 0.99 and 0.01 to 0.49 leave a gap of 0.02 of the canvas height, 16 units of
  // 800, so the forms do not overlap.
  const auto edit = Form(scene, {0.03f, 0.51f}, {0.97f, 0.99f}, PermissionsFlags::View | PermissionsFlags::Edit);
  const auto view = Form(scene, {0.03f, 0.01f}, {0.97f, 0.49f}, PermissionsFlags::View);
  // Form has already filled the fields by now, so this handler was not yet listening during that
  // fill. Keep holds the subscription after this builder returns.
  scene.Keep(view->nameField->OnChangedPostVal().Subscribe(
      [](const std::string& text) { Platform::Testing::Say("VIEW TEXT " + text); }));
  scene.Keep(view->reasonDropdown->OnValueChanged().Subscribe(
      [](int value) { Platform::Testing::Say("VIEW REASON " + std::to_string(value)); }));
  // The keys carry the form's name because both forms have the same two controls, and a repeated
  // key would replace the earlier entry in shown.
  scene.Show("editName", edit->nameField->Owner());
  scene.Show("editReason", edit->reasonDropdown->Owner());
  scene.Show("viewName", view->nameField->Owner());
  scene.Show("viewReason", view->reasonDropdown->Owner());
});

}  // namespace
}  // namespace Kelvora::App::Testing
