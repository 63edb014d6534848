// MyTasksTemplates: the object trees of a member role's task tree and activity list, for screens
// and tests: each a list panel under parent with its template row; the nested lists' templates
// stand inside their row's template, so every copied row brings its own nested list.
//
//   auto tree = BuildMyTasksTree(screen);                    // "MyTasks": toggle, projects > deliverables > tasks
//   auto deliverables = BuildMemberTaskDeliverableList(screen);   // "MemberTaskDeliverables": deliverables > tasks
//   auto activity = BuildMemberActivityList(screen);         // "MemberActivity": "MemberActivityItem" rows
//
// A row holding a nested list is a column of its "header" (a background button with the row's
// texts) and the "rows" panel of the nested list. The project header has "nameText",
// "completionText", "statusText"; the deliverable header the same; the task row "nameText",
// "completionText", "statusText", "criticalText" on its own button, tinted through its
// background. "showCompletedToggle" (on at first, labelled "Show Completed") stands above the
// project rows. The activity row has the activity family's five texts.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/LW/MemberActivityItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskDeliverableItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskProjectItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<MemberTaskProjectItemScript> BuildMyTasksTree(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<MemberTaskDeliverableItemScript> BuildMemberTaskDeliverableList(
    const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<MemberTaskItemScript> BuildMemberTaskList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<MemberActivityItemScript> BuildMemberActivityList(const std::shared_ptr<Platform::GameObject>& parent);

// A template row that holds a nested list: the row object (a column) under panel carrying
// TScript, its "header" (background button and "nameText") and the "rows" panel inside it, where
// the nested list's template goes.
struct NestingRow {
  std::shared_ptr<Platform::GameObject> row;
  std::shared_ptr<Platform::GameObject> header;
  std::shared_ptr<Platform::GameObject> rows;
  std::shared_ptr<KVText> nameText;
};
NestingRow BuildNestingRow(const std::string& name, const std::shared_ptr<Platform::GameObject>& panel);

}  // namespace Kelvora::App::UI::LW
