/*
 * Shows a text, then runs a routine that waits, fades the group and closes the popup.
 */
#include "Kelvora.App/UI/Popups/NotificationPopupScript.h"

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Time.h"

namespace Kelvora::App::UI::Popups {

void NotificationPopupScript::Initialize(const std::string& text) {
  PopupBaseScript::Initialize(true);
  if (message_) message_->SetText(text);
  StartRoutine(Fade());
}

Platform::Routine NotificationPopupScript::Fade() {
  co_await Platform::WaitForSeconds(fadeDelaySeconds_);
  auto group = GetComponent<Platform::CanvasGroup>();
  double elapsed = 0;
  // A fade time of zero skips the loop and its division. With 1 second, an elapsed 0.25 gives
  // alpha 0.75.
  while (elapsed < fadeSeconds_) {
    if (group) group->SetAlpha(static_cast<float>(1 - elapsed / fadeSeconds_));
    co_await Platform::NextFrame{};
    elapsed += Platform::Time::DeltaTime();
  }
  Close();
}

}  // namespace Kelvora::App::UI::Popups
