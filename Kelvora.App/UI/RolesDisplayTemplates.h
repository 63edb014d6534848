// RolesDisplayTemplates: the builder of a roles display's default tree with stable names.
//
//   auto roles = BuildRolesDisplay<LC::ConnectionRolesDisplayScript>("Roles", form, {0, 0.2f}, {1, 0.8f});
//   co_await roles->Initialize(connection, otherConnection);
//
// The display object stacks its children top down: "Bar" with the buttons "Edit", "Add", "Undo"
// and "Save" (each with its "Label"), then "RoleTemplate", the row copied for each role: the
// field "RoleName" (its field row is the screen's "Role Name"; its suggestion list "Suggestions"
// with the row "Suggestion" hangs below it) and the buttons "Pick", "Info" and "Delete". Rows are
// added after the template. The tree is built inactive and woken complete.
// Thread rule: main thread only. Ownership: the tree belongs to parent (or the active scene).
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Vector.h"

namespace Kelvora::App::UI {

namespace internal {
// The display's tree on the inactive object; the references set on the display.
void BuildRolesDisplayTree(const std::shared_ptr<Platform::GameObject>& object, RolesDisplayScript& display);
std::shared_ptr<Platform::GameObject> CreateRolesDisplayObject(const std::string& name,
                                                               const std::shared_ptr<Platform::GameObject>& parent,
                                                               Platform::Vector2 anchorMin, Platform::Vector2 anchorMax);
}  // namespace internal

template <typename T>
std::shared_ptr<T> BuildRolesDisplay(const std::string& name, const std::shared_ptr<Platform::GameObject>& parent,
                                     Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  auto object = internal::CreateRolesDisplayObject(name, parent, anchorMin, anchorMax);
  object->SetActive(false);
  auto display = object->template AddComponent<T>();
  internal::BuildRolesDisplayTree(object, *display);
  object->SetActive(true);
  return display;
}

}  // namespace Kelvora::App::UI
