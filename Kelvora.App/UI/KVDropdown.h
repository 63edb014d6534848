// KVDropdown: the app's single-choice drop-down. A Platform::Dropdown that colours its target
// graphic by validity and takes part in the UI permission scheme.
//
//   auto reason = go->AddComponent<KVDropdown>();
//   reason->AddOptions({"Choose one", "Business", "Personal"});
//   reason->InvalidateOnDefault([](int index) { Store(index); });   // option 0: no choice
//   if (!reason->IsValid()) { ... }
//   reason->SetPermissions(flags);   // hidden without View, locked without Edit
//
// A new drop-down is valid. After InvalidateOnDefault its validity follows every change of the
// value for the rest of its life: first the colour, then the action with the new index (never
// for the value it stands at when called).
// Thread rule: main thread only. Ownership: a component of its object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Dropdown.h"

namespace Kelvora::App::UI {

class KVDropdown : public Platform::Dropdown, public IPermissionedUI {
 public:
  KVDropdown() = default;
  KVDropdown(const KVDropdown& other) : Platform::Dropdown(other), IPermissionedUI(other), isValid_(other.isValid_) {}

  [[nodiscard]] bool IsValid() const noexcept { return isValid_; }
  // Stores the validity and colours the target graphic, on every call.
  void SetIsValid(bool value);
  // Appends the options after the existing ones; the caption is not refreshed.
  void AddOptions(const std::vector<std::string>& newOptions) { Platform::Dropdown::AddOptions(newOptions); }
  // Option 0 stands for no choice (see the banner).
  void InvalidateOnDefault(std::function<void(int)> afterValidation);
  // Without View the object is hidden and nothing else changes; with View it is shown, and
  // when the Edit right differs from the interactable state, that state and every image in
  // the object follow it.
  void SetPermissions(Client::PermissionsFlags permissions) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<KVDropdown>(*this);
  }

 private:
  bool isValid_ = true;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI
