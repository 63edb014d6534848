/*
 * Builds two screens of activities in code: one where an activity is entered, started and posted,
 * and one that shows an activity along with the others of its project. Both create the root, add
 * the script and then fill its fields with the parts they build, top to bottom. The two helpers
 * return the inner component the script works with instead of the object around it. Anchors are
 * fractions of the parent, so a change in height of one row has to be made up for by its
 * neighbours.
 */
#include "Kelvora.App.Screens/LW/LWActivityScreenScript.h"
#include "Kelvora.App.Screens/LW/LWEnterActivityScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/DateAndTimeFieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/LW/ActionItemTemplates.h"
#include "Kelvora.App/UI/LW/ProjectListTemplates.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/InputField.h"

namespace Kelvora::App::Screens {

using UI::AnchoredChild;

namespace {

// A name text inside the button that opens what it names ("<name>/<textName>").
std::shared_ptr<UI::KVText> BuildNameButton(const std::string& name, const std::string& textName,
                                            const std::shared_ptr<Platform::GameObject>& parent,
                                            Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  // The button is built with an empty label, and that label becomes the name text. This relies on
  // BuildButton placing a KVText under the button. The caller receives the text alone, and no
  // click listener is added here.
  const auto button = BuildButton(name, parent, anchorMin, anchorMax, "");
  auto text = button->Owner()->GetComponentInChildren<UI::KVText>();
  text->Owner()->SetName(textName);
  return text;
}

// A date-and-time field: its text (typing is turned off by the field) and its pick button.
std::shared_ptr<UI::DateAndTimeFieldScript> BuildDateAndTimeField(const std::string& name,
                                                                  const std::shared_ptr<Platform::GameObject>& parent,
                                                                  Platform::Vector2 anchorMin,
                                                                  Platform::Vector2 anchorMax) {
  const auto object = AnchoredChild(name, parent, anchorMin, anchorMax);
  // The object is switched off while it is assembled, so the field script added near the end does
  // not wake before its parts exist.
  object->SetActive(false);
  // Child anchors are fractions of this field, not of the canvas. In a field from x = 0.05 to 0.95
  // the text part ends at 0.05 + 0.9 * 0.85 = 0.815, and the pick button starts at 0.05 + 0.9 *
  // 0.87 = 0.833.
  const auto textObject = AnchoredChild("Text", object, {0, 0}, {0.85F, 1});
  textObject->AddComponent<Platform::Image>()->SetColor({1, 1, 1, 1});
  const auto input = textObject->AddComponent<Platform::InputField>();
  // The value has an object of its own, apart from the white image behind it, and starts slightly
  // inset from the left edge.
  const auto shown = AnchoredChild("Value", textObject, {0.02F, 0}, {1, 1})->AddComponent<UI::KVText>();
  shown->SetFontSize(26);
  shown->SetColor(UI::Palette::Ink);
  // The label takes no raycasts, so a tap on it goes to what lies behind it.
  shown->SetRaycastTarget(false);
  input->SetTextComponent(shown);
  const auto pick = AnchoredChild("Pick", object, {0.87F, 0.1F}, {1, 0.9F});
  const auto image = pick->AddComponent<Platform::Image>();
  image->SetColor(UI::Palette::Accent);
  pick->AddComponent<Platform::Button>()->SetTargetGraphic(image);
  // The script is handed no references to the text or the button, so both have to be in place
  // under the object before it is switched on.
  const auto field = object->AddComponent<UI::DateAndTimeFieldScript>();
  object->SetActive(true);
  return field;
}

}  // namespace

// LWEnterActivity
//   Canvas
//     Header
//     projectName/projectNameText, deliverableName/deliverableNameText, taskName/taskNameText
//     startTimeField, endTimeField  date-and-time fields ("Text/Value", "Pick")
//     durationText
//     costField, descriptionField
//     actionItems/ActivityActionItems   the open action items' checklist (the panel)
//     startButton                  while the activity is only prepared
//     postButton                   while it runs and the fields are valid
//     cancelButton                 while it runs (the active-only object)
void BuildLWEnterActivityScene(Platform::Scene&) {
  using LW::LWEnterActivityScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWEnterActivity);
  auto script = screen.root->AddComponent<LWEnterActivityScreenScript>();
  // The three name rows are each 0.04 high with a gap of 0.005: 0.86 to 0.9, 0.815 to 0.855 and
  // 0.77 to 0.81. The other scene uses the same places.
  script->projectNameText = BuildNameButton("projectName", "projectNameText", screen.canvas, {0.05F, 0.86F}, {0.95F, 0.9F});
  script->deliverableNameText =
      BuildNameButton("deliverableName", "deliverableNameText", screen.canvas, {0.05F, 0.815F}, {0.95F, 0.855F});
  script->taskNameText = BuildNameButton("taskName", "taskNameText", screen.canvas, {0.05F, 0.77F}, {0.95F, 0.81F});
  script->startTimeField = BuildDateAndTimeField("startTimeField", screen.canvas, {0.05F, 0.71F}, {0.95F, 0.76F});
  script->endTimeField = BuildDateAndTimeField("endTimeField", screen.canvas, {0.05F, 0.65F}, {0.95F, 0.7F});
  script->durationText = BuildLabel("durationText", screen.canvas, {0.05F, 0.6F}, {0.95F, 0.64F}, "", 28);
  script->costField = UI::BuildInputField("costField", screen.canvas, {0.05F, 0.54F}, {0.95F, 0.59F});
  script->descriptionField = UI::BuildInputField("descriptionField", screen.canvas, {0.05F, 0.39F}, {0.95F, 0.53F},
                                                 {.lineType = Platform::LineType::MultiLineNewline});
  const auto items = AnchoredChild("actionItems", screen.canvas, {0.05F, 0.13F}, {0.95F, 0.38F});
  script->actionItemsDisplay = UI::LW::BuildActivityActionItemList(items);
  // Start lies in the same band, y 0.03 to 0.11, as Post and Cancel and overlaps both, so it must
  // not be shown together with them.
  script->startButton = BuildButton("startButton", screen.canvas, {0.1F, 0.03F}, {0.9F, 0.11F}, "Start");
  script->postButton = BuildButton("postButton", screen.canvas, {0.05F, 0.03F}, {0.48F, 0.11F}, "Post");
  script->cancelButton = BuildButton("cancelButton", screen.canvas, {0.52F, 0.03F}, {0.95F, 0.11F}, "Cancel");
  // Cancel alone is listed, because Post depends on valid fields as well as on a running activity.
  script->activeOnlyObjects = {script->cancelButton->Owner()};
  // Post and Cancel begin hidden, which leaves Start as the visible button until the script
  // decides otherwise.
  script->postButton->Owner()->SetActive(false);
  script->cancelButton->Owner()->SetActive(false);
}

