#include "Kelvora.App.Screens/LW/LWCreateProjectScreenScript.h"
#include "Kelvora.App.Screens/LW/LWHomeScreenScript.h"
#include "Kelvora.App.Screens/LW/LWMyTasksScreenScript.h"
#include "Kelvora.App.Screens/LW/LWViewProjectsScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Kelvora.App/UI/LW/ProjectDataScript.h"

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
//     Body/contentTransform       the cards, newest project first
//     noneMessage                 the no-projects notice
//     cardTemplates/ProjectCard   the card template (its holder hidden)
void BuildLWViewProjectsScene(Platform::Scene&) {
  using LW::LWViewProjectsScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWViewProjects);
  auto script = screen.root->AddComponent<LWViewProjectsScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  script->contentTransform = UI::LW::Base::BuildListPanel("contentTransform", body);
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
//     noneMessage                 the no-tasks notice
void BuildLWMyTasksScene(Platform::Scene&) {
  using LW::LWMyTasksScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWMyTasks);
  auto script = screen.root->AddComponent<LWMyTasksScreenScript>();
  const auto body = UI::AnchoredChild("Body", screen.canvas, {0.02F, 0.02F}, {0.98F, 0.86F});
  script->tasksDisplay = UI::LW::BuildMyTasksTree(body);
  script->noneMessage =
      BuildLabel("noneMessage", screen.canvas, {0.1F, 0.5F}, {0.9F, 0.6F}, "You have no tasks.")->Owner();
}

// LWFindProjects: the header only.
void BuildLWFindProjectsScene(Platform::Scene&) {
  auto screen = BuildScreenRoot(ScreenName::LWFindProjects);
  (void)screen;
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
