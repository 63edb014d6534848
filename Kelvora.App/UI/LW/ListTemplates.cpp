/*
 * Builds the reorderable host used by several lists, and the templates for permission roles, photo
 * tiles and the project card. BuildReorderableList takes a finished row template, puts a list
 * object beside it and a drag handle on it, and returns the script that links them. The other
 * builders create their objects from the outside in, then store the parts in a script or pass them
 * to its constructor. Child positions are fractions of the direct parent, not of the whole row.
 */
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
  // The list becomes a sibling of the template, not its child, so the template must have a parent
  // by now.
  auto listObject = Platform::GameObject::Create("reorderableList", rowTemplate->Parent());
  listObject->AddComponent<Platform::RectTransform>();
  listObject->AddComponent<Platform::LayoutElement>()->SetFlexibleHeight(1);
  auto content = AnchoredChild("Content", listObject, {0, 0}, {1, 1});
  auto column = content->AddComponent<Platform::VerticalLayoutGroup>();
  column->SetSpacing(4);
  column->SetChildControlHeight(true);
  column->SetChildControlWidth(true);
  // Rows keep their own height; without this, a short list would stretch its rows over the free
  // space.
  column->SetChildForceExpandHeight(false);
  auto list = listObject->AddComponent<Platform::ReorderableList>();
  list->SetContent(content);

  // The handle belongs to the row template, over the left tenth of its width and the middle 60
  // percent of its height. Row contents have to start to the right of 0.1.
  auto handle = AnchoredChild("dragHandle", rowTemplate, {0, 0.2f}, {0.1f, 0.8f});
  handle->AddComponent<Platform::Image>()->SetColor({0.6f, 0.6f, 0.6f, 1});
  return rowTemplate->AddComponent<ReorderableProjectItemScript>(list, handle);
}

namespace {

std::shared_ptr<Platform::Toggle> AddToggle(const std::shared_ptr<Platform::GameObject>& row,
                                            const std::shared_ptr<Platform::ToggleGroup>& group) {
  auto box = AnchoredChild("Box", row, {0.02f, 0.2f}, {0.1f, 0.8f});
  box->AddComponent<Platform::Image>()->SetColor({0.8f, 0.8f, 0.8f, 1});
  // The mark is placed within the box, which is 0.08 of the row wide, so it spans 0.036 to 0.084
  // of the row's width.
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
  // The fixed row and the template's toggle join this one group, so that "Any Member" and the
  // roles form a single choice.
  auto group = panel->AddComponent<Platform::ToggleGroup>();

  // This row is built by hand and is no template. It is created before the role template, and the
  // script receives its toggle through anyMembersRow.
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

std::shared_ptr<PhotoItemScript> BuildPhotoTiles(const std::shared_ptr<Platform::GameObject>& parent) {
  auto panel = Base::BuildListPanel("Photos", parent);
  auto row = Base::BuildRowObject("PhotoItem", panel);
  // A tile is three times as high as a normal row, to give the photo room.
  row->GetComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight * 3);
  auto script = row->AddComponent<PhotoItemScript>();
  // The photo starts at 0.12 to stay clear of the drag handle, which ends at 0.1.
  script->photoImage = AnchoredChild("photoImage", row, {0.12f, 0.05f}, {0.98f, 0.95f})->AddComponent<Platform::Image>();
  const auto host = BuildReorderableList(row);
  host->reorderableList->OnElementDropped().AddListener(script, &PhotoItemScript::OnEndDrag);
  return script;
}

std::shared_ptr<ProjectViewScript> BuildProjectCard(const std::shared_ptr<Platform::GameObject>& parent) {
  auto card = Base::BuildRowObject("ProjectCard", parent);
  card->GetComponent<Platform::LayoutElement>()->SetPreferredHeight(Base::kItemRowHeight * 3);
  auto frame = AnchoredChild("photoFrame", card, {0.02f, 0.1f}, {0.3f, 0.9f});
  frame->AddComponent<Platform::Image>()->SetColor({0.85f, 0.85f, 0.85f, 1});
  // The image is anchored inside the frame, so the 0.05 margins leave a grey border around it. The
  // frame is 0.28 of the card wide, which makes the border 0.014 of the card's width on each side.
  auto image = AnchoredChild("projectImage", frame, {0.05f, 0.05f}, {0.95f, 0.95f})->AddComponent<Platform::Image>();
  // Name and body share the column right of the frame, which ends at 0.3, and meet at 0.65 of the
  // card's height.
  auto name = AnchoredChild("nameText", card, {0.33f, 0.65f}, {0.98f, 0.95f})->AddComponent<KVText>();
  name->SetFontSize(28);
  auto body = AnchoredChild("bodyText", card, {0.33f, 0.05f}, {0.98f, 0.65f})->AddComponent<KVText>();
  body->SetFontSize(22);
  // The script takes its parts through the constructor, so it is added last.
  return card->AddComponent<ProjectViewScript>(name, body, image);
}

}  // namespace Kelvora::App::UI::LW
