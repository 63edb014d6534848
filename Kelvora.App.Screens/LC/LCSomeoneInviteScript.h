// LCSomeoneInviteScript: the invitation panel of the connection-request search (LCSomeone). An
// invited contact becomes a selected contact tile at the top of the results; a tap on it shows
// the contact's details. The same address is offered once while its tile is there. The
// temporary ids survive a move to MemberProfile (a result's profile opened from the search).
// Thread rule: main thread only. Ownership: a component of the LCSomeone root, beside the screen.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/LC/LCSomeoneScreenScript.h"
#include "Kelvora.App.Screens/SearchInviteScript.h"
#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"

namespace Kelvora::App::Screens::LC {

class LCSomeoneInviteScript final : public SearchInviteScriptOf<LCSomeoneScreenScript> {
 public:
  std::shared_ptr<UI::PersonIcons::ContactIconScript> contactIconTemplate;  // scene-set, hidden

  [[nodiscard]] ScreenName ViewProfileScreen() const override { return ScreenName::MemberProfile; }
  // Also: no contact tile of the screen holds this address.
  [[nodiscard]] Platform::Task<bool> IsValidInviteEmail(std::string email, Rows rawResults) override;
  [[nodiscard]] Platform::Task<> OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) override;
};

}  // namespace Kelvora::App::Screens::LC
