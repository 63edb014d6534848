// PermissionToggleScript: one labelled check box for one permission flag. It reports only the
// user's own changes, so a screen can set many boxes from stored flags without running its own
// change handling.
//
//   auto box = object->GetComponent<PermissionToggleScript>();   // permission set by the template
//   box->SetIsOn(true);                                           // quiet: nothing is raised
//   auto token = box->OnValueChanged().Subscribe([](PermissionsFlags flag, bool on) { ... });
//
// When created the box takes the toggle in its children and asks the FieldScript on its object
// for its field row; once the row arrived the label shows the row's Value1 and taps are
// forwarded. A tap before that is not reported. A failed lookup reaches the unhandled-failure
// sink and leaves the box silent.
// Thread rule: main thread only. Ownership: a component of its object; the toggle and label are
// its children.
#pragma once

#include <memory>

#include "Kelvora.Client/PermissionsFlags.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI {

class PermissionToggleScript final : public Platform::Component {
 public:
  PermissionToggleScript() = default;
  explicit PermissionToggleScript(Client::PermissionsFlags flag) : permission(flag) {}
  PermissionToggleScript(const PermissionToggleScript& other)
      : Platform::Component(other), permission(other.permission) {}

  // Template setting: the flag this box stands for.
  Client::PermissionsFlags permission = Client::PermissionsFlags::None;

  [[nodiscard]] Client::PermissionsFlags Permission() const noexcept { return permission; }
  // The toggle's state (false before the box was created).
  [[nodiscard]] bool IsOn() const;
  // Changes the state without raising OnValueChanged.
  void SetIsOn(bool value);
  // A change by the user: (this box's flag, new state).
  [[nodiscard]] Platform::Event<Client::PermissionsFlags, bool>& OnValueChanged() noexcept { return *onValueChanged_; }
  // Whether the field row arrived and taps are forwarded.
  [[nodiscard]] bool Listening() const noexcept { return listening_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PermissionToggleScript>(*this);
  }

 protected:
  void Awake() override;

 private:
  Platform::Task<> SetUp();

  std::shared_ptr<Platform::Toggle> toggle_;
  bool fireEvents_ = true;
  bool listening_ = false;
  Platform::NotCopied<Platform::Event<Client::PermissionsFlags, bool>> onValueChanged_;
  Platform::NotCopied<Platform::Subscription> toggleToken_;
};

}  // namespace Kelvora::App::UI
