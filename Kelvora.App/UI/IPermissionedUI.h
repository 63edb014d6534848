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

#include "Kelvora.Client/PermissionsFlags.h"

namespace Kelvora::App::UI {

class IPermissionedUI {
 public:
  virtual ~IPermissionedUI() = default;
  virtual void SetPermissions(Client::PermissionsFlags permissions) = 0;

 protected:
  IPermissionedUI() = default;
  IPermissionedUI(const IPermissionedUI&) = default;
  IPermissionedUI& operator=(const IPermissionedUI&) = default;
};

}  // namespace Kelvora::App::UI
