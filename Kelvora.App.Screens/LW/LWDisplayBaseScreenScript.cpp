/*
 * Keeps the screen's project and swaps the visible list panel, holding that panel weakly so that
 * one destroyed with its scene is skipped instead of hidden.
 */
#include "Kelvora.App.Screens/LW/LWDisplayBaseScreenScript.h"

#include "Kelvora.App/Extensions/Extensions.h"

namespace Kelvora::App::Screens::LW {

Platform::Task<> LWDisplayBaseScreenScript::OnScreenLoaded(const Data::Args& data) {
  project_ = Extensions::Extract<std::shared_ptr<Client::Tables::DbProjectMaster>>(data);
  co_return;
}

void LWDisplayBaseScreenScript::SetDisplay(const std::shared_ptr<Platform::GameObject>& newDisplay) {
  if (!newDisplay) throw Platform::ArgumentNullException("newDisplay");
  const auto current = currentDisplay_.lock();
  if (current != newDisplay) {
    if (current && current->Exists()) current->SetActive(false);
    currentDisplay_ = newDisplay;
  }
  // Runs even when newDisplay is already current, so a panel hidden elsewhere shows again.
  newDisplay->SetActive(true);
}

}  // namespace Kelvora::App::Screens::LW