// LWActivity
//   Canvas
//     Header                       titled with the project's name
//     projectName/projectNameText, deliverableName/deliverableNameText, taskName/taskNameText
//     startTimeText, endTimeText, durationText, costText
//     descriptionField             shown only
//     completed/CompletedActionItems   the names of the items the activity completed
//     activities/ProjectActivity       every activity of the project, the shown one on
void BuildLWActivityScene(Platform::Scene&) {
  using LW::LWActivityScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWActivity);
  auto script = screen.root->AddComponent<LWActivityScreenScript>();
  script->projectNameText = BuildNameButton("projectName", "projectNameText", screen.canvas, {0.05F, 0.86F}, {0.95F, 0.9F});
  script->deliverableNameText =
      BuildNameButton("deliverableName", "deliverableNameText", screen.canvas, {0.05F, 0.815F}, {0.95F, 0.855F});
  script->taskNameText = BuildNameButton("taskName", "taskNameText", screen.canvas, {0.05F, 0.77F}, {0.95F, 0.81F});
  script->startTimeText = BuildLabel("startTimeText", screen.canvas, {0.05F, 0.725F}, {0.95F, 0.765F}, "", 26);
  script->endTimeText = BuildLabel("endTimeText", screen.canvas, {0.05F, 0.68F}, {0.95F, 0.72F}, "", 26);
  // Duration and cost share one row, split at the middle with a gap from 0.48 to 0.52.
  script->durationText = BuildLabel("durationText", screen.canvas, {0.05F, 0.635F}, {0.48F, 0.675F}, "", 26);
  script->costText = BuildLabel("costText", screen.canvas, {0.52F, 0.635F}, {0.95F, 0.675F}, "", 26);
  // Read only, yet still multi-line, so a description entered with line breaks can keep them when
  // shown.
  script->descriptionField = UI::BuildInputField("descriptionField", screen.canvas, {0.05F, 0.52F}, {0.95F, 0.625F},
                                                 {.lineType = Platform::LineType::MultiLineNewline, .readOnly = true});
  const auto completed = AnchoredChild("completed", screen.canvas, {0.05F, 0.36F}, {0.95F, 0.51F});
  script->actionItemsDisplay = UI::LW::BuildCompletedActionItemList(completed);
  // There are no buttons at the foot of this screen, so the list can run down to 0.02.
  const auto activities = AnchoredChild("activities", screen.canvas, {0.05F, 0.02F}, {0.95F, 0.35F});
  script->activityDisplay = UI::LW::BuildProjectActivityList(activities);
}

}  // namespace Kelvora::App::Screens
