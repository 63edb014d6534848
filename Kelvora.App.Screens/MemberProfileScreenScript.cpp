/*
 * Fills the profile of another member and wires its buttons according to the connection with the
 * signed-in member. OnScreenLoaded obtains the account and role from its arguments or the member
 * manager, initializes the profile body and the connection box, then takes either the connected or
 * the not-connected path. Button handlers are added through Listen and live in tokens_ until
 * OnDestroy. The loading steps wait on reads during which the screen may go away, so
 * OnScreenLoaded and SetUpConnected hold a weak reference and stop once it has expired.
 */
#include "Kelvora.App.Screens/MemberProfileScreenScript.h"

#include <algorithm>
#include <map>
#include <utility>

#include "Kelvora.App/Data/ConnectionDisplayInfo.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ConnectionType.h"
#include "Kelvora.App/Data/MeetConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/ISphereManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/Shell/Utilities.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/CatalogueFormat.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberPhones.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSphereCategories.h"
#include "Kelvora.Client/Tables/DbSphereMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/EnumNames.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Services/ServiceLocator.h"

namespace Kelvora::App::Screens {

using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;

namespace {

// An account without a membership counts as no organisation.
bool IsOrgAccount(const DbMemberData& account) {
  const auto membership = Extensions::GetMembership(account);
  return membership && membership->IsOrg();
}

void Hide(const std::shared_ptr<Platform::GameObject>& object) {
  if (object) object->SetActive(false);
}

// The object that groups a button (the call and text buttons sit each in one).
std::shared_ptr<Platform::GameObject> Group(const std::shared_ptr<Platform::Button>& button) {
  // The result is null when the button or its owner is missing, which Hide accepts, so callers
  // need no test of their own.
  return button && button->Owner() ? button->Owner()->Parent() : nullptr;
}

std::shared_ptr<UI::KVText> Label(const std::shared_ptr<Platform::Button>& button) {
  return button && button->Owner() ? button->Owner()->GetComponentInChildren<UI::KVText>(true) : nullptr;
}

void Open(const std::string& url) { Platform::ServiceLocator::GetAppEnvironment()->OpenURL(url); }

// A number for "tel:" and "sms:": percent-encoded, a leading "+" kept.
std::string EncodeNumber(const std::string& number) {
  // Only a leading plus bypasses the encoder: "+15550100" becomes "+" followed by the encoded
  // "15550100", while a plus further on is encoded with the rest.
  if (!number.empty() && number.front() == '+') return "+" + Utilities::EncodeUriComponent(number.substr(1));
  return Utilities::EncodeUriComponent(number);
}

}  // namespace

Platform::Task<> MemberProfileScreenScript::OnScreenLoaded(const Data::Args& data) {
  const std::weak_ptr<MemberProfileScreenScript> self =
      std::static_pointer_cast<MemberProfileScreenScript>(shared_from_this());
  // Stored before the first wait because the id lookups below, IsConnected and SetProfileImage all
  // read it.
  memberResult = Extensions::Extract<std::shared_ptr<Data::ResultWithConnection>>(data, 0);
  std::shared_ptr<DbMemberData> account;
  std::shared_ptr<DbMemberRoleMaster> role;
  // A null account at position 1 is treated like a missing one, and position 2 is then not looked
  // at: both account and role are read by id.
  if (Extensions::TryExtract(data, account, 1) && account) {
    role = Extensions::Extract<std::shared_ptr<DbMemberRoleMaster>>(data, 2);
  } else {
    const auto members = AppManager::Members();
    auto readingAccount = members->GetData(DbMemberRoleMaster::GetMember(memberResult->ID()));
    account = co_await std::move(readingAccount);
    auto readingRole = members->GetRole(memberResult->ID());
    role = co_await std::move(readingRole);
  }
  if (self.expired()) co_return;

  const auto result = memberResult;
  // The callback captures the three values and not the screen, so it can still answer without
  // relying on the screen's lifetime.
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData([result, account, role]() -> std::vector<Data::Arg> {
    return {result, account, role};
  });

  auto initializing = Initialize(account, role);
  co_await std::move(initializing);
  if (self.expired()) co_return;
  nameText->SetText(Extensions::GetNameAndRole(*DisplayRole));

  const auto connection = memberResult->Connection();
  // With no connection the box receives a default status object in place of a null.
  auto boxing = detailsBox->Initialize(DisplayRole, connection ? *connection : Data::ConnectionStatusData{});
  co_await std::move(boxing);
  if (self.expired()) co_return;

  if (IsConnected()) {
    auto settingUp = SetUpConnected();
    co_await std::move(settingUp);
  } else {
    SetUpNotConnected();
  }
}

// A missing connection, a missing row and a row with another status all count as not connected.
// SetUpConnected runs only after this returned true, which is why SetManageLabel can dereference
// the connection row without a test.
bool MemberProfileScreenScript::IsConnected() const {
  const auto& connection = memberResult->Connection();
  return connection && connection->DbConnection &&
         connection->DbConnection->Status() == Client::DbStatusMasterKeys::Active;
}

// Subscribes an action that receives the screen as its parameter. The stored callback holds only a
// weak reference, so the subscription does not keep the screen alive, and the lock keeps it alive
// while the action runs. A null button is ignored. Every call adds a subscription, so setting up
// the same button twice would run its action twice per tap.
void MemberProfileScreenScript::Listen(const std::shared_ptr<Platform::Button>& button,
                                       std::function<void(MemberProfileScreenScript&)> action) {
  if (!button) return;
  const std::weak_ptr<MemberProfileScreenScript> self =
      std::static_pointer_cast<MemberProfileScreenScript>(shared_from_this());
  tokens_.push_back(button->OnClick().Subscribe([self, action = std::move(action)] {
    if (const auto screen = self.lock()) action(*screen);
  }));
}

void MemberProfileScreenScript::SetUpNotConnected() {
  Hide(connectedButtons);
  std::string label = ConnectLabel;
  // The shown account is tested first, so an organisation looking at another organisation gets
  // "Join" and not "Invite".
  if (IsOrgAccount(*DisplayData)) {
    label = JoinLabel;
  } else if (IsOrgAccount(*AppManager::Members()->CurrentData())) {
    label = InviteLabel;
  }
  if (const auto text = Label(connectButton)) text->SetText(label);
  // The label is captured by value because the handler outlives this function, and
  // OnConnectClicked uses it to choose the destination.
  Listen(connectButton, [label](MemberProfileScreenScript& screen) { screen.OnConnectClicked(label); });
}

void MemberProfileScreenScript::OnConnectClicked(const std::string& label) {
  const auto screens = AppManager::Screens();
  if (label == JoinLabel) {
    // The three nulls hold the earlier argument positions so that the role lands at index 3.
    Platform::Forget(screens->LoadScreen(ScreenName::LCFindOrgs, {nullptr, nullptr, nullptr, DisplayRole}));
  } else if (screens->PreviousScreen() == ScreenName::LCSomeone) {
    Platform::Forget(screens->GoBack());  // back to the search this profile was chosen on
  } else {
    LoadSomeoneProfile();
  }
}

// Serves both the connect button of an unconnected profile and the connect-more button of a
// connected one. The shown role is the requestee and the signed-in role the requester; swapping
// them would reverse the direction of the request. The row is created and handed to the next
// screen here, not saved.
void MemberProfileScreenScript::LoadSomeoneProfile() {
  auto request = Client::DbRow::Create<Client::Tables::DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Inactive);
  request->SetRequesteeMRID(memberResult->ID());
  request->SetRequesterMRID(AppManager::Members()->Current()->MemberRoleID());
  Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LCSomeoneProfile,
                                                     {memberResult, request, DisplayData, DisplayRole}));
}

