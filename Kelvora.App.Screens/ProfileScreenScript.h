// ProfileScreenScript: the base of the screens that show one member role: the own profile
// (MyProfileScreenScript) and another member's (MemberProfileScreenScript). Initialize shows the
// profile body, sets the header's title from the role's short name and the account's membership,
// and starts the photo step: the photo is loaded (SetProfileImage), then a click on the photo's
// button runs OnProfileImageClicked. The button stays not interactable until that step is done.
//
//   co_await Initialize(account, role);      // body and title now; the photo follows
//
// Title inserts, used as the header row's format value: "{0}'s" with the short name for a
// person, the short name and the membership type's name on two lines for an organisation.
// Thread rule: main thread only. Ownership: a component of the screen's root; the fields are
// references into its scene.
#pragma once

#include <memory>

#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/ProfileInfo/ProfileInfoViewScript.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Image.h"

namespace Kelvora::App::Screens {

class ProfileScreenScript : public Platform::Component, public IScreenLoadedHandler {
 public:
  std::shared_ptr<UI::KVText> nameText;
  std::shared_ptr<Platform::Image> profileImage;  // its object carries the photo's button
  std::shared_ptr<UI::ProfileInfo::ProfileInfoViewScript> profileInfo;

  std::shared_ptr<Client::Tables::DbMemberData> DisplayData;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> DisplayRole;

  // The title insert for the role of that account (see the banner).
  [[nodiscard]] static std::string TitleInsert(const Client::Tables::DbMemberData& data,
                                               const Client::Tables::DbMemberRoleMaster& role);

  // What a click on the photo does: nothing here.
  virtual void OnProfileImageClicked() {}
  // Loads the photo into profileImage: the shown role's own photo; the image keeps what it
  // shows when the role has none.
  [[nodiscard]] virtual Platform::Task<> SetProfileImage();

 protected:
  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                            std::shared_ptr<Client::Tables::DbMemberRoleMaster> role);
  void OnDestroy() override;

 private:
  static Platform::Task<> PhotoStep(std::weak_ptr<ProfileScreenScript> self);
  Platform::Subscription clickToken_;
};

}  // namespace Kelvora::App::Screens
