/*
 * Builds the object tree of the LWProject screen in code and stores each control in the field of
 * LWProjectScreenScript that drives it. Positions are pairs of corners given as fractions of the
 * parent, with y growing upwards, so the data form stands above the cell table, the two buttons
 * and the list area. No project data is read here: texts, handlers, counts and permissions arrive
 * when the script's OnScreenLoaded runs. The one handler bound here is the delete button's, so the
 * script can rely on every reference being set but must still fill and wire the rest.
 */
#include "Kelvora.App.Screens/LW/LWProjectScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/ProjectListTemplates.h"
#include "Kelvora.App/UI/RolesDisplayTemplates.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// LWProject
//   Canvas
//     Header                      its row's text is the title's format (the project's name)
//     ProjectData                 name, short description, mission, values, reason, spheres
//     Email, Url, LongDesc        the contact address, the link (shown only), the long description
//     Rating (Caption)            the content rating, "{0} ({1})" per rating
//     Table/                      the count cells: Deliverables, Tasks, Members, Photos, Needs (each
//                                 with its AddButton), Roles, Documents, DateStarted, DateClosed,
//                                 PercentComplete
//     permissionsButton, deleteButton
//     Lists/                      one panel shown at a time: Deliverables, ProjectTasks,
//                                 ProjectMembers, Photos, ProjectNeeds, ProjectDocuments, Roles
void BuildLWProjectScene(Platform::Scene&) {
  using LW::LWProjectScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWProject);
  auto script = screen.root->AddComponent<LWProjectScreenScript>();
  const auto& canvas = screen.canvas;

  script->projectDisplay = UI::LW::BuildProjectDataForm(canvas, {0.02F, 0.58F}, {0.49F, 0.86F});
  UI::InputFieldOptions email;
  email.contentType = Platform::ContentType::EmailAddress;
  script->emailField = UI::BuildInputField("Email", canvas, {0.51F, 0.80F}, {0.98F, 0.86F}, email);
  script->urlField = UI::BuildInputField("Url", canvas, {0.51F, 0.73F}, {0.98F, 0.79F});
  UI::InputFieldOptions lines;
  lines.lineType = Platform::LineType::MultiLineNewline;
  script->longDescField = UI::BuildInputField("LongDesc", canvas, {0.51F, 0.64F}, {0.98F, 0.72F}, lines);

  // The dropdown is put together by hand from an image, which is its target graphic, and a caption
  // text, which shows the picked option. Its options come later, from BindRatings.
  const auto rating = UI::AnchoredChild("Rating", canvas, {0.51F, 0.58F}, {0.98F, 0.63F});
  const auto background = rating->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = UI::AnchoredChild("Caption", rating, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  // The caption lies over most of the background, so it must not catch the pointer itself; the
  // click belongs to the dropdown on the parent.
  caption->SetRaycastTarget(false);
  script->esrbRatingDropdown = rating->AddComponent<UI::KVDropdown>();
  script->esrbRatingDropdown->SetTargetGraphic(background);
  script->esrbRatingDropdown->SetCaptionText(caption);

  // The cells in two columns of five rows.
  const auto table = UI::AnchoredChild("Table", canvas, {0.02F, 0.32F}, {0.98F, 0.57F});
  // Turns a cell's index into its corners within the table: 0 to 4 fill the left column from the
  // top, 5 to 9 the right one. Index 7 gives left 0.51 and row 2, so top is 1 - 2 * 0.2 = 0.6 and
  // the cell spans {0.51, 0.41} to {1.0, 0.6}. Each row takes 0.2 but a cell only 0.19, which
  // leaves a gap of 0.01. An index above 9 would land on a cell of the right column.
  const auto place = [](int index) {
    const float left = index < 5 ? 0.0F : 0.51F;
    const float top = 1.0F - static_cast<float>(index % 5) * 0.2F;
    return std::pair{Platform::Vector2{left, top - 0.19F}, Platform::Vector2{left + 0.49F, top}};
  };
  // For lists the viewer can add to: this cell type takes a second handler, for its add button, in
  // InitializeCells.
  const auto items = [&](const char* name, int index) {
    const auto [min, max] = place(index);
    return UI::BuildCellButton<UI::ItemsCellButtonScript>(name, table, min, max);
  };
  const auto cell = [&](const char* name, int index) {
    const auto [min, max] = place(index);
    return UI::BuildCellButton<UI::CellButtonScript>(name, table, min, max);
  };
  script->deliverablesCountCell = items("Deliverables", 0);
  script->tasksCountCell = items("Tasks", 1);
  script->membersCountCell = items("Members", 2);
  script->photosCountCell = items("Photos", 3);
  script->needsCountCell = items("Needs", 4);
  script->rolesCountCell = cell("Roles", 5);
  script->docsCountCell = cell("Documents", 6);
  script->dateStartedCell = cell("DateStarted", 7);
  script->dateClosedCell = cell("DateClosed", 8);
  script->percentCompleteCell = cell("PercentComplete", 9);

  script->permissionsButton =
      BuildButton("permissionsButton", canvas, {0.02F, 0.27F}, {0.49F, 0.31F}, "Permissions");
  script->deleteButton = BuildButton("deleteButton", canvas, {0.51F, 0.27F}, {0.98F, 0.31F}, "Delete Project");
  // Bound once for the screen's life, whatever the flags; ApplyPermissions only shows or hides the
  // button. The permissions button gets its handler there instead, once the flags are known.
  script->deleteButton->OnClick().AddListener(script, &LWProjectScreenScript::OnDeleteClicked);

  // The panels share this one area and nothing is hidden yet. OnScreenLoaded resets them and then
  // opens the deliverables, so a panel added here needs its reset there too.
  const auto lists = UI::AnchoredChild("Lists", canvas, {0.02F, 0.02F}, {0.98F, 0.26F});
  script->deliverablesDisplay = UI::LW::BuildDeliverableList(lists);
  script->tasksDisplay = UI::LW::BuildProjectTaskList(lists);
  script->membersDisplay = UI::LW::BuildProjectMemberList(lists);
  script->photosDisplay = UI::LW::BuildPhotoTiles(lists);
  script->needsDisplay = UI::LW::BuildProjectNeedList(lists);
  script->docsDisplay = UI::LW::BuildProjectDocumentTree(lists);
  script->rolesDisplay = UI::BuildRolesDisplay<UI::LW::ProjectRolesDisplayScript>("Roles", lists, {0, 0}, {1, 1});
}

}  // namespace Kelvora::App::Screens
