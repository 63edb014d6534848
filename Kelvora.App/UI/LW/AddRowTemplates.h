// AddRowTemplates: the object trees of the add rows with suggestions, for screens and tests: an
// add row around a validated field whose suggestion list drops below it.
//
//   auto addTask = BuildAddTaskRow(profile);      // "AddTaskRow", its field "AddTask" ("Add Task")
//   auto addMember = BuildAddMemberRow(members);  // "AddMemberRow", its field "AddMember" ("Add Member")
//
// The field's object carries the InputSuggestionScript, with "Suggestions" (a box with a canvas
// group) and in it the hidden row template "Suggestion" (a button with a "Label" text). The
// field's catalogue row gives its limits and its "NoSuggestions" text.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/AddMemberRowScript.h"
#include "Kelvora.App/UI/LW/AddTaskRowScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<AddTaskRowScript> BuildAddTaskRow(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<AddMemberRowScript> BuildAddMemberRow(const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