Platform::Task<> MemberProfileScreenScript::SetUpConnected() {
  const std::weak_ptr<MemberProfileScreenScript> self =
      std::static_pointer_cast<MemberProfileScreenScript>(shared_from_this());
  auto labelling = SetManageLabel();
  co_await std::move(labelling);
  if (self.expired()) co_return;
  Listen(manageButton, [](MemberProfileScreenScript& screen) {
    Platform::Forget(AppManager::Screens()->LoadScreen(
        ScreenName::LCManageConnection, {screen.memberResult, screen.DisplayData, screen.DisplayRole}));
  });
  if (connectButton) Hide(connectButton->Owner());

  // The link is kept in a member so that the handler reads it at the time of the tap and EmailLink
  // can report it.
  emailLink_ = std::string(Settings::EmailLinkPrefix) +
               Utilities::EncodeUriComponent(DisplayRole->Email().value_or(""), "@");
  Listen(emailButton, [](MemberProfileScreenScript& screen) { Open(screen.emailLink_); });
  Listen(meetButton, [](MemberProfileScreenScript& screen) {
    Platform::Forget(Meet(std::static_pointer_cast<MemberProfileScreenScript>(screen.shared_from_this())));
  });

  auto readingPhones = DisplayRole->MemberPhonesList()->TypedGetActive();
  const auto phones = co_await std::move(readingPhones);
  if (self.expired()) co_return;
  // The first active phone supplies both links. Without one the parent groups are hidden, not just
  // the buttons, so nothing else in those groups stays visible.
  if (phones.empty()) {
    Hide(Group(callButton));
    Hide(Group(textButton));
  } else {
    const auto number = EncodeNumber(phones.front()->ToNumberString());
    phoneLink_ = std::string(Settings::PhoneLinkPrefix) + number;
    smsLink_ = std::string(Settings::SmsLinkPrefix) + number;
    Listen(callButton, [](MemberProfileScreenScript& screen) { Open(screen.phoneLink_); });
    Listen(textButton, [](MemberProfileScreenScript& screen) { Open(screen.smsLink_); });
  }

  // One organisation on either side is enough to remove connect-more; it stays only between two
  // accounts that are not organisations.
  if (IsOrgAccount(*AppManager::Members()->CurrentData()) || IsOrgAccount(*DisplayData)) {
    if (connectMoreButton) Hide(connectMoreButton->Owner());
  } else {
    Listen(connectMoreButton, [](MemberProfileScreenScript& screen) { screen.LoadSomeoneProfile(); });
  }
}

