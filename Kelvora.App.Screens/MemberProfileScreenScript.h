// MemberProfileScreenScript: another member's role as the signed-in member sees it (scene
// MemberProfile): the profile body, a box about the connection between the two, and buttons by
// that connection. Connected (a connection row whose status is Active): manage, e-mail, call,
// text message, meeting and connect-more. Otherwise one button: "Join" for an organisation shown,
// else "Invite" when the signed-in member is an organisation, else "Connect".
//
//   Arguments: 0: ResultWithConnection (required); 1: DbMemberData, the shown account (optional);
//              2: DbMemberRoleMaster, the shown role (required with 1). Without 1 the account
//              and the role are read by the result's id.
//   Return data: the result, the account and the role, so Back rebuilds without reading them.
//
// The links carry the other member's address and number percent-encoded ("@" and a leading "+"
// kept), so the stored data adds no field to them. The manage label is its scene text used as a
// catalogue format with the Title of the manage texts (manageConnectionField's JSON value) for the
// connection's type; texts lacking that type leave the scene text, with a warning.
// Thread rule: main thread only. Ownership: a component of the scene's root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App.Screens/ProfileScreenScript.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

class MemberProfileScreenScript final : public ProfileScreenScript {
 public:
  static constexpr const char* JoinLabel = "Join";
  static constexpr const char* InviteLabel = "Invite";
  static constexpr const char* ConnectLabel = "Connect";

  std::shared_ptr<UI::FieldScript> manageConnectionField;
  std::shared_ptr<Platform::GameObject> connectedButtons;
  std::shared_ptr<UI::ConnectionDetailsBoxScript> detailsBox;
  std::shared_ptr<Platform::Button> connectButton;  // its label is a KVText among its children
  std::shared_ptr<Platform::Button> callButton;     // call and text sit each in a parent group
  std::shared_ptr<Platform::Button> textButton;
  std::shared_ptr<Platform::Button> emailButton;
  std::shared_ptr<Platform::Button> meetButton;
  std::shared_ptr<Platform::Button> connectMoreButton;
  std::shared_ptr<Platform::Button> manageButton;  // its label's scene text is a one-value format
  std::shared_ptr<Data::ResultWithConnection> memberResult;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;
  // Opens the request step (LCSomeoneProfile) with a new unsent request from the signed-in role.
  void LoadSomeoneProfile();
  [[nodiscard]] Platform::Task<> SetProfileImage() override;

  // The links the buttons open (empty before the buttons are set up).
  [[nodiscard]] const std::string& EmailLink() const noexcept { return emailLink_; }
  [[nodiscard]] const std::string& PhoneLink() const noexcept { return phoneLink_; }
  [[nodiscard]] const std::string& SmsLink() const noexcept { return smsLink_; }

 protected:
  void OnDestroy() override;

 private:
  [[nodiscard]] bool IsConnected() const;
  void SetUpNotConnected();
  [[nodiscard]] Platform::Task<> SetUpConnected();
  [[nodiscard]] Platform::Task<> SetManageLabel();
  void OnConnectClicked(const std::string& label);
  static Platform::Task<> Meet(std::weak_ptr<MemberProfileScreenScript> self);
  void Listen(const std::shared_ptr<Platform::Button>& button, std::function<void(MemberProfileScreenScript&)> action);

  std::string emailLink_;
  std::string phoneLink_;
  std::string smsLink_;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens
