// LWMemberSearchInviteScript: the invitation panel of the project member search. An invited
// contact goes straight on to the invitation step (LWMemberSearchProfile) with the screen's
// project and unsent connection; the temporary ids survive that step only.
// Thread rule: main thread only. Ownership: a component of the LWMemberSearch root, beside the
// screen.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/LW/LWMemberSearchScreenScript.h"
#include "Kelvora.App.Screens/SearchInviteScript.h"

namespace Kelvora::App::Screens::LW {

class LWMemberSearchInviteScript final : public SearchInviteScriptOf<LWMemberSearchScreenScript> {
 public:
  [[nodiscard]] ScreenName ViewProfileScreen() const override { return ScreenName::LWMemberSearchProfile; }
  [[nodiscard]] Platform::Task<> OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) override;
};

}  // namespace Kelvora::App::Screens::LW