Platform::Task<> MemberProfileScreenScript::SetManageLabel() {
  const auto label = Label(manageButton);
  if (!label || !manageConnectionField) co_return;
  // The scene text must be read before it is overwritten, since the finished label no longer has
  // the placeholder. With "Manage {0}" and the title "Friend" the label becomes "Manage Friend".
  const std::string format = label->GetText();
  auto reading = manageConnectionField->GetField();
  const auto field = co_await std::move(reading);
  const auto texts = field->GetJsonValue<std::map<Data::ConnectionType, Data::ConnectionDisplayInfo>>();
  const auto type = Extensions::GetConnectionType(*memberResult->Connection()->DbConnection);
  const auto found = texts.find(type);
  if (found == texts.end()) {
    // Catalogue data without this kind of connection: the scene's text stays.
    Platform::Log::Warning(Platform::Format("The manage-connection texts have no entry for {0}.", Platform::ToString(type)));
    co_return;
  }
  // An entry without a title fills the placeholder with empty text.
  label->SetText(Client::Tables::CatalogueFormat(format, found->second.Title.value_or("")));
}

Platform::Task<> MemberProfileScreenScript::SetProfileImage() {
  const auto& connection = memberResult ? memberResult->Connection() : nullptr;
  // Stays empty when the result, the connection, its row or the photo id is missing, and the base
  // class then chooses the image.
  const auto photoID =
      connection && connection->DbConnection ? connection->DbConnection->MemberPhotoID() : std::nullopt;
  if (!photoID || !profileImage) {
    auto own = ProfileScreenScript::SetProfileImage();
    co_await std::move(own);
    co_return;
  }
  // The photo the signed-in member chose for this connection, from the signed-in role's photos.
  auto loading = Extensions::GetPhotoAsync(AppManager::Members()->Current(), profileImage, *photoID);
  co_await std::move(loading);
}

// Static and given a weak reference, so opening the meeting does not depend on the screen
// surviving the read. The inner block copies what is needed and releases its strong reference
// before the first wait; everything after it works on the copies.
Platform::Task<> MemberProfileScreenScript::Meet(std::weak_ptr<MemberProfileScreenScript> self) {
  std::shared_ptr<Data::ResultWithConnection> result;
  std::shared_ptr<DbMemberRoleMaster> shown;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    result = screen->memberResult;
    shown = screen->DisplayRole;
  }
  const auto me = AppManager::Members()->Current();
  auto meeting = std::make_shared<Data::MeetConnection>(shown);
  meeting->SetSenderID(me->MemberRoleID());

  auto reading = Extensions::GetConnectionSpheres(me, shown->MemberRoleID());
  const auto list = co_await std::move(reading);
  // A null list is treated as no shared spheres, and the meeting screen still opens.
  const auto ids = list ? list->Snapshot() : std::vector<std::int64_t>{};
  const auto spheres = AppManager::Spheres();
  const auto isPrimary = [&spheres](std::int64_t id) {
    // The exception is caught inside the test, so one unknown id is passed over and the search
    // goes on to the next.
    try {
      return spheres->Item(id)->SphereCategory() ==
             static_cast<std::int32_t>(Client::Tables::DbSphereCategories::Keys::Primary);
    } catch (const Platform::KeyNotFoundException&) {
      return false;  // a sphere the graph does not hold is no main sphere
    }
  };
  // The first primary sphere in list order becomes the main one, and only its children among the
  // shared ids become sub-spheres. With ids 4, 9 and 12, where 9 is primary and has children 12
  // and 15, the main sphere is 9 and the sub-spheres are just 12: 4 is no child and 15 is not
  // shared. Without a primary sphere neither is set.
  const auto main = std::find_if(ids.begin(), ids.end(), isPrimary);
  if (main != ids.end()) {
    Extensions::SetMainSphere(*meeting, *main);
    const auto children = spheres->GetChildSpheres(*main);
    std::vector<std::int64_t> subs;
    for (const auto id : ids) {
      if (std::any_of(children.begin(), children.end(), [id](const auto& child) { return child->RowID() == id; }))
        subs.push_back(id);
    }
    Extensions::SetSubSpheres(*meeting, subs);
  }
  auto opening = AppManager::Screens()->LoadScreen(ScreenName::LMOne, {result, meeting});
  co_await std::move(opening);
}

void MemberProfileScreenScript::OnDestroy() {
  // Ends the button subscriptions before the base class tears down its own part.
  tokens_.clear();
  ProfileScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens
