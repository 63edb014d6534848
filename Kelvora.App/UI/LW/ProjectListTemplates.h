// ProjectListTemplates: the object trees of the project screen's lists and of the activity
// selector, for screens and tests: each a list panel under parent with its template row; the
// nested lists' templates stand inside their row's template (see BuildNestingRow).
//
//   auto tasks = BuildProjectTaskList(screen);          // "ProjectTasks": deliverables > tasks
//   auto docs = BuildProjectDocumentTree(screen);       // "ProjectDocuments": deliverables > tasks > documents
//   auto members = BuildProjectMemberList(screen);      // "ProjectMembers": "ProjectMemberItem"
//   auto needs = BuildProjectNeedList(screen);          // "ProjectNeeds": "ProjectNeedItem"
//   auto activity = BuildProjectActivityList(screen);   // "ProjectActivity": toggle rows in one group
//
// The deliverable header of the task list has "nameText", "targetStartText", "completionText",
// "statusText"; the document tree's deliverable and task headers "nameText" and "statusText",
// its document rows "nameText" and the open, copy, edit and delete buttons (the removal's refresh is the tree's); the member row the member
// family's texts and photo; the need row "nameText" and "statusText"; the activity row a toggle
// on its own object (group on the panel) and the activity family's five texts.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/ProjectActivityItemScript.h"
#include "Kelvora.App/UI/LW/ProjectDocumentDeliverableItemScript.h"
#include "Kelvora.App/UI/LW/ProjectMemberItemScript.h"
#include "Kelvora.App/UI/LW/ProjectNeedItemScript.h"
#include "Kelvora.App/UI/LW/ProjectTaskDeliverableItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<ProjectTaskDeliverableItemScript> BuildProjectTaskList(
    const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<ProjectDocumentDeliverableItemScript> BuildProjectDocumentTree(
    const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<ProjectMemberItemScript> BuildProjectMemberList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<ProjectNeedItemScript> BuildProjectNeedList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<ProjectActivityItemScript> BuildProjectActivityList(
    const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
