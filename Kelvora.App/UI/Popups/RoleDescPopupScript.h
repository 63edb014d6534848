// RoleDescPopupScript: the description popup of one role. Its qualifications field and its
// Initialize(role) come with the role editors; for now it is a description popup on the
// description popup's template.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/DescPopupScript.h"

namespace Kelvora::App::UI::Popups {

class RoleDescPopupScript final : public DescPopupScript {
 public:
  RoleDescPopupScript() = default;
  using DescPopupScript::DescPopupScript;
  RoleDescPopupScript(const RoleDescPopupScript& other) : DescPopupScript(other) {}

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<RoleDescPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups
