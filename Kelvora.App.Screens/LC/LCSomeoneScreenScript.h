// LCSomeoneScreenScript: requesting connections (scene LCSomeone). The member searches members
// (or invites an address nobody has, through the LCSomeoneInviteScript beside it), picks one or
// more tiles, chooses the spheres of the request and sends one request to each picked tile.
//
//   Arguments and return data: the search screen's three (unsent request, tiles, search text).
//
// While the spheres are incomplete every tile can be picked and the send button stays off. Once
// they are complete, a member already connected in every chosen sphere cannot be picked; any
// other tile (not connected, connected in other spheres, or an invited contact) can. The send
// button is on while the spheres are complete and a pickable tile is selected. A tap on a
// result with a pending connection opens that connection, on any other result its profile.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>

#include "Kelvora.App.Screens/LC/LCSearchInviteScreenScript.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"

namespace Kelvora::App::Screens::LC {

class LCSomeoneScreenScript final
    : public LCSearchInviteScreenScript<Client::Tables::DbRequestedConnectionsMaster> {
 public:
  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void SetUpIcon(IconPtr icon) override;
  [[nodiscard]] ConnectionPtr CreateConnection() override;
  void SetUpMemberIcon(MemberIconPtr icon) override;
  [[nodiscard]] bool GetInteractable(const UI::PersonIcons::PersonIconScript& icon) override;
  void OnOptionsChanged(bool complete) override;

  // On while the spheres are complete and a pickable tile is selected.
  void UpdateConnectButton();

 protected:
  // Also the invited contacts' tiles, to the invitation panel's template.
  void RebindTemplate(Data::PersonIconData& data) override;

 private:
  static Platform::Task<> Send(std::weak_ptr<LCSomeoneScreenScript> self);
  [[nodiscard]] std::weak_ptr<LCSomeoneScreenScript> Self() {
    return std::static_pointer_cast<LCSomeoneScreenScript>(shared_from_this());
  }
};

}  // namespace Kelvora::App::Screens::LC
