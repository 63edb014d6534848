// OpenableBarScript: a collapsible section: a bar whose button shows or hides its content
// rectangle (viewWindow), which always sits right below the bar under the same parent. Opening
// a bar closes the other bars beside it and, with moveOnOpen, moves the bar and its content to
// the top of the parent and scrolls the nearest scroll view there.
//
//   bar->OnFirstOpen().Subscribe([](auto bar) { ... });   // once, before the first opening's rest
//   bar->SetOpen(true);                                   // what a tap on the bar does when closed
//   bar->SetInteractable(false);                          // taps ignored; code still opens it
//
// Bars placed in a screen set themselves up when the screen has loaded (OnScreenLoaded); bars
// made at run time are set up by their own initialisation. The sibling bars are found at the
// first opening: bars added to the parent later are not closed by this one.
// Thread rule: main thread only. Ownership: a component of the bar's object; the bar and its
// content are children of one parent.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/ControlEvent.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/RectTransform.h"
#include "Platform/Engine/UI/ScrollRect.h"
#include "Platform/Media/Sprite.h"

namespace Kelvora::App::UI {

class OpenableBarScript : public Platform::Component, public IScreenLoadedHandler {
 public:
  using BarPtr = std::shared_ptr<OpenableBarScript>;

  OpenableBarScript() = default;
  OpenableBarScript(const OpenableBarScript&) = default;

  // Template settings.
  bool interactable = true;
  bool moveOnOpen = true;
  std::shared_ptr<Platform::Image> openImage;
  std::shared_ptr<Platform::Sprite> openSprite;
  std::shared_ptr<Platform::RectTransform> viewWindow;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  [[nodiscard]] bool Interactable() const noexcept { return interactable; }
  // Also makes the button interactable or not and shows or hides the open indicator.
  void SetInteractable(bool value);
  // Whether the content is shown.
  [[nodiscard]] bool Open() const;
  void SetOpen(bool value);
  [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& ViewWindow() const noexcept { return viewWindow; }
  // Raised once, at the first opening, with the bar.
  [[nodiscard]] Platform::ControlEvent<BarPtr>& OnFirstOpen() noexcept { return onFirstOpen_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<OpenableBarScript>(*this);
  }

 protected:
  // Content under the bar's parent right after the bar, closed, the button wired, the
  // interactable setting applied and the nearest scroll view above the parent found.
  void Initialize();
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Component::RemapReferences(map);
    map.Remap(openImage, viewWindow, button_, parentTransform_, parentScroll_, onFirstOpen_);
  }

 private:
  void ScrollToTop() const;

  std::shared_ptr<Platform::Sprite> closedSprite_;
  std::shared_ptr<Platform::Button> button_;
  std::shared_ptr<Platform::RectTransform> parentTransform_;
  std::shared_ptr<Platform::ScrollRect> parentScroll_;
  bool hasOpened_ = false;
  Platform::NotCopied<std::vector<std::weak_ptr<OpenableBarScript>>> siblingBars_;
  Platform::ControlEvent<BarPtr> onFirstOpen_;
  Platform::NotCopied<Platform::Subscription> clickToken_;
};

}  // namespace Kelvora::App::UI
