// ListTemplates: the object trees of the project-work list hosts: a reorderable list around a
// list's template, and the role picker of the project permissions screen.
//
//   auto rows = Base::BuildItemRow<DeliverableRow>("DeliverableRow", panel);
//   auto host = BuildReorderableList(rows->Owner());    // "reorderableList" with its "Content"
//   auto roles = BuildPermissionsRoleList(screen);      // "PermissionsRoles": "anyMembersRow", rows
//   auto tiles = BuildPhotoTiles(screen);               // "Photos": "PhotoItem" in a reorderable list
//   auto card = BuildProjectCard(content);              // "ProjectCard"
//
// Thread rule: main thread only. Ownership: the trees belong to their parents.
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/PermissionsRoleItemScript.h"
#include "Kelvora.App/UI/LW/PhotoItemScript.h"
#include "Kelvora.App/UI/LW/ProjectViewScript.h"
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::UI::LW {

// Puts the rows of the list whose template is `rowTemplate` (its row component already on it)
// into a new "reorderableList" beside the template, with a "Content" column that receives the
// copies; gives the template a "dragHandle" at its left edge and the host component.
std::shared_ptr<ReorderableProjectItemScript> BuildReorderableList(const std::shared_ptr<Platform::GameObject>& rowTemplate);

// The role picker: a "PermissionsRoles" panel under parent with a toggle group, the
// "anyMembersRow" toggle with its "label", and the template row "PermissionsRoleItem" (a toggle
// with "nameText"), both in the group.
std::shared_ptr<PermissionsRoleItemScript> BuildPermissionsRoleList(const std::shared_ptr<Platform::GameObject>& parent);

// The photo tiles: a "Photos" panel under parent with the template tile "PhotoItem" (a button
// with its "photoImage"), put into a reorderable list whose drops reach OnEndDrag.
std::shared_ptr<PhotoItemScript> BuildPhotoTiles(const std::shared_ptr<Platform::GameObject>& parent);

// The project card "ProjectCard" under parent: a button with "nameText", "bodyText" and the
// "photoFrame" around "projectImage".
std::shared_ptr<ProjectViewScript> BuildProjectCard(const std::shared_ptr<Platform::GameObject>& parent);

}  // namespace Kelvora::App::UI::LW
