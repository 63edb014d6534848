// NotificationPopupScript: a short text that fades out by itself: fully opaque for
// fadeDelaySeconds of game time, then its CanvasGroup fades linearly over fadeSeconds (one step
// per frame), then it closes. Back passes it by: OnGoBack answers true and it stays.
//
//   popup->Initialize("Saved");
//
// A notification whose scene unloads first goes with the scene; its fade ends with it.
// Thread rule: main thread only. Ownership: a component; the text and group refer into its tree.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/Popups/PopupBaseScript.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/Routine.h"
#include "Platform/Engine/UI/CanvasGroup.h"

namespace Kelvora::App::UI::Popups {

class NotificationPopupScript final : public PopupBaseScript {
 public:
  NotificationPopupScript() = default;
  NotificationPopupScript(std::shared_ptr<KVText> message, float fadeDelaySeconds, float fadeSeconds)
      : message_(std::move(message)), fadeDelaySeconds_(fadeDelaySeconds), fadeSeconds_(fadeSeconds) {}
  NotificationPopupScript(const NotificationPopupScript& other)
      : PopupBaseScript(other),
        message_(other.message_),
        fadeDelaySeconds_(other.fadeDelaySeconds_),
        fadeSeconds_(other.fadeSeconds_) {}

  void Initialize(const std::string& text);
  bool OnGoBack() override { return true; }

  [[nodiscard]] float FadeDelaySeconds() const noexcept { return fadeDelaySeconds_; }
  [[nodiscard]] float FadeSeconds() const noexcept { return fadeSeconds_; }
  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<NotificationPopupScript>(*this);
  }

 protected:
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupBaseScript::RemapReferences(map);
    map.Remap(message_);
  }

 private:
  Platform::Routine Fade();

  std::shared_ptr<KVText> message_;
  float fadeDelaySeconds_ = 2;
  float fadeSeconds_ = 1;
};

}  // namespace Kelvora::App::UI::Popups
