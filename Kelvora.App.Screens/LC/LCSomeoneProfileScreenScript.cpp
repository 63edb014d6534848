/*
 * Loads a member's profile beside an unsent connection request and sends that request on demand.
 * Loading goes from the base class to the account and role, then to the views, and last to the
 * spheres the two roles share already. The options are subscribed to after that, so the first
 * button update knows the shared spheres. Coroutines hold the screen weakly and test it after an
 * await before touching its members again.
 */
#include "Kelvora.App.Screens/LC/LCSomeoneProfileScreenScript.h"

#include <algorithm>
#include <utility>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/PendConnectionType.h"
#include "Kelvora.App/Data/SendDisplayInfo.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IPopupManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/Popups/MessagePopupScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMemberData;
using Client::Tables::DbMemberRoleMaster;

Platform::Task<> LCSomeoneProfileScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  auto loading = ConnectionProfileScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (self.expired()) co_return;

  const auto result = MemberResult();
  std::shared_ptr<DbMemberData> account;
  std::shared_ptr<DbMemberRoleMaster> shown;
  // A null account in argument 2 counts as absent: both values are then read by id and argument 3
  // is not looked at.
  if (Extensions::TryExtract(data, account, 2) && account) {
    shown = Extensions::Extract<std::shared_ptr<DbMemberRoleMaster>>(data, 3);
  } else {
    const auto members = AppManager::Members();
    auto readingAccount = members->GetData(DbMemberRoleMaster::GetMember(result->ID()));
    account = co_await std::move(readingAccount);
    auto readingRole = members->GetRole(result->ID());
    shown = co_await std::move(readingRole);
    // One test covers both reads, because between them the code uses just the local copies of the
    // result and the manager.
    if (self.expired()) co_return;
  }
  member = account;
  role = shown;

  if (options) options->Initialize(Connection());
  auto body = profileInfo ? profileInfo->Initialize(account, shown) : Platform::Task<>::CompletedTask();
  co_await std::move(body);
  if (self.expired()) co_return;
  DisplayRole(*shown);

  // A result without a connection gives the details box a default-built status, so there is no
  // null to handle there.
  const auto state = result->Connection() ? *result->Connection() : Data::ConnectionStatusData{};
  auto boxing = detailsBox ? detailsBox->Initialize(shown, state) : Platform::Task<>::CompletedTask();
  co_await std::move(boxing);
  if (self.expired()) co_return;

  auto reading = Extensions::GetConnectionSpheres(AppManager::Members()->Current(), Connection()->RequesteeMRID());
  const auto spheres = co_await std::move(reading);
  const auto screen = self.lock();
  if (!screen) co_return;
  // An empty list leaves the optional unset, which UpdateConnectButton takes as not connected:
  // completeness alone then decides.
  if (spheres && spheres->Count() > 0) existingConnectionSpheres = spheres->Snapshot();

  if (options) {
    tokens_.push_back(options->OnChanged().Subscribe([self](bool complete) {
      if (const auto s = self.lock()) s->UpdateConnectButton(complete);
    }));
    options->UpdateFieldsFromData();
    UpdateConnectButton(options->GetIsComplete());
  } else {
    UpdateConnectButton(false);
  }
}

void LCSomeoneProfileScreenScript::UpdateConnectButton(bool complete) {
  bool sendable = complete;
  // With shared spheres {1, 2}, asking for {2} hides the button, while {2, 3} shows it because 3
  // is new. An empty or null sphere list has nothing new and hides it too.
  if (sendable && existingConnectionSpheres) {
    const auto& shared = *existingConnectionSpheres;
    const auto asked = Connection()->SphereList() ? Connection()->SphereList()->Snapshot() : std::vector<std::int64_t>{};
    sendable = std::any_of(asked.begin(), asked.end(), [&shared](std::int64_t sphere) {
      return std::find(shared.begin(), shared.end(), sphere) == shared.end();
    });
  }
  if (connectButton) connectButton->SetActive(sendable);
  if (fieldsIncomplete) fieldsIncomplete->SetActive(!sendable);
}

std::vector<Data::Arg> LCSomeoneProfileScreenScript::GetReturnData() {
  auto data = ConnectionProfileScreenScript::GetReturnData();
  // The base's result and request come first, so the account lands at index 2 and the role at 3,
  // where OnScreenLoaded looks for them. Loading with this data needs no reads by id.
  data.emplace_back(member);
  data.emplace_back(role);
  return data;
}

void LCSomeoneProfileScreenScript::OnConnectButtonClicked() { Platform::Forget(Connect(Self())); }

// Static with a weak reference, so a send in progress does not keep the screen alive. The strong
// pointer lives in the inner block just long enough to copy what the later steps need.
Platform::Task<> LCSomeoneProfileScreenScript::Connect(std::weak_ptr<LCSomeoneProfileScreenScript> self) {
  std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> request;
  std::shared_ptr<UI::FieldScript> field;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    request = screen->Connection();
    field = screen->SendDisplayInfoField();
  }
  auto sending = AppManager::Popups()->ShowLoading(AppManager::Members()->Send(request), true);
  (void)co_await std::move(sending);
  if (self.expired() || !field) co_return;

  auto reading = field->GetField();
  const auto row = co_await std::move(reading);
  if (self.expired()) co_return;
  const auto texts = row->GetJsonValue<Data::SendDisplayInfo>();
  auto popup = AppManager::Popups()->Show<UI::Popups::MessagePopupScript>();
  // The callback captures nothing of the screen, so it still works if the screen is gone when the
  // popup calls it.
  popup->Initialize(texts.MessageTitle().value_or(""), texts.GetMessage(Data::PendConnectionType::Request, 1), [] {
    const auto screens = AppManager::Screens();
    Platform::Forget(screens->LoadScreen(screens->LastHomeScreen(), ScreenName::LCSomeone, {}));
  });
}

void LCSomeoneProfileScreenScript::OnDestroy() {
  tokens_.clear();
  member.reset();
  role.reset();
  ConnectionProfileScreenScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LC
