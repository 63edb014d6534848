/*
 * Builds the template objects of the project screen's lists in code. Each function makes a list
 * panel, puts a template row on it, stores the row's texts, buttons or images in the fields of its
 * script and returns that script. For nested lists the inner template is built within the outer
 * row and linked to the outer script. Positions are fractions of the parent, from 0 to 1.
 */
#include "Kelvora.App/UI/LW/ProjectListTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/ToggleGroup.h"

namespace Kelvora::App::UI::LW {

// The task template stands inside the deliverable template, so it belongs to the deliverable row's
// own object tree and not to the panel directly.
std::shared_ptr<ProjectTaskDeliverableItemScript> BuildProjectTaskList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ProjectTasks", parent);
  const auto nest = BuildNestingRow("ProjectTaskDeliverableItem", panel);
  auto row = nest.row->AddComponent<ProjectTaskDeliverableItemScript>();
  row->nameText = nest.nameText;
  // The three texts stand side by side with small gaps: 0.05 to 0.4, 0.42 to 0.7 and 0.72 to 0.98
  // of the header's width. The first two are limited to the lower half, 0 to 0.5.
  row->targetStartText = Base::BuildRowText("targetStartText", nest.header, 0.05f, 0.4f, 0, 0.5f);
  row->completionText = Base::BuildRowText("completionText", nest.header, 0.42f, 0.7f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", nest.header, 0.72f, 0.98f);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);

  auto tasks = Base::BuildItemRow<DeliverableTaskItemScript>("DeliverableTaskItem", nest.rows);
  const auto object = tasks->Owner();
  // Button and image are both on the row's own object, so the row's background serves as the
  // button's graphic.
  object->GetComponent<Platform::Button>()->SetTargetGraphic(object->GetComponent<Platform::Image>());
  // The name starts at half height, 0.5, which leaves the lower half to the start and completion
  // texts.
  Base::PlaceRowName(tasks->nameText, 0.05f, 0.7f, 0.5f);
  tasks->targetStartText = Base::BuildRowText("targetStartText", object, 0.05f, 0.4f, 0, 0.5f);
  tasks->completionText = Base::BuildRowText("completionText", object, 0.42f, 0.7f, 0, 0.5f);
  tasks->statusText = Base::BuildRowText("statusText", object, 0.72f, 0.92f);
  tasks->criticalText = Base::BuildRowText("criticalText", object, 0.93f, 0.99f);
  // This one goes under nest.rows, the parent of the task rows, while the one for the deliverables
  // went on the panel.
  tasks->someHiddenRow = Base::BuildSomeHiddenRow(nest.rows);
  row->taskDisplay = tasks;
  return row;
}

// Three levels, built from the outside in, because an inner row needs the rows area of the row
// around it as its parent.
std::shared_ptr<ProjectDocumentDeliverableItemScript> BuildProjectDocumentTree(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ProjectDocuments", parent);
  const auto deliverableNest = BuildNestingRow("ProjectDocumentDeliverableItem", panel);
  auto row = deliverableNest.row->AddComponent<ProjectDocumentDeliverableItemScript>();
  row->nameText = deliverableNest.nameText;
  row->statusText = Base::BuildRowText("statusText", deliverableNest.header, 0.72f, 0.98f);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);

  const auto taskNest = BuildNestingRow("ProjectDocumentTaskItem", deliverableNest.rows);
  auto tasks = taskNest.row->AddComponent<ProjectDocumentTaskItemScript>();
  tasks->nameText = taskNest.nameText;
  tasks->statusText = Base::BuildRowText("statusText", taskNest.header, 0.72f, 0.98f);
  tasks->someHiddenRow = Base::BuildSomeHiddenRow(deliverableNest.rows);
  // Without this link the tree would stop at the deliverables: their Initialize skips a null
  // taskDisplay.
  row->taskDisplay = tasks;

