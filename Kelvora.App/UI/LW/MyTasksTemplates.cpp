/*
 * Creates the object trees of the task lists in code. A nesting row is a column with a header and
 * an indented "rows" column, and the template of the next level goes into the latter: a project
 * row holds a deliverable template, which holds a task template. The same private builders serve
 * the full tree and the separate lists. The list builders return the script on the template row,
 * which the caller then gives its project or deliverable, where it needs one, and initializes.
 */
#include "Kelvora.App/UI/LW/MyTasksTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {
namespace {

std::shared_ptr<Platform::GameObject> Column(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                             int indent) {
  auto object = Platform::GameObject::Create(name, parent);
  object->AddComponent<Platform::RectTransform>();
  auto column = object->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetPadding({indent, 0, 0, 0});
  // Children take the height their own layout asks for and get no share of spare space, so a short
  // list stays packed instead of spreading out.
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(false);
  return object;
}

// The header texts a deliverable or project row shares: the name above, done/all below, the
// status at the right.
template <typename TScript>
void AddSummaryTexts(const std::shared_ptr<TScript>& script, const NestingRow& nest) {
  // BuildNestingRow has already placed the name in the header's upper half, from 0.5 to 1. The
  // completion text uses the same width, 0.05 to 0.7, but the lower half, and the status starts at
  // 0.72, so the three do not overlap.
  script->nameText = nest.nameText;
  script->completionText = Base::BuildRowText("completionText", nest.header, 0.05f, 0.7f, 0, 0.5f);
  script->statusText = Base::BuildRowText("statusText", nest.header, 0.72f, 0.98f);
}

std::shared_ptr<MemberTaskItemScript> BuildTaskRows(const std::shared_ptr<Platform::GameObject>& panel) {
  auto row = Base::BuildItemRow<MemberTaskItemScript>("MemberTaskItem", panel);
  const auto object = row->Owner();
  // Both components must already be on the object from BuildItemRow, as the results are used
  // without a null check.
  object->GetComponent<Platform::Button>()->SetTargetGraphic(object->GetComponent<Platform::Image>());
  // The name starts at half height to leave room for the completion text below it. The status ends
  // at 0.92 here, not at 0.98 as in the nesting rows, because criticalText takes 0.93 to 0.99.
  Base::PlaceRowName(row->nameText, 0.05f, 0.7f, 0.5f);
  row->completionText = Base::BuildRowText("completionText", object, 0.05f, 0.7f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.72f, 0.92f);
  row->criticalText = Base::BuildRowText("criticalText", object, 0.93f, 0.99f);
  // Goes into the panel beside the template, not into the template, so copies of the row do not
  // each carry one.
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<MemberTaskDeliverableItemScript> BuildDeliverableRows(const std::shared_ptr<Platform::GameObject>& panel) {
  const auto nest = BuildNestingRow("MemberTaskDeliverableItem", panel);
  auto row = nest.row->AddComponent<MemberTaskDeliverableItemScript>();
  AddSummaryTexts(row, nest);
  // The task template sits inside this row, so a copy of the row brings its own nested template,
  // and RemapReferences points tasksDisplay at that one.
  row->tasksDisplay = BuildTaskRows(nest.rows);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

}  // namespace

NestingRow BuildNestingRow(const std::string& name, const std::shared_ptr<Platform::GameObject>& panel) {
  NestingRow nest;
  nest.row = Column(name, panel, 0);
  nest.header = Base::BuildRowObject("header", nest.row);
  nest.nameText = AnchoredChild("nameText", nest.header, {0.05f, 0.5f}, {0.7f, 1})->AddComponent<KVText>();
  nest.nameText->SetFontSize(26);
  // The indents add up through nesting: in the full tree, deliverable rows are set in by 24 and
  // task rows by 48. The header is created first, so it stands above the nested rows.
  nest.rows = Column("rows", nest.row, 24);
  return nest;
}

std::shared_ptr<MemberTaskProjectItemScript> BuildMyTasksTree(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("MyTasks", parent);
  auto toggleRow = Platform::GameObject::Create("showCompletedToggle", panel);
  toggleRow->AddComponent<Platform::RectTransform>();
  toggleRow->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight);
  auto box = AnchoredChild("Box", toggleRow, {0.02f, 0.2f}, {0.1f, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  auto check = AnchoredChild("Checkmark", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto toggle = toggleRow->AddComponent<Platform::Toggle>();
  toggle->SetCheckGraphic(check);
  // The list starts with completed tasks visible: MemberTaskProjectItemScript reads this state at
  // the end of its Initialize. No change needs announcing, as nothing has subscribed yet.
  toggle->SetIsOnWithoutNotify(true);
  AnchoredChild("label", toggleRow, {0.12f, 0}, {1, 1})->AddComponent<KVText>()->SetText("Show Completed");

  const auto nest = BuildNestingRow("MemberTaskProjectItem", panel);
  auto row = nest.row->AddComponent<MemberTaskProjectItemScript>();
  AddSummaryTexts(row, nest);
  row->deliverableDisplay = BuildDeliverableRows(nest.rows);
  // The toggle belongs to the panel, outside the row, so there is one for the whole tree. The
  // template's Initialize subscribes to it, and without this reference that step is skipped.
  row->showCompletedToggle = toggle;
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<MemberTaskDeliverableItemScript> BuildMemberTaskDeliverableList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  // The caller must call SetProject on the returned script before initializing it; in the full
  // tree the project row does that.
  return BuildDeliverableRows(Base::BuildListPanel("MemberTaskDeliverables", parent));
}

std::shared_ptr<MemberTaskItemScript> BuildMemberTaskList(const std::shared_ptr<Platform::GameObject>& parent) {
  // Here the caller supplies the deliverable through SetDeliverable, which a deliverable row
  // otherwise does for its nested list.
  return BuildTaskRows(Base::BuildListPanel("MemberTasks", parent));
}

std::shared_ptr<MemberActivityItemScript> BuildMemberActivityList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("MemberActivity", parent);
  return Base::BuildActivityItemRow<MemberActivityItemScript>("MemberActivityItem", panel);
}

}  // namespace Kelvora::App::UI::LW
