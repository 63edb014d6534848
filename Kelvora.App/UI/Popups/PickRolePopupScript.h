// PickRolePopupScript: the titled popup that lists the roles of one relation category to pick
// from and switches to a new-role form. It answers navigation at CleanupLayer::Window. Its
// content and operations come with the role editors; for now the popup manager knows its type
// and its one-object template.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class PickRolePopupScript final : public PopupScript {
 public:
  PickRolePopupScript() = default;
  PickRolePopupScript(const PickRolePopupScript& other) : PopupScript(other) {}

  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Window; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PickRolePopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups
