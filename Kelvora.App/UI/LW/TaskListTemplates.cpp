/*
 * Builds the template rows of three lists, each in its own panel under the caller's parent, and
 * returns the row's script. Parts are made as children of the row's object and stored in the
 * script's public fields, through which the script later finds them.
 */
#include "Kelvora.App/UI/LW/TaskListTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<TaskActivityItemScript> BuildTaskActivityList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("TaskActivity", parent);
  return Base::BuildActivityItemRow<TaskActivityItemScript>("TaskActivityItem", panel);
}

std::shared_ptr<TaskDocumentItemScript> BuildTaskDocumentList(const std::shared_ptr<Platform::GameObject>& parent,
                                                              bool withDelete) {
  auto panel = Base::BuildListPanel("TaskDocuments", parent);
  auto row = Base::BuildItemRow<TaskDocumentItemScript>("TaskDocumentItem", panel);
  const auto object = row->Owner();
  // The name ends at 0.5 and the buttons follow in columns 0.11 wide, 0.01 apart: 0.52 to 0.63,
  // 0.64 to 0.75, 0.76 to 0.87 and 0.88 to 0.99.
  Base::PlaceRowName(row->nameText, 0.03f, 0.5f, 0);
  row->openButton = Base::BuildRowButton("openButton", object, 0.52f, 0.63f, "Open");
  row->copyButton = Base::BuildRowButton("copyButton", object, 0.64f, 0.75f, "Copy");
  row->editButton = Base::BuildRowButton("editButton", object, 0.76f, 0.87f, "Edit");
  // Without the button the field stays null, and TaskDocumentItemScript then subscribes no
  // removal.
  if (withDelete) row->deleteButton = Base::BuildRowButton("deleteButton", object, 0.88f, 0.99f, "Remove");
  return row;
}

std::shared_ptr<TaskMemberItemScript> BuildTaskMemberList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("TaskMembers", parent);
  auto row = Base::BuildItemRow<TaskMemberItemScript>("TaskMemberItem", panel);
  const auto object = row->Owner();
  row->profileImage = AnchoredChild("profileImage", object, {0.01f, 0.1f}, {0.11f, 0.9f})->AddComponent<Platform::Image>();
  // Name and role share the span from 0.13 to 0.7, split at 0.5 with the role in the lower half.
  Base::PlaceRowName(row->nameText, 0.13f, 0.7f, 0.5f);
  row->roleText = Base::BuildRowText("roleText", object, 0.13f, 0.7f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.72f, 0.86f);
  row->deleteButton = Base::BuildRowButton("deleteButton", object, 0.87f, 0.99f, "Remove");
  return row;
}

}  // namespace Kelvora::App::UI::LW
