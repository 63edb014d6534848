// LCSomeoneProfileScreenScript: a connection request to one member, shown with that member's
// profile (scene LCSomeoneProfile). The member chooses the request's spheres and sends it; then
// the sent message, and the last home screen with Back leading to the request search.
//
//   Arguments: 0: ResultWithConnection, 1: DbRequestedConnectionsMaster (both required);
//              2: DbMemberData, the member's account (optional); 3: DbMemberRoleMaster, the
//              role (required with 2). Without 2 both are read by the result's id.
//   Return data: the result, the request, the account and the role.
//
// The send button's object is shown only while the spheres are complete and, when the two
// roles are connected already, at least one chosen sphere is not yet shared; the incomplete
// hint is shown exactly while the button is not.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Kelvora.App.Screens/ConnectionProfileScreenScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoViewScript.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/GameObject.h"

namespace Kelvora::App::Screens::LC {

class LCSomeoneProfileScreenScript final
    : public ConnectionProfileScreenScript<Client::Tables::DbRequestedConnectionsMaster> {
 public:
  // Scene objects.
  std::shared_ptr<UI::ProfileInfo::ProfileInfoViewScript> profileInfo;
  std::shared_ptr<Platform::GameObject> fieldsIncomplete;
  std::shared_ptr<Platform::GameObject> connectButton;  // its button's click: OnConnectButtonClicked
  std::shared_ptr<UI::ConnectionDetailsBoxScript> detailsBox;

  std::shared_ptr<Client::Tables::DbMemberData> member;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role;
  // The spheres of the existing connection between the two roles; none when not connected.
  std::optional<std::vector<std::int64_t>> existingConnectionSpheres;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  [[nodiscard]] std::vector<Data::Arg> GetReturnData() override;
  // Sends the request (fire-and-forget).
  void OnConnectButtonClicked();

 protected:
  void OnDestroy() override;

 private:
  void UpdateConnectButton(bool complete);
  static Platform::Task<> Connect(std::weak_ptr<LCSomeoneProfileScreenScript> self);
  [[nodiscard]] std::weak_ptr<LCSomeoneProfileScreenScript> Self() {
    return std::static_pointer_cast<LCSomeoneProfileScreenScript>(shared_from_this());
  }

  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LC
