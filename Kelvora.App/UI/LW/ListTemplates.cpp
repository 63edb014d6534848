#include "Kelvora.App/UI/LW/ListTemplates.h"

#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/ItemTemplates.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/LayoutElement.h"
#include "Platform/Engine/UI/LayoutGroup.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/Toggle.h"
#include "Platform/Engine/UI/ToggleGroup.h"

namespace Kelvora::App::UI::LW {

std::shared_ptr<ReorderableProjectItemScript> BuildReorderableList(
    const std::shared_ptr<Platform::GameObject>& rowTemplate) {
  auto listObject = Platform::GameObject::Create("reorderableList", rowTemplate->Parent());
  listObject->AddComponent<Platform::RectTransform>();
  listObject->AddComponent<Platform::LayoutElement>()->SetFlexibleHeight(1);
  auto content = AnchoredChild("Content", listObject, {0, 0}, {1, 1});
  auto column = content->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  column->SetChildForceExpandHeight(false);
  auto list = listObject->AddComponent<Platform::ReorderableList>();
  list->SetContent(content);

  auto handle = AnchoredChild("dragHandle", rowTemplate, {0, 0.2f}, {0.1f, 0.8f});
  handle->AddComponent<Platform::Image>()->SetColor({0.6f, 0.6f, 0.6f, 1});
  return rowTemplate->AddComponent<ReorderableProjectItemScript>(list, handle);
}

namespace {

std::shared_ptr<Platform::Toggle> AddToggle(const std::shared_ptr<Platform::GameObject>& row,
                                            const std::shared_ptr<Platform::ToggleGroup>& group) {
  auto box = AnchoredChild("Box", row, {0.02f, 0.2f}, {0.1f, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  auto check = AnchoredChild("Checkmark", box, {0.2f, 0.2f}, {0.8f, 0.8f})->AddComponent<Platform::Image>();
  check->SetColor(Settings::DefaultColor);
  auto toggle = row->AddComponent<Platform::Toggle>();
  toggle->SetCheckGraphic(check);
  toggle->SetGroup(group);
  return toggle;
}

}  // namespace

std::shared_ptr<PermissionsRoleItemScript> BuildPermissionsRoleList(
    const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("PermissionsRoles", parent);
  auto group = panel->AddComponent<Platform::ToggleGroup>();

  auto any = Platform::GameObject::Create("anyMembersRow", panel);
  any->AddComponent<Platform::RectTransform>();
  any->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight);
  auto anyToggle = AddToggle(any, group);
  AnchoredChild("label", any, {0.12f, 0}, {1, 1})->AddComponent<KVText>()->SetText("Any Member");

  auto row = Platform::GameObject::Create("PermissionsRoleItem", panel);
  row->AddComponent<Platform::RectTransform>();
  row->AddComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight);
  AddToggle(row, group);
  auto script = row->AddComponent<PermissionsRoleItemScript>();
  script->nameText = AnchoredChild("nameText", row, {0.12f, 0}, {1, 1})->AddComponent<KVText>();
  script->anyMembersRow = anyToggle;
  return script;
}

}  // namespace Kelvora::App::UI::LW
