// PopupBaseScript: the base of every popup. It keeps one app-wide list of the open popups in
// stacking order, gives each a canvas sort order above the one before, and answers navigation
// as a screen-cleanup handler, so that Back closes the front popup instead of leaving the screen.
//
//   popup->Initialize(false);       // front popup; Back unavailable while it is open
//   popup->MoveToFront();           // renumbered 2000, 2020, ... in list order
//   popup->Close();                 // destroyed at the end of the frame, then unregistered
//   PopupBaseScript::CurrentPopups();
//
// Sort orders: the first popup of an empty list gets Settings::PopupBaseSortingOrder (2000),
// each further one the front popup's order plus Settings::PopupSortSpacing (20). The first
// popup saves AppManager's BackButtonAvailable; each Initialize sets it to its canBackOut, and
// the last popup to close restores the saved value.
// The popup's own object must carry a Canvas: Initialize throws InvalidOperationException
// "The popup {0} has no canvas on its object." (its path) otherwise, and registers nothing.
// Thread rule: main thread only (the list has no lock). Ownership: a component; the list holds
// the open popups until their objects are destroyed.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "Kelvora.App/Shell/IScreenCleanupHandler.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Canvas.h"

namespace Kelvora::App::UI::Popups {

class PopupBaseScript : public Platform::Component, public IScreenCleanupHandler {
 public:
  // Registers the popup as the front one (see the banner).
  void Initialize(bool canBackOut = true);
  void MoveToFront();
  // Destroys the popup's object at the end of the frame; the destruction step follows.
  void Close();

  // Back reached the popup: the base closes it and answers false (Back is consumed).
  virtual bool OnGoBack();
  [[nodiscard]] CleanupLayer Layer() const override { return CleanupLayer::Popup; }
  // Completed at once: OnGoBack() for a Back, else true.
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;

  [[nodiscard]] static std::vector<std::shared_ptr<PopupBaseScript>> CurrentPopups();
  [[nodiscard]] const std::shared_ptr<Platform::Canvas>& GetCanvas() const noexcept { return canvas_; }

 protected:
  PopupBaseScript() = default;
  PopupBaseScript(const PopupBaseScript& other) : Platform::Component(other), IScreenCleanupHandler() {}

  // The destruction step: unregisters the popup; when none is left, restores the saved back flag.
  void OnDestroy() override;

 private:
  using List = std::list<std::shared_ptr<PopupBaseScript>>;
  static List& Popups();

  std::shared_ptr<Platform::Canvas> canvas_;
  std::optional<List::iterator> node_;
};

}  // namespace Kelvora::App::UI::Popups
