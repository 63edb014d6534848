// LCTwoInviteScript: the invitation panel of the suggestion screen (LCTwo). An invited contact
// goes into the next free slot (with both filled it replaces suggestee 2); an address is offered
// once while a slot holds its contact. The result tiles' window is hidden while a panel shows.
// Leaving for the profile step (LCTwoProfile) hands it the unsent suggestion and keeps the
// temporary ids.
// Thread rule: main thread only. Ownership: a component of the LCTwo root, beside the screen.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App.Screens/LC/LCTwoScreenScript.h"
#include "Kelvora.App.Screens/SearchInviteScript.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LC {

class LCTwoInviteScript final : public SearchInviteScriptOf<LCTwoScreenScript> {
 public:
  std::shared_ptr<Platform::GameObject> topResultsWindow;  // scene-set: the result tiles' window

  [[nodiscard]] ScreenName ViewProfileScreen() const override { return ScreenName::LCTwoProfile; }
  // Towards the profile step, the unsent suggestion goes with the move's arguments.
  [[nodiscard]] Platform::Task<bool> OnScreenCleanup(ScreenName nextScreen, bool onGoBack) override;
  // Also: no slot holds a contact with this address.
  [[nodiscard]] Platform::Task<bool> IsValidInviteEmail(std::string email, Rows rawResults) override;
  // Also: the results window is shown exactly when `show`.
  void ShowResults(bool show) override;
  [[nodiscard]] Platform::Task<> OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) override;
};

}  // namespace Kelvora::App::Screens::LC
