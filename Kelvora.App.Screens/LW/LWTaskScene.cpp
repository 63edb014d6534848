#include "Kelvora.App.Screens/LW/LWTaskScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/ActionItemTemplates.h"
#include "Kelvora.App/UI/LW/AddRowTemplates.h"
#include "Kelvora.App/UI/LW/TaskListTemplates.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/SphereBarTemplates.h"
#include "Kelvora.App/UI/TableWidgetTemplates.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {
namespace {

// A drop-down with its caption and the field row that names its create option.
std::shared_ptr<UI::KVDropdown> BuildPicker(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                            Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  const auto object = UI::AnchoredChild(name, parent, anchorMin, anchorMax);
  const auto background = object->AddComponent<Platform::Image>();
  background->SetColor(Settings::DefaultColor);
  const auto caption = UI::AnchoredChild("Caption", object, {0.03F, 0}, {0.97F, 1})->AddComponent<UI::KVText>();
  caption->SetColor({1, 1, 1, 1});
  caption->SetRaycastTarget(false);
  object->AddComponent<UI::FieldScript>();
  const auto dropdown = object->AddComponent<UI::KVDropdown>();
  dropdown->SetTargetGraphic(background);
  dropdown->SetCaptionText(caption);
  return dropdown;
}

}  // namespace

// LWTask
//   Canvas
//     Header
//     projectName/projectNameText   the project's name; the button opens the project
//     deliverableDropdown           the numbered deliverables the member may view
//     taskDropdown                  the numbered tasks, then the create option (with Add)
//     form
//       nameField, targetStartCell, dueCell, estHoursCell, estCostCell, criticalToggle
//       detailsBar (its ViewWindow: descriptionField)
//       createButton                while a valid new task is entered
//     existing                      shown only for a stored task:
//       statusCell, dateStartedCell, dateCompletedCell, loggedHoursCell, loggedCostCell,
//       actionItemsCell, membersCountCell, activityCountCell, docsCountCell (with AddButtons)
//       AddActionItem               the add row of the action items
//       lists/ActionItems, lists/TaskMembers (its last row AddMemberRow), lists/TaskActivity,
//       lists/TaskDocuments         one panel shown at a time
void BuildLWTaskScene(Platform::Scene&) {
  using LW::LWTaskScreenScript;
  using UI::BuildCellButton;
  auto screen = BuildScreenRoot(ScreenName::LWTask);
  auto script = screen.root->AddComponent<LWTaskScreenScript>();

  const auto project = BuildButton("projectName", screen.canvas, {0.05F, 0.86F}, {0.95F, 0.9F}, "");
  script->projectNameText = project->Owner()->GetComponentInChildren<UI::KVText>();
  script->projectNameText->Owner()->SetName("projectNameText");
  script->deliverableDropdown = BuildPicker("deliverableDropdown", screen.canvas, {0.05F, 0.81F}, {0.95F, 0.85F});
  script->taskDropdown = BuildPicker("taskDropdown", screen.canvas, {0.05F, 0.76F}, {0.95F, 0.8F});

  const auto form = UI::AnchoredChild("form", screen.canvas, {0.05F, 0.5F}, {0.95F, 0.75F});
  script->nameField = UI::BuildInputField("nameField", form, {0, 0.86F}, {1, 1});
  script->targetStartCell = BuildCellButton<UI::DateCellButtonScript>("targetStartCell", form, {0, 0.72F}, {0.49F, 0.84F});
  script->dueCell = BuildCellButton<UI::DateCellButtonScript>("dueCell", form, {0.51F, 0.72F}, {1, 0.84F});
  script->estHoursCell = BuildCellButton<UI::EditableCellButtonScript>("estHoursCell", form, {0, 0.58F}, {0.49F, 0.7F});
  script->estCostCell = BuildCellButton<UI::EditableCellButtonScript>("estCostCell", form, {0.51F, 0.58F}, {1, 0.7F});
  script->criticalToggle = std::static_pointer_cast<UI::KVToggle>(
      BuildToggle("criticalToggle", form, {0, 0.46F}, {1, 0.56F}, "Critical path"));
  const auto details = UI::AnchoredChild("details", form, {0, 0.12F}, {1, 0.44F});
  script->detailsBar = UI::BuildOpenableBar("detailsBar", details, "Details");
  script->descriptionField =
      UI::BuildInputField("descriptionField", script->detailsBar->ViewWindow()->Owner(), {0, 0}, {1, 1},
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
  place(script->statusCell, "statusCell", 0);
  place(script->dateStartedCell, "dateStartedCell", 2);
  place(script->dateCompletedCell, "dateCompletedCell", 3);
  place(script->loggedHoursCell, "loggedHoursCell", 4);
  place(script->loggedCostCell, "loggedCostCell", 5);
  place(script->actionItemsCell, "actionItemsCell", 6);
  place(script->membersCountCell, "membersCountCell", 7);
  place(script->activityCountCell, "activityCountCell", 8);
  place(script->docsCountCell, "docsCountCell", 9);
  const auto addItem = UI::AnchoredChild("addItem", existing, {0, 0.58F}, {1, 0.64F});
  script->actionItemAddRow = UI::LW::BuildAddActionItemRow(addItem);
  const auto lists = UI::AnchoredChild("lists", existing, {0, 0}, {1, 0.57F});
  script->actionItemsDisplay = UI::LW::BuildActionItemList(lists);
  script->membersDisplay = UI::LW::BuildTaskMemberList(lists);
  script->memberAddRow = UI::LW::BuildAddMemberRow(script->membersDisplay->Owner()->Parent());
  script->activityDisplay = UI::LW::BuildTaskActivityList(lists);
  script->docsDisplay = UI::LW::BuildTaskDocumentList(lists, true);
  // One list panel shows at a time, once its cell was clicked.
  for (const auto& panel : {script->actionItemsDisplay->Owner()->Parent(), script->membersDisplay->Owner()->Parent(),
                            script->activityDisplay->Owner()->Parent(), script->docsDisplay->Owner()->Parent()})
    panel->SetActive(false);
}

}  // namespace Kelvora::App::Screens