  auto docs = Base::BuildItemRow<TaskDocumentItemScript>("TaskDocumentItem", taskNest.rows);
  const auto object = docs->Owner();
  Base::PlaceRowName(docs->nameText, 0.05f, 0.5f, 0);
  // Four buttons of equal width, 0.11, with 0.01 between them: 0.52 to 0.63, 0.64 to 0.75, 0.76 to
  // 0.87 and 0.88 to 0.99. The name ends at 0.5 to leave them room.
  docs->openButton = Base::BuildRowButton("openButton", object, 0.52f, 0.63f, "Open");
  docs->copyButton = Base::BuildRowButton("copyButton", object, 0.64f, 0.75f, "Copy");
  docs->editButton = Base::BuildRowButton("editButton", object, 0.76f, 0.87f, "Edit");
  docs->deleteButton = Base::BuildRowButton("deleteButton", object, 0.88f, 0.99f, "Remove");
  docs->someHiddenRow = Base::BuildSomeHiddenRow(taskNest.rows);
  tasks->docDisplay = docs;
  return row;
}

std::shared_ptr<ProjectMemberItemScript> BuildProjectMemberList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ProjectMembers", parent);
  auto row = Base::BuildItemRow<ProjectMemberItemScript>("ProjectMemberItem", panel);
  const auto object = row->Owner();
  // The photo takes 0.01 to 0.11 of the width. Name and roles both start at 0.13, to its right,
  // and share the space up to 0.75, one above the other.
  row->profileImage = AnchoredChild("profileImage", object, {0.01f, 0.1f}, {0.11f, 0.9f})->AddComponent<Platform::Image>();
  Base::PlaceRowName(row->nameText, 0.13f, 0.75f, 0.5f);
  row->roleText = Base::BuildRowText("roleText", object, 0.13f, 0.75f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.77f, 0.99f);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<ProjectNeedItemScript> BuildProjectNeedList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ProjectNeeds", parent);
  auto row = Base::BuildItemRow<ProjectNeedItemScript>("ProjectNeedItem", panel);
  // There is no second line of text here, so the name starts at the bottom edge, 0, and not at
  // 0.5.
  Base::PlaceRowName(row->nameText, 0.05f, 0.7f, 0);
  row->statusText = Base::BuildRowText("statusText", row->Owner(), 0.72f, 0.98f);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<ProjectActivityItemScript> BuildProjectActivityList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ProjectActivity", parent);
  // The group is on the panel, outside the row's object, so it is not part of the row template
  // itself.
  auto group = panel->AddComponent<Platform::ToggleGroup>();
  // A toggle row, not a button row: the toggle takes the row's taps.
  auto object = Platform::GameObject::Create("ProjectActivityItem", panel);
  object->AddComponent<Platform::RectTransform>();
  object->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight);
  object->AddComponent<Platform::Image>()->SetColor({0.96f, 0.96f, 0.96f, 1});
  auto box = AnchoredChild("Box", object, {0.02f, 0.2f}, {0.1f, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  // The checkmark is placed relative to the box, not the row. The box is 0.08 of the row wide, so
  // 0.2 to 0.8 of it comes to 0.036 to 0.084 of the row's width.
  auto check = AnchoredChild("Checkmark", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto toggle = object->AddComponent<Platform::Toggle>();
  toggle->SetCheckGraphic(check);
  toggle->SetGroup(group);
  auto row = object->AddComponent<ProjectActivityItemScript>();
  // Two lines of text to the right of the box: name and date in the upper half; duration, action
  // items and status in the lower one.
  row->nameText = Base::BuildRowText("nameText", object, 0.12f, 0.6f, 0.5f, 1);
  row->dateText = Base::BuildRowText("dateText", object, 0.62f, 0.97f, 0.5f, 1);
  row->durationText = Base::BuildRowText("durationText", object, 0.12f, 0.35f, 0, 0.5f);
  row->actionItemsText = Base::BuildRowText("actionItemsText", object, 0.37f, 0.6f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.62f, 0.97f, 0, 0.5f);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

}  // namespace Kelvora::App::UI::LW
