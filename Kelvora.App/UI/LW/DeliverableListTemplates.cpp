/*
 * Builds the panels and template rows of the four deliverable lists and stores the created texts,
 * images and buttons in the fields of the row scripts. The deliverable and task lists also get a
 * reorderable host, whose drop event is wired to the template's script. The member and document
 * lists stay in fixed order and need no such wiring. Positions are fractions of the row, so
 * neighbouring parts must be changed together to stay clear of each other.
 */
#include "Kelvora.App/UI/LW/DeliverableListTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI::LW {
namespace {

// The row's own button colours its background image (the running task's gold).
void TintThroughBackground(const std::shared_ptr<Platform::GameObject>& row) {
  // The row must already carry a Button, which is used without a null check; callers therefore run
  // this after BuildItemRow.
  row->GetComponent<Platform::Button>()->SetTargetGraphic(row->GetComponent<Platform::Image>());
}

}  // namespace

std::shared_ptr<DeliverableItemScript> BuildDeliverableList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("Deliverables", parent);
  auto row = Base::BuildItemRow<DeliverableItemScript>("DeliverableItem", panel);
  const auto object = row->Owner();
  // Texts begin at 0.12 because the drag handle added by BuildReorderableList covers 0 to 0.1 of
  // the row's width. The name takes the upper half, and the start date and completion share the
  // lower one.
  Base::PlaceRowName(row->nameText, 0.12f, 0.7f, 0.5f);
  row->targetStartText = Base::BuildRowText("targetStartText", object, 0.12f, 0.45f, 0, 0.5f);
  row->completionText = Base::BuildRowText("completionText", object, 0.47f, 0.7f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.72f, 0.98f);
  // The row must already be in its panel, since the list object is created under the row's parent.
  const auto host = BuildReorderableList(object);
  host->reorderableList->OnElementDropped().AddListener(row, &DeliverableItemScript::OnEndDrag);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<DeliverableTaskItemScript> BuildDeliverableTaskList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("DeliverableTasks", parent);
  auto row = Base::BuildItemRow<DeliverableTaskItemScript>("DeliverableTaskItem", panel);
  const auto object = row->Owner();
  TintThroughBackground(object);
  Base::PlaceRowName(row->nameText, 0.12f, 0.7f, 0.5f);
  row->targetStartText = Base::BuildRowText("targetStartText", object, 0.12f, 0.45f, 0, 0.5f);
  row->completionText = Base::BuildRowText("completionText", object, 0.47f, 0.7f, 0, 0.5f);
  // Status ends at 0.95 here, not at 0.98 as in the deliverable row, to leave 0.95 to 0.99 for the
  // critical mark.
  row->statusText = Base::BuildRowText("statusText", object, 0.72f, 0.95f);
  row->criticalText = Base::BuildRowText("criticalText", object, 0.95f, 0.99f);
  const auto host = BuildReorderableList(object);
  host->reorderableList->OnElementDropped().AddListener(row, &DeliverableTaskItemScript::OnEndDrag);
  row->someHiddenRow = Base::BuildSomeHiddenRow(panel);
  return row;
}

std::shared_ptr<DeliverableMemberItemScript> BuildDeliverableMemberList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("DeliverableMembers", parent);
  auto row = Base::BuildItemRow<DeliverableMemberItemScript>("DeliverableMemberItem", panel);
  const auto object = row->Owner();
  // The photo fills the left edge up to 0.11, a place the drag handle takes in the reorderable
  // rows; the name and roles follow from 0.13.
  row->profileImage = AnchoredChild("profileImage", object, {0.01f, 0.1f}, {0.11f, 0.9f})->AddComponent<Platform::Image>();
  Base::PlaceRowName(row->nameText, 0.13f, 0.75f, 0.5f);
  row->roleText = Base::BuildRowText("roleText", object, 0.13f, 0.75f, 0, 0.5f);
  row->statusText = Base::BuildRowText("statusText", object, 0.77f, 0.99f);
  return row;
}

std::shared_ptr<DeliverableDocumentItemScript> BuildDeliverableDocumentList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("DeliverableDocuments", parent);
  auto row = Base::BuildItemRow<DeliverableDocumentItemScript>("DeliverableDocumentItem", panel);
  const auto object = row->Owner();
  Base::PlaceRowName(row->nameText, 0.03f, 0.6f, 0);
  // The three buttons sit side by side with gaps of 0.01: 0.62 to 0.74, 0.75 to 0.87 and 0.88 to
  // 0.99. The name ends at 0.6, before the first of them.
  row->openButton = Base::BuildRowButton("openButton", object, 0.62f, 0.74f, "Open");
  row->copyButton = Base::BuildRowButton("copyButton", object, 0.75f, 0.87f, "Copy");
  row->editButton = Base::BuildRowButton("editButton", object, 0.88f, 0.99f, "Edit");
  return row;
}

}  // namespace Kelvora::App::UI::LW
