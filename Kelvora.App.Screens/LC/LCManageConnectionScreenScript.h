// LCManageConnectionScreenScript: the signed-in role's view of one established connection
// (scene LCManageConnection): the other side's name, role, photo and tagline, the date, the
// favourite flag and private notes, and by kind of connection the details box, the roles the
// two hold towards each other, a group's members and one action: disconnect (person,
// organisation, group), deactivate with a second button that signs in as it (a child
// organisation), none (the parent organisation). The texts per kind come from the JSON value of
// manageConnectionField's row (a map of ConnectionType to ConnectionDisplayInfo).
//
//   Arguments: 0: ResultWithConnection (required; its connection row is the signed-in role's);
//              1: DbMemberData (optional); 2: DbMemberRoleMaster (required with 1). Without 1
//              the account and the role are read by the result's id.
//   Return data: the result, the account and the role.
//
// The other side's mirror row (its row pointing back, keyed by the signed-in role) may be
// missing: the roles display then saves the viewer's row only and disconnect ends the viewer's
// side, each with a warning. A child organisation is offered for deactivation and sign-in only
// while its mirror row agrees (Active, not marked as pointing to a child); else both buttons
// are hidden with a warning. Texts lacking the connection's kind are empty, with a warning.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/ConnectionDisplayInfo.h"
#include "Kelvora.App/Data/ConnectionType.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LC/ConnectionRolesDisplayScript.h"
#include "Kelvora.App/UI/MemInfoFieldScript.h"
#include "Kelvora.App/UI/OpenableBarScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Image.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::Screens::LC {

class LCManageConnectionScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  static constexpr const char* SignInTitle = "Sign In";
  static constexpr const char* SignInFormat = "Are you sure you want to switch to be signed in as {0}?";

  std::shared_ptr<Data::ResultWithConnection> memberResult;
  std::shared_ptr<Client::Tables::DbMemberData> member;
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role;

  // Scene references.
  std::shared_ptr<UI::FieldScript> manageConnectionField;
  std::shared_ptr<UI::KVText> nameText;
  std::shared_ptr<UI::KVText> dateConnectedText;
  std::shared_ptr<Platform::Image> profileImage;
  std::shared_ptr<UI::MemInfoFieldScript> taglineField;
  std::shared_ptr<UI::ConnectionDetailsBoxScript> detailsBox;
  std::shared_ptr<UI::LC::ConnectionRolesDisplayScript> rolesDisplay;
  std::shared_ptr<Platform::Toggle> favoriteToggle;
  std::shared_ptr<UI::KVInputField> notesField;
  std::shared_ptr<Platform::Button> disconnectButton;  // its label is a KVText among its children
  std::shared_ptr<Platform::Button> signInButton;
  std::shared_ptr<UI::OpenableBarScript> membersBar;
  std::shared_ptr<UI::KVText> membersCountText;
  std::shared_ptr<UI::PersonIcons::MemberIconScript> memberIcon;  // the hidden tile template

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  void OnViewProfileClicked();
  void OnSetPhotoClicked();

  [[nodiscard]] Data::ConnectionType Kind() const noexcept { return type_; }

 protected:
  void OnDestroy() override;

 private:
  using RowPtr = std::shared_ptr<Client::Tables::DbMemberConnections>;

  [[nodiscard]] const RowPtr& Row() const { return memberResult->Connection()->DbConnection; }
  [[nodiscard]] Platform::Task<> SetUpMembers();
  [[nodiscard]] Platform::Task<RowPtr> MirrorRow() const;
  void Bind(const std::shared_ptr<Platform::Button>& button, Platform::Task<> (*action)(std::weak_ptr<LCManageConnectionScreenScript>));

  static Platform::Task<> Disconnect(std::weak_ptr<LCManageConnectionScreenScript> self);
  static Platform::Task<> DeactivateChild(std::weak_ptr<LCManageConnectionScreenScript> self);
  static Platform::Task<> SignInAsChild(std::weak_ptr<LCManageConnectionScreenScript> self);
  static Platform::Task<> SetPhoto(std::weak_ptr<LCManageConnectionScreenScript> self);

  Data::ConnectionType type_ = Data::ConnectionType::MemberToMember;
  Data::ConnectionDisplayInfo texts_;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LC
