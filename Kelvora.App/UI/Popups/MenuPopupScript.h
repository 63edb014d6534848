// MenuPopupScript: the app's main menu, a popup without title bar or feedback link, opened from
// the header. Initialize registers it as the front popup; the menu's entries come with the
// widget toolkit.
//
//   AppManager::Popups()->Show<MenuPopupScript>()->Initialize();
//
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/Popups/PopupBaseScript.h"

namespace Kelvora::App::UI::Popups {

class MenuPopupScript final : public PopupBaseScript {
 public:
  MenuPopupScript() = default;
  MenuPopupScript(const MenuPopupScript& other) : PopupBaseScript(other) {}

  void Initialize() { PopupBaseScript::Initialize(); }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<MenuPopupScript>(*this);
  }
};

}  // namespace Kelvora::App::UI::Popups
