// DeliverableListTemplates: the object trees of the deliverable lists, for screens and tests:
// each a list panel under parent with its template row.
//
//   auto deliverables = BuildDeliverableList(screen);    // "Deliverables": reorderable "DeliverableItem" rows
//   auto tasks = BuildDeliverableTaskList(screen);       // "DeliverableTasks": reorderable "DeliverableTaskItem" rows
//   auto members = BuildDeliverableMemberList(screen);   // "DeliverableMembers": "DeliverableMemberItem"
//   auto docs = BuildDeliverableDocumentList(screen);    // "DeliverableDocuments": "DeliverableDocumentItem"
//
// The deliverable row has "nameText", "targetStartText", "completionText", "statusText"; the
// task row "nameText", "targetStartText", "completionText", "statusText", "criticalText" and
// its own button tinted through its background image; the member row "profileImage",
// "nameText", "roleText", "statusText"; the document row "nameText", "openButton",
// "copyButton", "editButton". The deliverable and task rows sit in a "reorderableList" whose
// drops reach their OnEndDrag, each with its "dragHandle", and a "someHiddenRow" after it.
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/DeliverableDocumentItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableMemberItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableTaskItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<DeliverableItemScript> BuildDeliverableList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<DeliverableTaskItemScript> BuildDeliverableTaskList(const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<DeliverableMemberItemScript> BuildDeliverableMemberList(
    const std::shared_ptr<Platform::GameObject>& parent);
std::shared_ptr<DeliverableDocumentItemScript> BuildDeliverableDocumentList(
    const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
