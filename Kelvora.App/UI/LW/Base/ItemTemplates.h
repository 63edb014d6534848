// ItemTemplates: the object trees the project-work lists expect, for screens and tests: a list
// panel (the template's parent) with a column layout, a template row named after its list with
// a background button and the "nameText" text, the "someHiddenRow" notice row and an add row
// around a validated field; the small texts and buttons rows add, and the placing of the name.
//
//   auto panel = BuildListPanel("Tasks", screen);
//   auto rows = BuildItemRow<TaskRow>("TaskRow", panel);             // the template, nameText set
//   rows->someHiddenRow = BuildSomeHiddenRow(panel);
//   auto add = BuildAddRow<AddTaskRow>("AddTaskRow", "NewTask", screen);
//
// Row classes whose rows carry more widgets add them to the returned row's object. The list
// panel starts shown; screens hide it until they build the list.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI::LW::Base {

inline constexpr float kItemRowHeight = 72;

// A panel stretched over its parent whose children stack in a column.
inline std::shared_ptr<Platform::GameObject> BuildListPanel(const std::string& name,
                                                           const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = AnchoredChild(name, parent, {0, 0}, {1, 1});
  auto column = panel->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(false);
  return panel;
}

// A row object of the list's height with a background button.
inline std::shared_ptr<Platform::GameObject> BuildRowObject(const std::string& name,
                                                           const std::shared_ptr<Platform::GameObject>& parent) {
  auto row = Platform::GameObject::Create(name, parent);
  row->AddComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kItemRowHeight);
  row->AddComponent<Platform::Image>()->SetColor({0.96f, 0.96f, 0.96f, 1});
  row->AddComponent<Platform::Button>();
  return row;
}

// The template row of a list: a row object with its "nameText", carrying TScript.
template <typename TScript>
std::shared_ptr<TScript> BuildItemRow(const std::string& name, const std::shared_ptr<Platform::GameObject>& panel) {
  auto row = BuildRowObject(name, panel);
  auto nameText = AnchoredChild("nameText", row, {0.12f, 0}, {1, 1})->AddComponent<KVText>();
  nameText->SetFontSize(26);
  auto script = row->AddComponent<TScript>();
  if constexpr (requires { script->nameText = nameText; }) script->nameText = nameText;
  return script;
}

// A row's small text between left and right (and bottom and top) of the row.
inline std::shared_ptr<KVText> BuildRowText(const std::string& name, const std::shared_ptr<Platform::GameObject>& row,
                                            float left, float right, float bottom = 0, float top = 1) {
  auto text = AnchoredChild(name, row, {left, bottom}, {right, top})->AddComponent<KVText>();
  text->SetFontSize(18);  // "In Progress" and "Completed" fit a status column of a fifth of the row
  return text;
}

// A row's small labelled button between left and right.
inline std::shared_ptr<Platform::Button> BuildRowButton(const std::string& name,
                                                        const std::shared_ptr<Platform::GameObject>& row, float left,
                                                        float right, const std::string& label) {
  auto object = AnchoredChild(name, row, {left, 0.15f}, {right, 0.85f});
  auto image = object->AddComponent<Platform::Image>();
  image->SetColor({0.85f, 0.88f, 0.95f, 1});
  auto button = object->AddComponent<Platform::Button>();
  button->SetTargetGraphic(image);
  auto text = AnchoredChild("Text", object, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetFontSize(14);  // a label of six letters fits a button of a ninth of the row
  text->SetText(label);
  return button;
}

// Narrows the template row's nameText to [left, right] x [bottom, top].
inline void PlaceRowName(const std::shared_ptr<KVText>& nameText, float left, float right, float bottom,
                         float top = 1) {
  auto rect = nameText->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({left, bottom});
  rect->SetAnchorMax({right, top});
}

// An activity list's template row (the activity family's texts): name and date above,
// duration, action item count and status below.
template <typename TScript>
std::shared_ptr<TScript> BuildActivityItemRow(const std::string& name, const std::shared_ptr<Platform::GameObject>& panel) {
  auto row = BuildItemRow<TScript>(name, panel);
  const auto object = row->Owner();
  PlaceRowName(row->nameText, 0.03f, 0.6f, 0.5f);
  row->dateText = BuildRowText("dateText", object, 0.62f, 0.97f, 0.5f, 1);
  row->durationText = BuildRowText("durationText", object, 0.03f, 0.3f, 0, 0.5f);
  row->actionItemsText = BuildRowText("actionItemsText", object, 0.32f, 0.5f, 0, 0.5f);
  row->statusText = BuildRowText("statusText", object, 0.62f, 0.97f, 0, 0.5f);
  return row;
}

// The notice row that stands for items the viewer may not see (hidden until a build needs it).
inline std::shared_ptr<Platform::GameObject> BuildSomeHiddenRow(const std::shared_ptr<Platform::GameObject>& panel) {
  auto row = Platform::GameObject::Create("someHiddenRow", panel);
  row->AddComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kItemRowHeight);
  AnchoredChild("Text", row, {0.05f, 0}, {1, 1})->AddComponent<KVText>();
  row->SetActive(false);
  return row;
}

// An add row around a validated field named after its catalogue row (fieldName).
template <typename TScript>
std::shared_ptr<TScript> BuildAddRow(const std::string& name, const std::string& fieldName,
                                     const std::shared_ptr<Platform::GameObject>& parent) {
  auto row = Platform::GameObject::Create(name, parent);
  row->AddComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(kItemRowHeight);
  auto script = row->AddComponent<TScript>();
  script->field = BuildInputField(fieldName, row, {0, 0}, {1, 1});
  return script;
}

}  // namespace Kelvora::App::UI::LW::Base
