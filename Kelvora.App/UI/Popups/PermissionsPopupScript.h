// PermissionsPopupScript: the titled popup that edits one permission set's flags with a row of check boxes. Its content
// and operations come with the widgets that open it; for now the popup manager knows its type and its one-object
// template. Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupScript.h"

namespace Kelvora::App::UI::Popups {

class PermissionsPopupScript final : public PopupScript {
 public:
  PermissionsPopupScript() = default;
  PermissionsPopupScript(const PermissionsPopupScript& other) : PopupScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<PermissionsPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups
