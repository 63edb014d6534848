/*
 * Registers the popup on waking, then starts a routine that turns the image every frame.
 */
#include "Kelvora.App/UI/Popups/LoadingPopupScript.h"

#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI::Popups {

void LoadingPopupScript::Awake() {
  PopupBaseScript::Initialize(false);
  StartRoutine(Spin());
}

Platform::Routine LoadingPopupScript::Spin() {
  // Checked again after each wait, since the image may have been destroyed meanwhile.
  while (loadingImage_ && loadingImage_->Exists()) {
    loadingImage_->Rotate({0, 0, static_cast<float>(loadImageSpinSpeed_ * Platform::Time::DeltaTime())});
    co_await Platform::NextFrame{};
  }
}

}  // namespace Kelvora::App::UI::Popups
