#include "Kelvora.App/UI/LW/TaskListTemplates.h"

#include <string>

#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"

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

// Narrows the template's nameText to [left, right], from bottom to the row's top.
void PlaceName(const std::shared_ptr<KVText>& nameText, float left, float right, float bottom) {
  auto rect = nameText->GetComponent<Platform::RectTransform>();
  rect->SetAnchorMin({left, bottom});
  rect->SetAnchorMax({right, 1});
}

}  // namespace

std::shared_ptr<TaskActivityItemScript> BuildTaskActivityList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("TaskActivity", parent);
  auto row = Base::BuildItemRow<TaskActivityItemScript>("TaskActivityItem", panel);
  const auto object = row->Owner();
  PlaceName(row->nameText, 0.03f, 0.6f, 0.5f);
  row->dateText = Text("dateText", object, 0.62f, 0.97f, 0.5f, 1);
  row->durationText = Text("durationText", object, 0.03f, 0.3f, 0, 0.5f);
  row->actionItemsText = Text("actionItemsText", object, 0.32f, 0.5f, 0, 0.5f);
  row->statusText = Text("statusText", object, 0.62f, 0.97f, 0, 0.5f);
  return row;
}

std::shared_ptr<TaskDocumentItemScript> BuildTaskDocumentList(const std::shared_ptr<Platform::GameObject>& parent,
                                                              bool withDelete) {
  auto panel = Base::BuildListPanel("TaskDocuments", parent);
  auto row = Base::BuildItemRow<TaskDocumentItemScript>("TaskDocumentItem", panel);
  const auto object = row->Owner();
  PlaceName(row->nameText, 0.03f, 0.5f, 0);
  row->openButton = SmallButton("openButton", object, 0.52f, 0.63f, "Open");
  row->copyButton = SmallButton("copyButton", object, 0.64f, 0.75f, "Copy");
  row->editButton = SmallButton("editButton", object, 0.76f, 0.87f, "Edit");
  if (withDelete) row->deleteButton = SmallButton("deleteButton", object, 0.88f, 0.99f, "Remove");
  return row;
}

std::shared_ptr<TaskMemberItemScript> BuildTaskMemberList(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("TaskMembers", parent);
  auto row = Base::BuildItemRow<TaskMemberItemScript>("TaskMemberItem", panel);
  const auto object = row->Owner();
  row->profileImage = AnchoredChild("profileImage", object, {0.01f, 0.1f}, {0.11f, 0.9f})->AddComponent<Platform::Image>();
  PlaceName(row->nameText, 0.13f, 0.7f, 0.5f);
  row->roleText = Text("roleText", object, 0.13f, 0.7f, 0, 0.5f);
  row->statusText = Text("statusText", object, 0.72f, 0.86f);
  row->deleteButton = SmallButton("deleteButton", object, 0.87f, 0.99f, "Remove");
  return row;
}

}  // namespace Kelvora::App::UI::LW
