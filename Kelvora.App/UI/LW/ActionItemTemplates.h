// ActionItemTemplates: the object trees of the action-item lists, for screens and tests.
//
//   auto items = BuildActionItemList(screen);          // "ActionItems": reorderable "ActionItemRow" rows
//   auto add = BuildAddActionItemRow(screen);          // "AddActionItem" around its "NewActionItem" field
//   auto checklist = BuildActivityActionItemList(screen);   // "ActivityActionItems": "ActivityActionItemRow"
//   auto completed = BuildCompletedActionItemList(screen);  // "CompletedActionItems": "CompletedActionItemRow"
//
// The action item row has the "ActionItem" field (its catalogue row "Action Item" on the shown
// screen), a "checkbox" toggle and a "deleteButton", in a "reorderableList" whose drops reach
// OnEndDrag; the checklist row has "nameText" and a "checkbox"; the completed row "nameText".
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/ActionItemScript.h"
#include "Kelvora.App/UI/LW/ActivityActionItemScript.h"
#include "Kelvora.App/UI/LW/AddActionItemScript.h"
#include "Kelvora.App/UI/LW/CompletedActionItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<ActionItemScript> BuildActionItemList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<AddActionItemScript> BuildAddActionItemRow(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<ActivityActionItemScript> BuildActivityActionItemList(
    const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<CompletedActionItemScript> BuildCompletedActionItemList(
    const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
