// TaskListTemplates: the object trees of the task screen's three lists, for screens and tests:
// each a list panel under parent with its template row.
//
//   auto activity = BuildTaskActivityList(screen);   // "TaskActivity": "TaskActivityItem" row
//   auto docs = BuildTaskDocumentList(screen, true);  // open, copy, edit and delete buttons
//   auto members = BuildTaskMemberList(screen);      // photo, texts and "deleteButton"
//
// The activity row has "nameText", "dateText", "durationText", "actionItemsText", "statusText";
// the document row "nameText", "openButton", "copyButton", "editButton" and, when asked,
// "deleteButton"; the member row "profileImage", "nameText", "roleText", "statusText",
// "deleteButton". Every row's own object carries a background button.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/TaskActivityItemScript.h"
#include "Kelvora.App/UI/LW/TaskDocumentItemScript.h"
#include "Kelvora.App/UI/LW/TaskMemberItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<TaskActivityItemScript> BuildTaskActivityList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<TaskDocumentItemScript> BuildTaskDocumentList(const std::shared_ptr<Platform::GameObject>& parent,
                                                              bool withDelete);
std::shared_ptr<TaskMemberItemScript> BuildTaskMemberList(const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
