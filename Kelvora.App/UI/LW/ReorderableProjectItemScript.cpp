/*
 * Sends a project list's rows into a reorderable list and switches dragging by the member's
 * rights. Awake finds the row component and redirects its rows; when the template hides itself
 * after a build, OnDisable stops dragging and starts CheckDrag, which awaits the rights and then
 * settles handles and dragging.
 */
#include "Kelvora.App/UI/LW/ReorderableProjectItemScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbList.h"
#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::UI::LW {

void ReorderableProjectItemScript::Awake() {
  display = GetComponent<Base::IProjectItemScript>();
  if (display && reorderableList && reorderableList->Content()) display->SetRowParent(reorderableList->Content());
}

void ReorderableProjectItemScript::OnDisable() {
  // Only the template hiding itself at the end of a build counts, not a panel above it.
  const auto owner = Owner();
  // ActiveSelf stays true when only an enclosing object was hidden. The check for rows also lets
  // CheckDrag call front() on them.
  if (!owner || owner->ActiveSelf() || !display || display->Rows().empty()) return;
  // No drag until the rights are known.
  if (reorderableList && reorderableList->Exists()) reorderableList->SetIsDraggable(false);
  Platform::Forget(CheckDrag());
}

void ReorderableProjectItemScript::OnDestroy() {
  const auto content = reorderableList ? reorderableList->Content() : nullptr;
  const auto owner = Owner();
  // The template sits beside the list; its rows are the content's children.
  if (content && owner && owner->Parent() != content) {
    // A row's own host has the content as its parent, so it skips this walk and drops just its own
    // references.
    for (const auto& element : content->Children())
      if (const auto host = element->GetComponent<ReorderableProjectItemScript>()) host->DropReferences();
  }
  DropReferences();
}

// Resetting an empty pointer does nothing, so a row may be reached both by the template's walk and
// by its own OnDestroy.
void ReorderableProjectItemScript::DropReferences() {
  reorderableList.reset();
  dragHandle.reset();
  display.reset();
}

Platform::Task<> ReorderableProjectItemScript::CheckDrag() {
  // Nobody awaits this task, so it holds the component itself until the rights arrive.
  const auto self = std::static_pointer_cast<ReorderableProjectItemScript>(shared_from_this());
  const auto rows = display->Rows();
  std::shared_ptr<Client::IPermissioned> governed;
  std::shared_ptr<Client::IDbChild> child;
  // An item that is a child row is governed by its own parent list; if it is no child or has no
  // such list, the display's parent decides.
  if (rows.front()->BoxedItem().TryGet(child) && child) governed = child->ParentList();
  if (!governed) governed = display->PermissionedParent();
  const auto flags = co_await Extensions::GetPermissions(std::move(governed));
  if (!self->Exists()) co_return;
  const bool mayEdit = !fixedOrder && Client::HasFlag(flags, Client::PermissionsFlags::Edit);
  if (!mayEdit) {
    for (const auto& row : rows) {
      const auto object = row->GetGameObject();
      const auto host = object ? object->GetComponent<ReorderableProjectItemScript>() : nullptr;
      if (host && host->dragHandle && host->dragHandle->Exists()) host->dragHandle->SetActive(false);
    }
  }
  // With Edit, one row leaves the list fixed and two rows make it draggable; the handles are not
  // touched in either case.
  if (reorderableList && reorderableList->Exists()) reorderableList->SetIsDraggable(mayEdit && rows.size() > 1);
}

}  // namespace Kelvora::App::UI::LW
