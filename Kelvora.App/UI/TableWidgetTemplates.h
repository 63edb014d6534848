// TableWidgetTemplates: the builders of the multi-row drop-downs and of the table cells, each
// giving its control the default tree with stable names.
//
//   auto spheres = BuildMultiRowDropdown<MultiSphereDropdown>("SubSpheres", form, {0, 0.7f}, {1, 0.8f});
//   auto count = BuildCellButton<ItemsCellButtonScript>("Tasks", table, {0, 0.5f}, {1, 0.6f});
//   co_await count->Initialize(ShowTasks, AddTask);
//
// A drop-down: the object (background image, the target graphic) with "Caption", "Template"
// (a toggle with "Box" / "Checkmark" and "Label"), and "List" / "View" (a scroll view) /
// "Content" holding the options. The caption starts as "Choose".
// A cell: the object named after its field row with a button (background image), a
// FieldScript and "Label"; a toggle cell adds "Toggle" / "Checkmark"; an items cell adds
// "AddButton" on the right; an editable cell adds "FieldDisplay" holding the inline field,
// named as the cell so that it reads the same field row. The trees are built inactive and
// woken complete.
// Thread rule: main thread only. Ownership: the tree belongs to parent (or the active scene).
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/CellButtonScript.h"
#include "Kelvora.App/UI/DateCellButtonScript.h"
#include "Kelvora.App/UI/EditableCellButtonScript.h"
#include "Kelvora.App/UI/ItemsCellButtonScript.h"
#include "Kelvora.App/UI/MultiRelRepCatDropdown.h"
#include "Kelvora.App/UI/MultiSphereDropdown.h"
#include "Kelvora.App/UI/ToggleCellButtonScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector.h"
#include "TovixTools.Widgets/MultiSelectDropdown.h"

namespace Kelvora::App::UI {

namespace internal {
// The drop-down's tree (inactive) and its fields.
TovixTools::Widgets::MultiSelectDropdown::Fields BuildMultiRowDropdownTree(const std::shared_ptr<Platform::GameObject>& object);
// The cell's base tree on the object (inactive); the label made.
void BuildCellTree(const std::shared_ptr<Platform::GameObject>& object);
void AddCellToggle(const std::shared_ptr<Platform::GameObject>& object);
std::shared_ptr<Platform::Button> AddCellAddButton(const std::shared_ptr<Platform::GameObject>& object);
std::shared_ptr<Platform::GameObject> AddCellFieldDisplay(const std::shared_ptr<Platform::GameObject>& object);
}  // namespace internal

template <typename T>
std::shared_ptr<T> BuildMultiRowDropdown(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                         Platform::Vector2 anchorMin, Platform::Vector2 anchorMax, bool required = false);

std::shared_ptr<Platform::GameObject> CreateAnchored(const std::string& name,
                                                     const std::shared_ptr<Platform::GameObject>& parent,
                                                     Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);

template <typename T>
std::shared_ptr<T> BuildMultiRowDropdown(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                         Platform::Vector2 anchorMin, Platform::Vector2 anchorMax, bool required) {
  auto object = CreateAnchored(name, parent, anchorMin, anchorMax);
  object->SetActive(false);
  auto dropdown = object->template AddComponent<T>(internal::BuildMultiRowDropdownTree(object));
  dropdown->required = required;
  dropdown->SetTargetGraphic(object->template GetComponent<Platform::Image>());
  object->SetActive(true);
  return dropdown;
}

template <typename T>
std::shared_ptr<T> BuildCellButton(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                   Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  auto object = CreateAnchored(name, parent, anchorMin, anchorMax);
  object->SetActive(false);
  internal::BuildCellTree(object);
  std::shared_ptr<T> cell;
  if constexpr (std::is_base_of_v<ToggleCellButtonScript, T>) internal::AddCellToggle(object);
  if constexpr (std::is_base_of_v<ItemsCellButtonScript, T>) {
    auto add = internal::AddCellAddButton(object);
    cell = object->template AddComponent<T>();
    cell->addButton = add;
  } else if constexpr (std::is_base_of_v<EditableCellButtonScript, T>) {
    auto display = internal::AddCellFieldDisplay(object);
    cell = object->template AddComponent<T>();
    cell->fieldDisplay = display;
  } else {
    cell = object->template AddComponent<T>();
  }
  object->SetActive(true);
  return cell;
}

}  // namespace Kelvora::App::UI
