/*
 * Assembles the object trees of the action-item lists in code. Each list builder makes a panel,
 * puts one template row in it, adds the row's script and then stores the created widgets in the
 * script's public fields, which the script reads when it fills a row. The editable list is also
 * wrapped in a reorderable list whose drops go to the script. The returned script is the caller's
 * entry point for Initialize.
 */
#include "Kelvora.App/UI/LW/ActionItemTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI::LW {
namespace {

// A row object of the list's height, without a button of its own.
std::shared_ptr<Platform::GameObject> PlainRow(const char* name, const std::shared_ptr<Platform::GameObject>& panel) {
  auto row = Platform::GameObject::Create(name, panel);
  row->AddComponent<Platform::RectTransform>();
  // The height comes from the shared constant, so the rows of the three lists built here are
  // equally high.
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight);
  row->AddComponent<Platform::Image>()->SetColor({0.96f, 0.96f, 0.96f, 1});
  return row;
}

std::shared_ptr<Platform::Toggle> CheckBox(const std::shared_ptr<Platform::GameObject>& row, float left, float right) {
  // Anchors are fractions of the parent, so they multiply when nested: the box covers 0.2 to 0.8
  // of the row's height, and the mark inside it 0.2 + 0.6 * 0.2 = 0.32 to 0.68.
  auto box = AnchoredChild("checkbox", row, {left, 0.2f}, {right, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  auto check = AnchoredChild("Checkmark", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto toggle = box->AddComponent<Platform::Toggle>();
  // The toggle needs to know the mark's image to show its on and off states with it.
  toggle->SetCheckGraphic(check);
  return toggle;
}

// The text runs from the given left edge to the row's right end over the full height, so nothing
// else can stand to its right without overlapping it.
std::shared_ptr<KVText> NameText(const std::shared_ptr<Platform::GameObject>& row, float left) {
  auto text = AnchoredChild("nameText", row, {left, 0}, {1, 1})->AddComponent<KVText>();
  text->SetFontSize(24);
  return text;
}

}  // namespace

std::shared_ptr<ActionItemScript> BuildActionItemList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ActionItems", parent);
  auto row = PlainRow("ActionItemRow", panel);
  auto script = row->AddComponent<ActionItemScript>();
  // The widgets share the row's width without overlap: checkbox 0.12 to 0.2, name 0.22 to 0.86,
  // delete button 0.88 to 0.99. Widening one means moving its neighbour.
  script->checkbox = CheckBox(row, 0.12f, 0.2f);
  InputFieldOptions options;
  options.fontSize = 24;
  script->nameField = BuildInputField("ActionItem", row, {0.22f, 0.1f}, {0.86f, 0.9f}, options);
  auto deleteObject = AnchoredChild("deleteButton", row, {0.88f, 0.15f}, {0.99f, 0.85f});
  auto image = deleteObject->AddComponent<Platform::Image>();
  image->SetColor({0.95f, 0.8f, 0.8f, 1});
  script->deleteButton = deleteObject->AddComponent<Platform::Button>();
  script->deleteButton->SetTargetGraphic(image);
  auto label = AnchoredChild("Text", deleteObject, {0, 0}, {1, 1})->AddComponent<KVText>();
  label->SetFontSize(18);
  label->SetText("Delete");
  const auto host = BuildReorderableList(row);
  // The template's script listens for the whole list; OnEndDrag finds the row concerned through
  // the event's dropped object.
  host->reorderableList->OnElementDropped().AddListener(script, &ActionItemScript::OnEndDrag);
  return script;
}

std::shared_ptr<AddActionItemScript> BuildAddActionItemRow(const std::shared_ptr<Platform::GameObject>& parent) {
  return Base::BuildAddRow<AddActionItemScript>("AddActionItem", "NewActionItem", parent);
}

std::shared_ptr<ActivityActionItemScript> BuildActivityActionItemList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("ActivityActionItems", parent);
  auto row = PlainRow("ActivityActionItemRow", panel);
  auto script = row->AddComponent<ActivityActionItemScript>();
  // The checkbox ends at 0.1 and the name starts at 0.12, which keeps the same gap of 0.02 as in
  // the editable row.
  script->checkbox = CheckBox(row, 0.02f, 0.1f);
  script->nameText = NameText(row, 0.12f);
  return script;
}

std::shared_ptr<CompletedActionItemScript> BuildCompletedActionItemList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("CompletedActionItems", parent);
  auto row = PlainRow("CompletedActionItemRow", panel);
  auto script = row->AddComponent<CompletedActionItemScript>();
  // This row has no checkbox, so the name starts almost at the left edge.
  script->nameText = NameText(row, 0.03f);
  return script;
}

}  // namespace Kelvora::App::UI::LW
