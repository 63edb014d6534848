#include "Kelvora.App.Screens/LW/LWCreateProjectScreenScript.h"
#include "Kelvora.App.Screens/LW/LWDeliverableScreenScript.h"
#include "Kelvora.App.Screens/LW/LWHomeScreenScript.h"
#include "Kelvora.App.Screens/LW/LWMyTasksScreenScript.h"
#include "Kelvora.App.Screens/LW/LWViewProjectsScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

// LWHome
//   Canvas
//     Header
//     myProjectsButton, myTasksButton, findProjectButton, createProjectButton
//     currentActivityButton       hidden until the member is found timing a task
void BuildLWHomeScene(Platform::Scene&) {
  using LW::LWHomeScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWHome);
  auto script = screen.root->AddComponent<LWHomeScreenScript>();
  BuildButton("myProjectsButton", screen.canvas, {0.1F, 0.7F}, {0.9F, 0.78F}, "My Projects")
      ->OnClick()
      .AddListener(script, &LWHomeScreenScript::OnMyProjectsClicked);
  BuildButton("myTasksButton", screen.canvas, {0.1F, 0.6F}, {0.9F, 0.68F}, "My Tasks")
      ->OnClick()
      .AddListener(script, &LWHomeScreenScript::OnMyTasksClicked);
  BuildButton("findProjectButton", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.58F}, "Find Projects")
      ->OnClick()
      .AddListener(script, &LWHomeScreenScript::OnFindProjectClicked);
  BuildButton("createProjectButton", screen.canvas, {0.1F, 0.4F}, {0.9F, 0.48F}, "Create Project")
      ->OnClick()
      .AddListener(script, &LWHomeScreenScript::OnCreateProjectClicked);
  auto activity = BuildButton("currentActivityButton", screen.canvas, {0.1F, 0.25F}, {0.9F, 0.33F}, "Current Activity");
  activity->OnClick().AddListener(script, &LWHomeScreenScript::OnCurrentActivityClicked);
  script->currentActivityButton = activity->Owner();
  script->currentActivityButton->SetActive(false);
}

// LWViewProjects
//   Canvas
//     Header
//     Body/contentTransform       the cards, newest project first (Body scrolls them)
//     noneMessage                 the no-projects notice
//     cardTemplates/ProjectCard   the card template (its holder hidden)
void BuildLWViewProjectsScene(Platform::Scene&) {
  using LW::LWViewProjectsScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWViewProjects);
  auto script = screen.root->AddComponent<LWViewProjectsScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  script->contentTransform = UI::LW::Base::BuildListPanel("contentTransform", body);
  MakeVerticalScroll(body, script->contentTransform);
  script->noneMessage =
      BuildLabel("noneMessage", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.6F}, "You have no projects yet.")->Owner();
  const auto templates = UI::AnchoredChild("cardTemplates", screen.canvas, {0, 0}, {1, 0.1F});
  script->cardTemplate = UI::LW::BuildProjectCard(templates);
  templates->SetActive(false);
}

// LWMyTasks
//   Canvas
//     Header
//     Body/MyTasks                the task tree's panel: toggle, project rows > deliverables > tasks
//                                 (Body scrolls it)
//     noneMessage                 the no-tasks notice
void BuildLWMyTasksScene(Platform::Scene&) {
  using LW::LWMyTasksScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWMyTasks);
  auto script = screen.root->AddComponent<LWMyTasksScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  script->tasksDisplay = UI::LW::BuildMyTasksTree(body);
  MakeVerticalScroll(body, script->tasksDisplay->Owner()->Parent());
  script->noneMessage =
      BuildLabel("noneMessage", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.6F}, "You have no tasks.")->Owner();
}

// LWFindProjects: the header only.
void BuildLWFindProjectsScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LWFindProjects);
  (void)screen;
}

