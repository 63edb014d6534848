/*
 * Builds the object tree of the permission editor and hands its parts to the screen script through
 * the script's public fields. Nothing here reacts to input: the script subscribes to the toggles,
 * boxes and copy button when it loads. The notice and the role picker share one area of the
 * canvas, so the script has to show one and hide the other. The starting state matches the
 * script's first choice, the project itself.
 */
#include <utility>

#include "Kelvora.App.Screens/LW/LWProjectPermissionsScreenScript.h"
#include "Kelvora.App.Screens/ScreenParts.h"
#include "Kelvora.App.Screens/ScreenScenes.h"
#include "Kelvora.App/UI/AnchoredChild.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/LW/ListTemplates.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/ToggleGroup.h"

namespace Kelvora::App::Screens {

// LWProjectPermissions
//   Canvas
//     Header
//     projectNameText             "Permissions for <project>"
//     Objects/                    the object toggles, one group: projectToggle (on),
//                                 deliverablesToggle, tasksToggle, activityToggle, membersToggle,
//                                 docsToggle, photosToggle
//     inheritMessage              the notice of an object that follows the project's set, with
//                                 its copyButton
//     Roles/PermissionsRoles      the role picker: anyMembersRow and one row per project role
//     Flags/                      the flag boxes View, ViewPermissions, Add, Edit, Delete,
//                                 EditPermissions (labels from the screen's rows)
void BuildLWProjectPermissionsScene(Platform::Scene&) {
  using Client::PermissionsFlags;
  using LW::LWProjectPermissionsScreenScript;
  auto screen = BuildScreenRoot(ScreenName::LWProjectPermissions);
  auto script = screen.root->AddComponent<LWProjectPermissionsScreenScript>();
  const auto& canvas = screen.canvas;

  script->projectNameText = BuildLabel("projectNameText", canvas, {0.02F, 0.80F}, {0.98F, 0.86F}, "");

  // The object toggles take the left column; the notice and the role picker both start at 0.42, to
  // its right.
  const auto objects = UI::AnchoredChild("Objects", canvas, {0.02F, 0.40F}, {0.40F, 0.79F});
  const auto group = objects->AddComponent<Platform::ToggleGroup>();
  float top = 1.0F;
  // Each call places one row and moves top down for the next. Seven rows fit: the last starts at 1
  // - 6 * 0.143 = 0.142 and ends at 0.012.
  const auto object = [&](const char* name, const char* label) {
    auto toggle = BuildToggle(name, objects, {0, top - 0.13F}, {1, top}, label);
    toggle->SetGroup(group);
    top -= 0.143F;
    return toggle;
  };
  script->projectToggle = object("projectToggle", "Project");
  script->deliverablesToggle = object("deliverablesToggle", "Deliverables");
  script->tasksToggle = object("tasksToggle", "Tasks");
  script->activityToggle = object("activityToggle", "Activity");
  script->membersToggle = object("membersToggle", "Members");
  script->docsToggle = object("docsToggle", "Documents");
  script->photosToggle = object("photosToggle", "Photos");
  // Set without notification, since the script loads the project's set by itself.
  script->projectToggle->SetIsOnWithoutNotify(true);

  script->inheritMessage = UI::AnchoredChild("inheritMessage", canvas, {0.42F, 0.55F}, {0.98F, 0.79F});
  BuildLabel("Text", script->inheritMessage, {0, 0.45F}, {1, 1}, "These follow the project's permissions.", 28);
  BuildButton("copyButton", script->inheritMessage, {0.1F, 0.05F}, {0.9F, 0.4F}, "Set Own Permissions");
  // Hidden until the script has found that the chosen object follows the project's set.
  script->inheritMessage->SetActive(false);

  const auto roles = UI::AnchoredChild("Roles", canvas, {0.42F, 0.40F}, {0.98F, 0.79F});
  script->rolesDisplay = UI::LW::BuildPermissionsRoleList(roles);

  const auto flags = UI::AnchoredChild("Flags", canvas, {0.02F, 0.02F}, {0.98F, 0.38F});
  const std::pair<const char*, PermissionsFlags> boxes[] = {
      {"View", PermissionsFlags::View},     {"ViewPermissions", PermissionsFlags::ViewPermissions},
      {"Add", PermissionsFlags::Add},       {"Edit", PermissionsFlags::Edit},
      {"Delete", PermissionsFlags::Delete}, {"EditPermissions", PermissionsFlags::EditPermissions}};
  // Restarts the row position for the flag boxes. The sixth spans 0.17 to 0.02, so another row
  // would need a smaller step.
  top = 1.0F;
  for (const auto& [name, flag] : boxes) {
    const auto toggle = BuildToggle(name, flags, {0.02F, top - 0.15F}, {0.98F, top}, name);
    const auto box = toggle->Owner();
    box->AddComponent<UI::FieldScript>();
    script->permissionToggles.push_back(box->AddComponent<UI::PermissionToggleScript>(flag));
    top -= 0.166F;
  }
  // Everything listed here is shown and hidden as one, opposite to inheritMessage.
  script->permissionsDisplays = {roles, flags};
}

}  // namespace Kelvora::App::Screens
