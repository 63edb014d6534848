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

std::shared_ptr<KVText> Text(const std::string& name, const std::shared_ptr<Platform::GameObject>& row, float left,
                             float right, float bottom = 0, float top = 1) {
  auto text = AnchoredChild(name, row, {left, bottom}, {right, top})->AddComponent<KVText>();
  text->SetFontSize(22);
  return text;
}

std::shared_ptr<Platform::Button> SmallButton(const std::string& name, const std::shared_ptr<Platform::GameObject>& row,
                                              float left, float right, const std::string& label) {
  auto object = AnchoredChild(name, row, {left, 0.15f}, {right, 0.85f});
  auto image = object->AddComponent<Platform::Image>();
  image->SetColor({0.85f, 0.88f, 0.95f, 1});
  auto button = object->AddComponent<Platform::Button>();
  button->SetTargetGraphic(image);
  auto text = AnchoredChild("Text", object, {0, 0}, {1, 1})->AddComponent<KVText>();
  text->SetFontSize(18);
  text->SetText(label);
  return button;
}

// Narrows the template's nameText to [left, right] x [bottom, top].
void PlaceName(const std::shared_ptr<KVText>& nameText, float left, float right, float bottom, float top = 1) {
  auto rect = nameText->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({left, bottom});
  rect->SetAnchorMax({right, top});
}

// The row's own button colours its background image (the running task's gold).
void TintThroughBackground(const std::shared_ptr<Platform::GameObject>& row) {
  row->GetComponent<Platform::Button>()->SetTargetGraphic(row->GetComponent<Platform::Image>());
}

}  // namespace

std::shared_ptr<DeliverableItemScript> BuildDeliverableList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("Deliverables", parent);
  auto row = Base::BuildItemRow<DeliverableItemScript>("DeliverableItem", panel);
  const auto object = row->Owner();
  PlaceName(row->nameText, 0.12f, 0.7f, 0.5f);
  row->targetStartText = Text("targetStartText", object, 0.12f, 0.45f, 0, 0.5f);
  row->completionText = Text("completionText", object, 0.47f, 0.7f, 0, 0.5f);
  row->statusText = Text("statusText", object, 0.72f, 0.98f);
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
  PlaceName(row->nameText, 0.12f, 0.7f, 0.5f);
  row->targetStartText = Text("targetStartText", object, 0.12f, 0.45f, 0, 0.5f);
  row->completionText = Text("completionText", object, 0.47f, 0.7f, 0, 0.5f);
  row->statusText = Text("statusText", object, 0.72f, 0.92f);
  row->criticalText = Text("criticalText", object, 0.93f, 0.99f);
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
  row->profileImage = AnchoredChild("profileImage", object, {0.01f, 0.1f}, {0.11f, 0.9f})->AddComponent<Platform::Image>();
  PlaceName(row->nameText, 0.13f, 0.75f, 0.5f);
  row->roleText = Text("roleText", object, 0.13f, 0.75f, 0, 0.5f);
  row->statusText = Text("statusText", object, 0.77f, 0.99f);
  return row;
}

std::shared_ptr<DeliverableDocumentItemScript> BuildDeliverableDocumentList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("DeliverableDocuments", parent);
  auto row = Base::BuildItemRow<DeliverableDocumentItemScript>("DeliverableDocumentItem", panel);
  const auto object = row->Owner();
  PlaceName(row->nameText, 0.03f, 0.6f, 0);
  row->openButton = SmallButton("openButton", object, 0.62f, 0.74f, "Open");
  row->copyButton = SmallButton("copyButton", object, 0.75f, 0.87f, "Copy");
  row->editButton = SmallButton("editButton", object, 0.88f, 0.99f, "Edit");
  return row;
}

}  // namespace Kelvora::App::UI::LW
