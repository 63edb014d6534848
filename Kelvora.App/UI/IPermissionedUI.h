// IPermissionedUI: a widget that shows, hides or locks itself for the viewer's rights on the
// object it edits. Extensions::SetUIPermissions computes the rights of a row once and hands them
// to a list of such widgets; each widget decides what each flag means for it.
//
//   class KVToggle final : public Platform::Component, public UI::IPermissionedUI {
//     void SetPermissions(Client::PermissionsFlags flags) override { SetInteractable(HasFlag(flags, Edit)); }
//   };
//
// Thread rule: main thread (widgets change).
#pragma once

#include <memory>

#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::UI {

class IPermissionedUI {
 public:
  virtual ~IPermissionedUI() = default;
  virtual void SetPermissions(Client::PermissionsFlags permissions) = 0;

 protected:
  // The View step the widgets share: without View the object is hidden and false is answered;
  // with it the object is shown again (unless showAgain is false) and true is answered, so the
  // widget goes on to what Edit means for it. A widget without an object answers false.
  static bool ShowForView(const std::shared_ptr<Platform::GameObject>& owner, Client::PermissionsFlags permissions,
                          bool showAgain = true) {
    if (!owner) return false;
    if (!Client::HasFlag(permissions, Client::PermissionsFlags::View)) {
      owner->SetActive(false);
      return false;
    }
    if (showAgain) owner->SetActive(true);
    return true;
  }
  // Enables or disables every image at and below owner (a locked widget draws no frames).
  static void EnableImages(const Platform::GameObject& owner, bool enabled) {
    for (const auto& image : owner.GetComponentsInChildren<Platform::Image>(true)) image->SetEnabled(enabled);
  }

  IPermissionedUI() = default;
  IPermissionedUI(const IPermissionedUI&) = default;
  IPermissionedUI& operator=(const IPermissionedUI&) = default;
};

}  // namespace Kelvora::App::UI
