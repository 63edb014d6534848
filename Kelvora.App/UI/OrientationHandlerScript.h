// OrientationHandlerScript: the component a scene carries to apply its orientation settings
// when it wakes and to keep its canvas layout matched to portrait or landscape.
//
//   auto handler = canvas->AddComponent<OrientationHandlerScript>(
//       OrientationHandlerScript::Fields{OrientationSettings(false, true, true), true, 9.0f / 16});
//   // wakes: an OrientationHelper joins the canvas scaler's object, the settings are applied,
//   // and the handler removes itself
//
// On waking it finds the canvas scaler on its object or below it, adds an OrientationHelper
// there (which adds a fit-in-parent aspect-ratio fitter to the scaler's first child), applies
// the settings with the helper as applier and destroys itself. Without a scaler it logs a
// warning, applies the settings itself and stays (the orientation routine needs a live applier).
//
// The helper's layout check, at start and whenever its rectangle's dimensions change: the
// layout is landscape when landscape is allowed and portrait is not, or the display is wider
// than high. Landscape: the fitter is on exactly with forcePortraitAspect, the scaler matches
// height (1). Otherwise, with portrait allowed: the fitter is off, the scaler matches width (0).
// Neither allowed: nothing changes. When the fitter's state flipped, the background's corner
// offsets are set to zero.
//
// Thread rule: main thread only. Ownership: components of their objects; the helper refers to
// the scaler, the fitter and the background without owning their objects.
#pragma once

#include <memory>

#include "Kelvora.App/UI/OrientationSettings.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/AspectRatioFitter.h"
#include "Platform/Engine/UI/CanvasScaler.h"
#include "Platform/Engine/UI/RectTransform.h"

namespace Kelvora::App::UI {

class OrientationHandlerScript final : public Platform::Component {
 public:
  struct Fields {
    OrientationSettings orientationSettings;
    // In landscape, keep the content at widescreenAspectRatio instead of stretching it.
    bool forcePortraitAspect = false;
    // Width divided by height.
    float widescreenAspectRatio = 1;
  };

  class OrientationHelper final : public Platform::Component {
   public:
    OrientationHelper() = default;

    void Initialize(std::shared_ptr<Platform::CanvasScaler> scaler, const OrientationHandlerScript& handler);
    // The check described above; also run on every dimension change of this object's rectangle.
    void CheckLayout();

    [[nodiscard]] const std::shared_ptr<Platform::CanvasScaler>& Scaler() const noexcept { return scaler_; }
    [[nodiscard]] const std::shared_ptr<Platform::AspectRatioFitter>& Fitter() const noexcept { return fitter_; }
    [[nodiscard]] const std::shared_ptr<Platform::RectTransform>& BackgroundRect() const noexcept {
      return backgroundRect_;
    }
    [[nodiscard]] const OrientationSettings& Settings() const noexcept { return orientationSettings_; }
    [[nodiscard]] bool ForcePortraitAspect() const noexcept { return forcePortraitAspect_; }

   private:
    std::shared_ptr<Platform::CanvasScaler> scaler_;
    std::shared_ptr<Platform::AspectRatioFitter> fitter_;
    std::shared_ptr<Platform::RectTransform> backgroundRect_;
    OrientationSettings orientationSettings_;
    bool forcePortraitAspect_ = false;
    Platform::Subscription dimensionsToken_;
  };

  OrientationHandlerScript() = default;
  explicit OrientationHandlerScript(Fields fields) : fields_(fields) {}

  [[nodiscard]] const OrientationSettings& GetOrientationSettings() const noexcept {
    return fields_.orientationSettings;
  }
  [[nodiscard]] bool ForcePortraitAspect() const noexcept { return fields_.forcePortraitAspect; }
  [[nodiscard]] float WidescreenAspectRatio() const noexcept { return fields_.widescreenAspectRatio; }

 protected:
  void Awake() override;

 private:
  Fields fields_;
};

}  // namespace Kelvora::App::UI
