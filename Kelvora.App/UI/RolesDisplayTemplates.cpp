/*
 * Builds the default object tree of a roles display and stores the buttons and the row template in
 * the display's public references. BuildRolesDisplay creates the object through here, puts it to
 * sleep, adds the display component, calls the tree builder and then wakes the object, so the
 * references are set before the display runs. Positions are anchors, given as fractions of the
 * parent; the column takes over the heights of the bar and the rows.
 */
#include "Kelvora.App/UI/RolesDisplayTemplates.h"

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/InputSuggestionScript.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Palette.h"
#include "Platform/Engine/UI/CanvasGroup.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"

namespace Kelvora::App::UI::internal {

namespace {

constexpr float kBarHeight = 60;
constexpr float kRowHeight = 80;
constexpr float kTextSize = 20;

std::shared_ptr<Platform::Button> ButtonChild(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                              Platform::Vector2 anchorMin, Platform::Vector2 anchorMax,
                                              const std::string& label) {
  auto box = AnchoredChild(name, parent, anchorMin, anchorMax);
  box->AddComponent<Platform::Image>()->SetColor(Palette::Accent);
  auto text = AnchoredChild("Label", box, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetColor(Palette::Ink);
  text->SetFontSize(kTextSize);
  text->SetText(label);
  // The label covers the whole box and would otherwise catch the tap meant for the button beneath
  // it.
  text->SetRaycastTarget(false);
  return box->AddComponent<Platform::Button>();
}

std::shared_ptr<Platform::GameObject> StackedChild(const std::string& name,
                                                   const std::shared_ptr<Platform::GameObject>& parent, float height) {
  // Filling the parent until the column places it, so the hidden template keeps a real size.
  auto object = AnchoredChild(name, parent, {0, 0}, {1, 1});
  object->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(height);
  return object;
}

}  // namespace

// Lets the template in the header make its object without including AnchoredChild.h.
std::shared_ptr<Platform::GameObject> CreateRolesDisplayObject(const std::string& name,
                                                               const std::shared_ptr<Platform::GameObject>& parent,
                                                               Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  return AnchoredChild(name, parent, anchorMin, anchorMax);
}

void BuildRolesDisplayTree(const std::shared_ptr<Platform::GameObject>& object, RolesDisplayScript& display) {
  auto column = object->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  // Spare height stays empty instead of stretching the children: the bar and three shown rows take
  // 60 + 3 x (4 + 80) = 312.
  column->SetChildForceExpandHeight(false);

  auto bar = StackedChild("Bar", object, kBarHeight);
  display.editButton = ButtonChild("Edit", bar, {0, 0}, {0.24f, 1}, "Edit");
  display.addButton = ButtonChild("Add", bar, {0.25f, 0}, {0.49f, 1}, "Add");
  display.undoButton = ButtonChild("Undo", bar, {0.5f, 0}, {0.74f, 1}, "Undo");
  display.saveButton = ButtonChild("Save", bar, {0.75f, 0}, {1, 1}, "Save");

  // The template stays asleep: only its copies look up their field rows.
  auto row = StackedChild("RoleTemplate", object, kRowHeight);
  row->SetActive(false);
  auto field = BuildInputField("RoleName", row, {0, 0}, {0.49f, 1});
  // Anchors below zero put the list under the field, equally wide and three times as high: a field
  // 80 high gives a list 240 high, and the suggestion's upper 0.33 of that is about 79, close to
  // one row.
  auto box = AnchoredChild("Suggestions", field->Owner(), {0, -3}, {1, 0});
  box->AddComponent<Platform::Image>()->SetColor(Palette::Paper);
  box->AddComponent<Platform::CanvasGroup>();
  auto suggestion = ButtonChild("Suggestion", box, {0, 0.67f}, {1, 1}, "");
  auto suggestions = field->Owner()->AddComponent<InputSuggestionScript>();
  suggestions->suggestionBox = box;
  suggestions->suggestionTemplate = suggestion->Owner();
  // The three buttons must stay direct children of the row, since a row finds its buttons by child
  // position (GetButton).
  display.templatePickButton = ButtonChild("Pick", row, {0.5f, 0}, {0.66f, 1}, "Pick");
  display.templateInfoButton = ButtonChild("Info", row, {0.67f, 0}, {0.83f, 1}, "Info");
  display.templateDeleteButton = ButtonChild("Delete", row, {0.84f, 0}, {1, 1}, "Delete");
  display.roleTemplate = row;
}

}  // namespace Kelvora::App::UI::internal
