/*
 * Keeps tile states and the send button in step with the chosen spheres and the picked tiles. A
 * tile's toggle leads straight to UpdateConnectButton, while a change of the options first
 * recomputes which tiles can be picked. Tiles, options and the unsent request come from the base
 * class, and the button's state is worked out anew from them at each update.
 */
#include "Kelvora.App.Screens/LC/LCSomeoneScreenScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Kelvora.App.Screens/LC/LCSomeoneInviteScript.h"
#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using UI::PersonIcons::MemberIconScript;

Platform::Task<> LCSomeoneScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  auto loading = LCSearchInviteScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (self.expired()) co_return;
  // The tiles must exist before the button update, which looks for a selected one among them.
  RecreateIcons();
  UpdateConnectButton();
  if (connectButton) {
    tokens_.push_back(connectButton->OnClick().Subscribe([self] { Platform::Forget(Send(self)); }));
  }
}

Platform::Task<> LCSomeoneScreenScript::Send(std::weak_ptr<LCSomeoneScreenScript> self) {
  const auto screen = self.lock();
  if (!screen) co_return;
  // Here the strong pointer stays in the coroutine across the await, so the screen whose member
  // function is running lives until the requests are done.
  auto sending = screen->SendRequests(screen->Connection());
  co_await std::move(sending);
}

void LCSomeoneScreenScript::SetUpIcon(IconPtr icon) {
  LCSearchInviteScreenScript::SetUpIcon(icon);
  // A tile without a toggle cannot change the selection by a tap, so there is nothing to follow.
  if (!icon->HasToggle()) return;
  const auto self = Self();
  tokens_.push_back(icon->RegisterOnToggled([self](bool) {
    if (const auto screen = self.lock()) screen->UpdateConnectButton();
  }));
}

LCSomeoneScreenScript::ConnectionPtr LCSomeoneScreenScript::CreateConnection() {
  auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
  request->SetRequesteeMRID(DbMemberRoleMaster::None);
  return request;
}

void LCSomeoneScreenScript::SetUpMemberIcon(MemberIconPtr icon) {
  OpenPendingOrProfile(icon);
}

bool LCSomeoneScreenScript::GetInteractable(const UI::PersonIcons::PersonIconScript& icon) {
  if (!options || !options->GetIsComplete()) return true;
  // An invited contact's tile is no MemberIconScript, so the cast gives null and the tile stays
  // pickable.
  const auto* member = dynamic_cast<const MemberIconScript*>(&icon);
  if (member == nullptr || !member->Result || !member->Result->Connection()) return true;
  const auto& link = member->Result->Connection()->DbConnection;
  if (!link || link->Status() != Client::DbStatusMasterKeys::Active) return true;
  // Connected already: pickable only for a sphere the connection does not have yet.
  const auto shared = link->SphereConnectionList() ? link->SphereConnectionList()->Snapshot() : std::vector<std::int64_t>{};
  const auto& request = Connection();
  const auto asked = request && request->SphereList() ? request->SphereList()->Snapshot() : std::vector<std::int64_t>{};
  // With a connection in {1, 2}, a request for {1, 2} finds nothing new and returns false, while
  // {2, 5} returns true because of 5. An empty request returns false.
  return std::any_of(asked.begin(), asked.end(), [&shared](std::int64_t sphere) {
    return std::find(shared.begin(), shared.end(), sphere) == shared.end();
  });
}

void LCSomeoneScreenScript::RebindTemplate(Data::PersonIconData& data) {
  LCSearchInviteScreenScript::RebindTemplate(data);
  auto* contact = dynamic_cast<UI::PersonIcons::ContactIconScript::ContactIconData*>(&data);
  // The contact template belongs to the invitation panel and not to this screen, so it is fetched
  // from there, and just for contact data that has lost its template.
  if (contact == nullptr || !contact->TemplateGone()) return;
  const auto invite = std::dynamic_pointer_cast<LCSomeoneInviteScript>(InviteScript());
  if (invite && invite->contactIconTemplate) contact->SetTemplateTile(invite->contactIconTemplate);
}

void LCSomeoneScreenScript::OnOptionsChanged(bool complete) {
  LCSearchInviteScreenScript::OnOptionsChanged(complete);
  // Tiles come before the button, because UpdateConnectButton skips tiles that are not
  // interactable and would otherwise judge them by their old state.
  for (const auto& icon : Icons()) icon->SetInteractable(GetInteractable(*icon));
  UpdateConnectButton();
}

void LCSomeoneScreenScript::UpdateConnectButton() {
  if (!connectButton) return;
  bool picked = false;
  // A tile that stays selected after becoming unpickable does not count, so it cannot keep the
  // button on by itself.
  for (const auto& icon : Icons()) picked = picked || (icon->Interactable() && icon->Selected());
  connectButton->SetInteractable(picked && options && options->GetIsComplete());
}

}  // namespace Kelvora::App::Screens::LC
