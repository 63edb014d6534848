// LWMemberSearchProfileScreenScript: the invitation to a project (scene LWMemberSearchProfile),
// the step after the project member search. It shows the invitee (a found member with the
// signed-in member's connection to it and its region, or an invited contact), lets the member
// choose the roles the invitee is to hold, complete the unsent connection (why connect, reason,
// spheres) and write a message, and sends the invitation through the project manager. The why
// text and the message start from their field rows' templates, whose tags are filled here.
//
//   Arguments: 0: DbProjectMaster, 1: IDbPendConnection (both required); 2: ResultWithConnection,
//              else a DeviceContact (required); 3: the chosen role ids (optional); 4: DbMemberData
//              and 5: DbMemberRoleMaster, the invitee's account and role (on the way back only).
//   Return data: a member: project, connection, result, roles, account, role; a contact:
//              project, connection, contact, roles.
//
// The send button's object is shown only while roles are chosen, the message is valid, the
// connection form is complete and the signed-in member may add members to the project. Tags:
// see GetReplaceValue. Values typed by members enter the screen's texts literally.
// Thread rule: main thread only; GetReplaceValue may run on a worker. Ownership: a component of
// the scene's root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/Data/Args.h"
#include "Kelvora.App/Data/DeviceContact.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Data/TryResult.h"
#include "Kelvora.App/Shell/IScreenLoadedHandler.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/ConnectionDataScript.h"
#include "Kelvora.App/UI/ConnectionDetailsBoxScript.h"
#include "Kelvora.App/UI/FieldScript.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/ProjectMemberRolesDisplayScript.h"
#include "Kelvora.App/UI/PersonIcons/ContactIconScript.h"
#include "Kelvora.App/UI/PersonIcons/MemberIconScript.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/Component.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

class LWMemberSearchProfileScreenScript final : public Platform::Component, public IScreenLoadedHandler {
 public:
  using RoleList = Client::RegistrableList<std::int64_t>;

  // The platform's line break in the tag texts.
  static constexpr const char* NewLine = "\n";
  static constexpr const char* RegionFormat = "Region:\r\n{0}, {1}, {2}";

  // Scene objects.
  std::shared_ptr<UI::FieldScript> sendDisplayInfoField;  // its row's JSON value: the SendDisplayInfo
  std::shared_ptr<UI::KVText> projectNameText;            // a button on it or above it opens the project
  std::shared_ptr<UI::ConnectionDataScript> options;
  std::shared_ptr<UI::PersonIcons::MemberIconScript> memberDisplay;
  std::shared_ptr<UI::PersonIcons::ContactIconScript> contactDisplay;
  std::shared_ptr<UI::KVText> regionText;  // its parent object is hidden without a region
  std::shared_ptr<UI::ConnectionDetailsBoxScript> detailsBox;
  std::shared_ptr<UI::LW::ProjectMemberRolesDisplayScript> rolesDisplay;
  std::shared_ptr<UI::KVInputField> messageField;
  std::shared_ptr<Platform::Button> sendButton;

  // State.
  std::shared_ptr<Client::Tables::DbProjectMaster> project;
  std::shared_ptr<Client::IDbPendConnection> connection;
  std::shared_ptr<Data::ResultWithConnection> memberResult;  // null for a contact
  std::shared_ptr<Data::DeviceContact> contact;              // null for a found member
  std::shared_ptr<Client::Tables::DbMemberData> member;      // null for a contact
  std::shared_ptr<Client::Tables::DbMemberRoleMaster> role;  // null for a contact
  std::shared_ptr<RoleList> roles;

  [[nodiscard]] Platform::Task<> OnScreenLoaded(const Data::Args& data) override;

  // Shows the send button's object exactly when `valid`, the form is complete, the message is
  // valid, a role is chosen and the signed-in member may add members to the project.
  void UpdateValidity(bool valid);

  // The text of one template tag (its name in match.Name, its values in additionalValues):
  //   ToNickname        the invitee's short name, else the contact's first name, else empty
  //   ProjectReason     the reason's declared name ("ArtsAndCulture")
  //   ProjectName       the project's name
  //   ProjectShortDesc, ProjectLongDesc   the text and a line break, or empty
  //   ProjectSpheres    the names of the project's spheres, one a line
  //   Roles             the chosen roles' names, one a line; the tag itself while none is chosen
  //   ProjectDeliverables:Start,Due   per active deliverable by position its numbered name, its
  //                     target dates with those labels in brackets, a line break, and its short
  //                     description indented by four spaces on a line of its own
  //   ProjectMission:Label   "Label:", a line break and the mission
  //   ProjectValues:Label    a line break, "Label:", a line break, the values and a line break;
  //                     empty without values
  //   FromFullName, FromRoles, FromEmail   the signed-in member's full name, its roles in this
  //                     project (joined by ", ") and its address
  // Any other name, and a tag without the labels it needs, answers failure (the tag stays).
  // Spheres the graph lacks and roles missing or inactive are left out, with a warning.
  [[nodiscard]] Platform::Task<Data::TryResult<std::string>> GetReplaceValue(
      const TagMatch& match, const std::vector<std::string>& additionalValues);

  // Sends the invitation (fire-and-forget; a second tap while it is on its way does nothing).
  void OnSendClicked();

  // Whether the signed-in member may add members to the project (read at load).
  [[nodiscard]] bool CanAddMembers() const noexcept { return canAddMembers_; }

 protected:
  void OnDestroy() override;

 private:
  struct TagSource;

  [[nodiscard]] std::shared_ptr<TagSource> MakeTagSource() const;
  [[nodiscard]] static Platform::Task<Data::TryResult<std::string>> ReplaceValue(
      std::shared_ptr<TagSource> source, TagMatch match, std::vector<std::string> values);
  // The text with its tags replaced.
  [[nodiscard]] Platform::Task<std::string> FillTags(std::string text) const;
  static Platform::Task<> ShowRegion(std::weak_ptr<LWMemberSearchProfileScreenScript> self);
  static Platform::Task<> RefillMessage(std::weak_ptr<LWMemberSearchProfileScreenScript> self);
  static Platform::Task<> Send(std::weak_ptr<LWMemberSearchProfileScreenScript> self);
  void HideRegion();
  [[nodiscard]] std::weak_ptr<LWMemberSearchProfileScreenScript> Self() {
    return std::static_pointer_cast<LWMemberSearchProfileScreenScript>(shared_from_this());
  }

  bool canAddMembers_ = false;
  bool sending_ = false;
  std::vector<Platform::Subscription> tokens_;
};

}  // namespace Kelvora::App::Screens::LW
