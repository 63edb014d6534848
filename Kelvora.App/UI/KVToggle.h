// KVToggle: the app's on/off toggle, a Platform::Toggle in the UI permission scheme.
//
//   auto visible = go->AddComponent<KVToggle>();
//   visible->SetPermissions(flags);   // hidden without View; interactable exactly with Edit
//
// Unlike the drop-down it sets the interactable state on every call and leaves its images
// alone.
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <memory>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {

class KVToggle : public Platform::Toggle, public IPermissionedUI {
 public:
  KVToggle() = default;
  KVToggle(const KVToggle& other) : Platform::Toggle(other), IPermissionedUI(other) {}

  void SetPermissions(Client::PermissionsFlags permissions) override {
    if (!ShowForView(Owner(), permissions)) return;
    SetInteractable(Client::HasFlag(permissions, Client::PermissionsFlags::Edit));
  }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<KVToggle>(*this);
  }
};

}  // namespace Kelvora::App::UI
