/*
 * Writes the running and the latest version into the message once, in Start, and subscribes the
 * button that opens the update link.
 */
#include "Kelvora.App.Screens/UpdateAvailableScreenScript.h"

#include <string>

#include "Kelvora.App/Shell/Settings.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::Screens {

void UpdateAvailableScreenScript::Start() {
  const auto environment = Platform::ServiceLocator::GetAppEnvironment();
  updateMessage->SetText(Platform::Format(Message, environment->Version(), Settings::LatestVersion().ToString()));
  if (!downloadButton) return;
  token_ = downloadButton->OnClick().Subscribe([] {
    // The link is read at each tap, so a value set after Start still counts; the lambda captures
    // nothing from the screen.
    const auto link = Settings::UpdateLink();
    if (!link || link->empty()) {
      Platform::Log::Warning("No update link is set for this platform; the download button opens nothing.");
      return;
    }
    Platform::ServiceLocator::GetAppEnvironment()->OpenURL(*link);
  });
}

}  // namespace Kelvora::App::Screens
