// MenuPopupScript: the app's main menu, a popup without title bar or feedback link, opened from
// the header: the three home areas, sphere administration, signing out, the about box and the
// way to a pending app update.
//
//   AppManager::Popups()->Show<MenuPopupScript>()->Initialize();
//
// Initialize registers it (Back closes it), makes its first button the selected close button,
// shows updateButton only while Settings::UpdateNeed() is Available and always hides exitButton.
// The entries load their screen without closing the menu first: the menu belongs to the screen
// and ends with it. The sphere administration entry does nothing outside administrator mode.
// The about box is a message popup with the about field row's Value1 as title and its Value2 as
// text, "{Version}" in it replaced by the app's version (any other tag stays as it is).
// A failed screen change or a missing field row reaches the unhandled-failure sink.
// Thread rule: main thread only. Ownership: a component.
#pragma once

#include <memory>

#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::Popups {

class MenuPopupScript final : public PopupBaseScript {
 public:
  MenuPopupScript() = default;
  MenuPopupScript(std::shared_ptr<Platform::Button> update, std::shared_ptr<Platform::Button> exit,
                  std::shared_ptr<FieldScript> about)
      : updateButton(std::move(update)), exitButton(std::move(exit)), aboutField(std::move(about)) {}
  MenuPopupScript(const MenuPopupScript& other)
      : PopupBaseScript(other),
        updateButton(other.updateButton),
        exitButton(other.exitButton),
        aboutField(other.aboutField) {}

  std::shared_ptr<Platform::Button> updateButton;
  std::shared_ptr<Platform::Button> exitButton;
  // The about button's own field row (its texts are the about box's).
  std::shared_ptr<FieldScript> aboutField;

  void Initialize();

  void OnLCClicked();
  void OnLWClicked();
  void OnAdminSpheresClicked();
  void OnProfileClicked();
  void OnSignOutClicked();
  void OnAboutClicked(std::shared_ptr<FieldScript> buttonField);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<MenuPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupBaseScript::RemapReferences(map);
    map.Remap(updateButton, exitButton, aboutField);
  }

 private:
  static Platform::Task<> ShowAbout(std::shared_ptr<FieldScript> buttonField);

  Platform::NotCopied<Platform::Subscription> closeToken_;
  Platform::NotCopied<Platform::Subscription> updateToken_;
};

}  // namespace Kelvora::App::UI::Popups
