/*
 * Hands a scene's orientation settings to a helper on the canvas scaler's object and switches the
 * canvas between height and width matching. Awake creates and initialises the helper, applies the
 * settings through it and then destroys the handler. From then on CheckLayout runs on the
 * dimension event and works from the helper's own copies.
 */
#include "Kelvora.App/UI/OrientationHandlerScript.h"

#include "Platform/Core/Format.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::UI {

void OrientationHandlerScript::Awake() {
  auto scaler = GetComponentInChildren<Platform::CanvasScaler>();
  if (!scaler) {
    Platform::Log::Warning(Platform::Format("{0}: no canvas scaler found for the orientation layout", Path()));
    fields_.orientationSettings.Apply(*this);
    return;
  }
  auto helper = scaler->Owner()->AddComponent<OrientationHelper>();
  helper->Initialize(scaler, *this);
  // The helper is the applier because the routine that Apply may start must outlive this handler,
  // destroyed on the next line.
  fields_.orientationSettings.Apply(*helper);
  Platform::Destroy(std::static_pointer_cast<Platform::Object>(shared_from_this()));
}

void OrientationHandlerScript::OrientationHelper::Initialize(std::shared_ptr<Platform::CanvasScaler> scaler,
                                                             const OrientationHandlerScript& handler) {
  orientationSettings_ = handler.GetOrientationSettings();
  forcePortraitAspect_ = handler.ForcePortraitAspect();
  scaler_ = std::move(scaler);
  auto scalerObject = scaler_ ? scaler_->Owner() : nullptr;
  // A scaler object without children leaves fitter_ and backgroundRect_ null, and CheckLayout then
  // adjusts the scaler alone.
  if (scalerObject && scalerObject->ChildCount() > 0) {
    auto background = scalerObject->GetChild(0);
    fitter_ = background->AddComponent<Platform::AspectRatioFitter>();
    fitter_->SetAspectMode(Platform::AspectMode::FitInParent);
    fitter_->SetAspectRatio(handler.WidescreenAspectRatio());
    backgroundRect_ = background->GetComponent<Platform::RectTransform>();
  }
  if (auto rect = GetComponent<Platform::RectTransform>()) {
    Platform::ObjectHandle<OrientationHelper> self(std::static_pointer_cast<OrientationHelper>(shared_from_this()));
    dimensionsToken_ = rect->DimensionsChanged().Subscribe([self] {
      if (auto helper = self.Get()) helper->CheckLayout();
    });
  }
  CheckLayout();
}

void OrientationHandlerScript::OrientationHelper::CheckLayout() {
  auto display = Platform::ServiceLocator::GetDisplay();
  const bool landscapeAllowed = orientationSettings_.autorotateToLandscape;
  const bool portraitAllowed = orientationSettings_.autorotateToPortrait;
  // With both allowed, 1920 by 1080 counts as landscape; a square display counts as portrait,
  // since the comparison is strict.
  const bool landscape = landscapeAllowed && (!portraitAllowed || display->Height() < display->Width());
  // Taken before the branches change the fitter, so that the test at the end can tell whether its
  // state flipped.
  const bool fitterBefore = fitter_ && fitter_->Enabled();
  if (landscape) {
    if (fitter_) fitter_->SetEnabled(forcePortraitAspect_);
    if (scaler_) scaler_->SetMatchWidthOrHeight(1);
  } else if (portraitAllowed) {
    if (fitter_) fitter_->SetEnabled(false);
    if (scaler_) scaler_->SetMatchWidthOrHeight(0);
  } else {
    return;
  }
  if (backgroundRect_ && fitterBefore != (fitter_ && fitter_->Enabled())) {
    backgroundRect_->SetOffsetMin({0, 0});
    backgroundRect_->SetOffsetMax({0, 0});
  }
}

}  // namespace Kelvora::App::UI
