/*
 * Assembles the object trees of the multi-row drop-downs and the table cells. The header's
 * templates create an inactive object, have these builders fill it, and wake it once the control
 * is added, so the control finds its parts in place. A drop-down receives its parts as a Fields
 * value; a cell gets the base tree first and then the toggle, add button or inline field that its
 * type calls for. Anchors are fractions of the parent's size.
 */
#include "Kelvora.App/UI/TableWidgetTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/FieldTemplates.h"
#include "Kelvora.App/UI/KVText.h"
#include "Platform/Engine/UI/ContentSizeFitter.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {

// Forwards to AnchoredChild, which lets the header's templates create objects without the header
// including AnchoredChild.h.
std::shared_ptr<Platform::GameObject> CreateAnchored(const std::string& name,
                                                     const std::shared_ptr<Platform::GameObject>& parent,
                                                     Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  return AnchoredChild(name, parent, anchorMin, anchorMax);
}

namespace internal {

namespace {

std::shared_ptr<KVText> AddLabel(const std::shared_ptr<Platform::GameObject>& parent, const std::string& name,
                                 Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  auto label = AnchoredChild(name, parent, anchorMin, anchorMax)->AddComponent<KVText>();
  label->SetColor({0.1f, 0.1f, 0.1f, 1});
  // With raycasts off, a tap on the text goes to the image behind it, and so to the row or button
  // that owns that image.
  label->SetRaycastTarget(false);
  return label;
}

}  // namespace

TovixTools::Widgets::MultiSelectDropdown::Fields BuildMultiRowDropdownTree(const std::shared_ptr<Platform::GameObject>& object) {
  // This image has to sit on the object itself: BuildMultiRowDropdown fetches it from there as the
  // drop-down's target graphic.
  object->AddComponent<Platform::Image>()->SetColor(Settings::DefaultColor);
  TovixTools::Widgets::MultiSelectDropdown::Fields fields;
  fields.captionText = AddLabel(object, "Caption", {0.03f, 0}, {0.97f, 1});
  fields.captionText->SetText("Choose");

  // The list hangs under the caption, as tall as four options.
  auto list = AnchoredChild("List", object, {0, -4}, {1, 0});
  // The anchors run from -4 to 0 of the parent's height, so a drop-down 48 units high gets a list
  // spanning the 192 units below it.
  fields.dropdown = list->GetComponent<Platform::RectTransform>();
  list->AddComponent<Platform::Image>()->SetColor({1, 1, 1, 1});
  auto view = AnchoredChild("View", list, {0, 0}, {1, 1});
  auto content = AnchoredChild("Content", view, {0, 1}, {1, 1});
  fields.dropdownContent = content->GetComponent<Platform::RectTransform>();
  // Anchored and pivoted at the view's top edge, the content extends downwards as options are
  // added.
  fields.dropdownContent->SetPivot({0.5f, 1});
  auto column = content->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetChildControlWidth(true);
  column->SetChildControlHeight(true);
  // Rows keep their preferred height instead of sharing out spare space: ten options of 48 make a
  // column of 480 units, before any padding or spacing.
  column->SetChildForceExpandHeight(false);
  // The content grows with its rows: held at the view's top with no height of its own, the
  // column would squeeze every row to nothing and no tap could reach one.
  content->AddComponent<Platform::ContentSizeFitter>()->SetVerticalFit(Platform::FitMode::PreferredSize);
  auto scroll = view->AddComponent<Platform::ScrollRect>();
  scroll->SetContent(fields.dropdownContent);

  auto row = AnchoredChild("Template", object, {0, 0}, {1, 1});
  fields.optionTemplate = row->GetComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(48);
  // The whole row takes the tap.
  row->AddComponent<Platform::Image>()->SetColor({1, 1, 1, 1});
  // Nested fractions multiply: the box takes 0.02 to 0.1 of the row's width, so the checkmark
  // inside it covers 0.036 to 0.084, and the label starts clear of both at 0.14.
  auto box = AnchoredChild("Box", row, {0.02f, 0.2f}, {0.1f, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  auto check = AnchoredChild("Checkmark", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto toggle = row->AddComponent<Platform::Toggle>();
  toggle->SetTargetGraphic(box->GetComponent<Platform::Image>());
  toggle->SetCheckGraphic(check);
  fields.optionText = AddLabel(row, "Label", {0.14f, 0}, {1, 1});
  return fields;
}

void BuildCellTree(const std::shared_ptr<Platform::GameObject>& object) {
  auto background = object->AddComponent<Platform::Image>();
  background->SetColor({0.95f, 0.95f, 0.95f, 1});
  auto button = object->AddComponent<Platform::Button>();
  button->SetTargetGraphic(background);
  object->AddComponent<FieldScript>();
  // Ending at 0.8 leaves the right fifth of the cell free for the toggle (0.8 to 0.85) and the add
  // button (0.88 to 0.98).
  AddLabel(object, "Label", {0.05f, 0}, {0.8f, 1});
}

void AddCellToggle(const std::shared_ptr<Platform::GameObject>& object) {
  auto mark = AnchoredChild("Toggle", object, {0.8f, 0.3f}, {0.85f, 0.7f});
  auto check = AnchoredChild("Checkmark", mark, {0, 0}, {1, 1})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  // The mark has no graphic of its own, so with this one ignoring raycasts a tap here falls
  // through to the cell's button.
  check->SetRaycastTarget(false);
  auto toggle = mark->AddComponent<Platform::Toggle>();
  toggle->SetCheckGraphic(check);
  // Turned on by the cell's click, not by a tap of its own.
  toggle->SetInteractable(false);
}

std::shared_ptr<Platform::Button> AddCellAddButton(const std::shared_ptr<Platform::GameObject>& object) {
  auto add = AnchoredChild("AddButton", object, {0.88f, 0.1f}, {0.98f, 0.9f});
  auto image = add->AddComponent<Platform::Image>();
  image->SetColor(Settings::DefaultColor);
  auto button = add->AddComponent<Platform::Button>();
  // The add button has its own graphic and button, apart from the cell's, so that adding an item
  // and clicking the cell stay two separate actions.
  button->SetTargetGraphic(image);
  return button;
}

std::shared_ptr<Platform::GameObject> AddCellFieldDisplay(const std::shared_ptr<Platform::GameObject>& object) {
  auto display = AnchoredChild("FieldDisplay", object, {0, 0}, {1, 1});
  // The field fills the wrapper, which covers the whole cell, label included. The caller gets the
  // wrapper, so the cell can handle the inline field as one object.
  BuildInputField(object->Name(), display, {0, 0}, {1, 1});
  return display;
}

}  // namespace internal

}  // namespace Kelvora::App::UI