// LWDeliverable
//   Canvas
//     Header
//     projectName/projectNameText   the project's name; the button opens the project
//     deliverableDropdown           the numbered deliverables, then the create option
//     form
//       nameField, targetStartCell, dueCell
//       detailsBar (its ViewWindow: shortDescField, longDescField)
//       createButton                while a valid new deliverable is entered
//     existing                      shown only for a stored deliverable:
//       dateStartedCell, dateCompletedCell, percentCompleteCell, estHoursCell, estCostCell,
//       loggedHoursCell, loggedCostCell, tasksCountCell, membersCountCell, docsCountCell
//       lists/DeliverableTasks, lists/DeliverableMembers, lists/DeliverableDocuments
void BuildLWDeliverableScene(Platform::Scene&) {
  using LW::LWDeliverableScreenScript;
  using UI::BuildCellButton;
  auto screen = BuildScreenRoot(ScreenName::LWDeliverable);
  auto script = screen.root->AddComponent<LWDeliverableScreenScript>();

  const auto project = BuildButton("projectName", screen.canvas, {0.05F, 0.86F}, {0.95F, 0.9F}, "");
  script->projectNameText = project->Owner()->GetComponentInChildren<UI::KVText>();
  script->projectNameText->Owner()->SetName("projectNameText");

  const auto dropdownObject = UI::AnchoredChild("deliverableDropdown", screen.canvas, {0.05F, 0.81F}, {0.95F, 0.85F});
  const auto background = dropdownObject->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption =
      UI::AnchoredChild("Caption", dropdownObject, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  caption->SetRaycastTarget(false);
  dropdownObject->AddComponent<UI::FieldScript>();
  script->deliverableDropdown = dropdownObject->AddComponent<UI::KVDropdown>();
  script->deliverableDropdown->SetTargetGraphic(background);
  script->deliverableDropdown->SetCaptionText(caption);

  const auto form = UI::AnchoredChild("form", screen.canvas, {0.05F, 0.5F}, {0.95F, 0.8F});
  script->nameField = UI::BuildInputField("nameField", form, {0, 0.86F}, {1, 1});
  script->targetStartCell = BuildCellButton<UI::DateCellButtonScript>("targetStartCell", form, {0, 0.72F}, {0.49F, 0.84F});
  script->dueCell = BuildCellButton<UI::DateCellButtonScript>("dueCell", form, {0.51F, 0.72F}, {1, 0.84F});
  const auto details = UI::AnchoredChild("details", form, {0, 0.12F}, {1, 0.7F});
  script->detailsBar = UI::BuildOpenableBar("detailsBar", details, "Details");
  const auto window = script->detailsBar->ViewWindow()->Owner();
  script->shortDescField = UI::BuildInputField("shortDescField", window, {0, 0.6F}, {1, 1});
  script->longDescField = UI::BuildInputField("longDescField", window, {0, 0}, {1, 0.55F},
                                              {.lineType = Platform::LineType::MultiLineNewline});
  script->createButton = BuildButton("createButton", form, {0.3F, 0}, {0.7F, 0.1F}, "Create");
  script->createButton->Owner()->SetActive(false);

  const auto existing = UI::AnchoredChild("existing", screen.canvas, {0.05F, 0.02F}, {0.95F, 0.49F});
  script->cells.push_back(existing);
  // Two cells a row, from the top.
  const auto place = [&]<typename T>(std::shared_ptr<T>& field, const char* name, int index) {
    const float top = 1.0F - 0.07F * static_cast<float>(index / 2);
    const float left = index % 2 == 0 ? 0.0F : 0.51F;
    field = BuildCellButton<T>(name, existing, {left, top - 0.065F}, {left + 0.49F, top});
  };
  place(script->dateStartedCell, "dateStartedCell", 0);
  place(script->dateCompletedCell, "dateCompletedCell", 1);
  place(script->percentCompleteCell, "percentCompleteCell", 2);
  place(script->estHoursCell, "estHoursCell", 4);
  place(script->estCostCell, "estCostCell", 5);
  place(script->loggedHoursCell, "loggedHoursCell", 6);
  place(script->loggedCostCell, "loggedCostCell", 7);
  place(script->tasksCountCell, "tasksCountCell", 8);
  place(script->membersCountCell, "membersCountCell", 9);
  place(script->docsCountCell, "docsCountCell", 10);
  const auto lists = UI::AnchoredChild("lists", existing, {0, 0}, {1, 0.58F});
  script->tasksDisplay = UI::LW::BuildDeliverableTaskList(lists);
  script->membersDisplay = UI::LW::BuildDeliverableMemberList(lists);
  script->docsDisplay = UI::LW::BuildDeliverableDocumentList(lists);
  // One list panel shows at a time, once its cell was clicked.
  script->tasksDisplay->Owner()->Parent()->SetActive(false);
  script->membersDisplay->Owner()->Parent()->SetActive(false);
  script->docsDisplay->Owner()->Parent()->SetActive(false);
}

// LWCreateProject
//   Canvas
//     Header
//     ProjectData                 the project data form (its fields read this screen's field rows)
//     createButton                shown while the form is complete
//     notFinishedMessage          shown while it is not
//     projectDefaults             the catalogue field whose JSON value holds the new project's defaults
void BuildLWCreateProjectScene(Platform::Scene&) {
  using LW::LWCreateProjectScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWCreateProject);
  auto script = screen.root->AddComponent<LWCreateProjectScreenScript>();
  script->projectData = UI::LW::BuildProjectDataForm(screen.canvas, {0.02F, 0.14F}, {0.98F, 0.86F});
  script->createButton = BuildButton("createButton", screen.canvas, {0.1F, 0.03F}, {0.9F, 0.11F}, "Create Project");
  script->createButton->Owner()->SetActive(false);
  script->notFinishedMessage = BuildLabel("notFinishedMessage", screen.canvas, {0.1F, 0.03F}, {0.9F, 0.11F},
                                          "Fill in the name, mission, reason and spheres.")
                                   ->Owner();
  script->projectDefaults =
      UI::AnchoredChild("projectDefaults", screen.canvas, {0, 0}, {0, 0})->AddComponent<UI::FieldScript>();
}

}  // namespace Kelvora::App::Screens
