/*
 * Lets the member search for organisations, pick some and send them a connection request. The base
 * class runs the search; this class narrows its query to organisations, decides which icons can be
 * picked and keeps the connect button in step. Toggles, option changes and a preselected
 * organisation all end in UpdateConnectButton, and a click goes through Send to the base's
 * SendRequests. Callbacks hold the screen weakly, so a subscription never keeps it alive.
 */
#include "Kelvora.App.Screens/LC/LCFindOrgsScreenScript.h"

#include <utility>

#include "Kelvora.App/Data/ConnectionStatusData.h"
#include "Kelvora.App/Data/ResultWithConnection.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/Condition.h"
#include "Kelvora.Client/Tables/DbMemberData.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbRelationReputationCategories.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

using Client::Condition;
using Client::ConditionOp;
using Client::WhereQueryPtr;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using UI::PersonIcons::MemberIconScript;

Platform::Task<> LCFindOrgsScreenScript::OnScreenLoaded(const Data::Args& data) {
  const std::weak_ptr<LCFindOrgsScreenScript> self =
      std::static_pointer_cast<LCFindOrgsScreenScript>(shared_from_this());
  auto loading = SearchScreenBaseScriptOf::OnScreenLoaded(data);
  co_await std::move(loading);
  // The base's loading may outlast the screen, so no member is touched before this test.
  if (self.expired()) co_return;
  RecreateIcons();
  UpdateConnectButton();
  if (connectButton) {
    tokens_.push_back(connectButton->OnClick().Subscribe([self] { Platform::Forget(Send(self)); }));
  }

  std::shared_ptr<DbMemberRoleMaster> preselected;
  // Argument 3 may carry an organisation to start with. It gets an icon without a search, already
  // selected, and the placeholder makes room for it.
  if (Extensions::TryExtract(data, preselected, 3) && preselected) {
    if (contentAreaPlaceholder) contentAreaPlaceholder->SetActive(false);
    auto creating = Data::ResultWithConnection::Create(AppManager::Members()->Current(), preselected);
    auto result = co_await std::move(creating);
    const auto screen = self.lock();
    if (!screen) co_return;
    auto icon = CreateMemberIcon(std::move(result));
    SetUpMemberIcon(icon);
    icon->SetSelected(true);
    // Worked out again here because the selection was made by code, after the button's first
    // update.
    UpdateConnectButton();
  }
}

Platform::Task<> LCFindOrgsScreenScript::Send(std::weak_ptr<LCFindOrgsScreenScript> self) {
  // Once locked, the pointer keeps the screen alive until the sending has ended. If the screen is
  // already gone, the click does nothing.
  const auto screen = self.lock();
  if (!screen) co_return;
  auto sending = screen->SendRequests(screen->Connection());
  co_await std::move(sending);
}

void LCFindOrgsScreenScript::SetUpIcon(IconPtr icon) {
  SearchScreenBaseScriptOf::SetUpIcon(icon);
  // An icon without a toggle cannot change the selection, so it needs no listener.
  if (!icon->HasToggle()) return;
  const std::weak_ptr<LCFindOrgsScreenScript> self =
      std::static_pointer_cast<LCFindOrgsScreenScript>(shared_from_this());
  tokens_.push_back(icon->RegisterOnToggled([self](bool) {
    if (const auto screen = self.lock()) screen->UpdateConnectButton();
  }));
}

// Makes the request with no requestee named; Send later passes the screen's Connection() to
// SendRequests.
LCFindOrgsScreenScript::ConnectionPtr LCFindOrgsScreenScript::CreateConnection() {
  auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
  request->SetRequesteeMRID(DbMemberRoleMaster::None);
  request->SetWhyConnect(std::string(JoinWhy));
  request->SetReason(static_cast<std::int32_t>(Client::Tables::DbRelationReputationCategories::Keys::Business));
  return request;
}

void LCFindOrgsScreenScript::SetUpMemberIcon(MemberIconPtr icon) {
  OpenPendingOrProfile(icon);
}

// Blocks only organisations the member is already connected to. Icons of another kind, and results
// without connection data, stay open to picking.
bool LCFindOrgsScreenScript::GetInteractable(const UI::PersonIcons::PersonIconScript& icon) {
  const auto* member = dynamic_cast<const MemberIconScript*>(&icon);
  if (member == nullptr || !member->Result || !member->Result->Connection()) return true;
  return !Extensions::IsConnected(member->Result->Connection()->Status);
}

void LCFindOrgsScreenScript::OnOptionsChanged(bool complete) {
  SearchScreenBaseScriptOf::OnOptionsChanged(complete);
  // The icons come before the button, because UpdateConnectButton reads their interactable state.
  for (const auto& icon : Icons()) icon->SetInteractable(GetInteractable(*icon));
  UpdateConnectButton();
}

void LCFindOrgsScreenScript::UpdateConnectButton() {
  if (!connectButton) return;
  bool picked = false;
  // A selected icon that has been disabled does not count: with one such icon and nothing else
  // selected, the button stays off.
  for (const auto& icon : Icons()) picked = picked || (icon->Interactable() && icon->Selected());
  connectButton->SetInteractable(picked && options && options->GetIsComplete());
}

Platform::Task<WhereQueryPtr> LCFindOrgsScreenScript::MakeSearchQuery() {
  auto making = SearchScreenBaseScriptOf::MakeSearchQuery();
  auto query = co_await std::move(making);
  // A null query from the base is passed on as null, not widened into a search for all
  // organisations.
  if (!query) co_return nullptr;
  // Both conditions are joined to the base query with "and", so they can only narrow what it
  // finds.
  const auto orgsOnly = Client::Tables::DbMemberData::GetRoleQuery() & AppManager::Members()->MemberOrgOnlyCondition();
  co_return query & orgsOnly;
}

// Takes the names by value, so the coroutine owns them for as long as it runs.
Platform::Task<WhereQueryPtr> LCFindOrgsScreenScript::MakeNameQuery(std::vector<std::string> names) {
  // Organisations are searched by name among all members, not only among connections.
  if (names.size() == 1) {
    co_return WhereQueryPtr(std::make_shared<Client::WhereQuery>(
        Condition::Make(Settings::MemberNameColumns(), LikeSearchFormat(names.front()), ConditionOp::ILike)));
  }
  // Each name gets a pattern of its own, matched without regard to case. An empty list also comes
  // this way and gives an empty pattern list.
  std::vector<std::string> patterns;
  for (const auto& name : names) patterns.push_back(LikePattern(name));
  co_return WhereQueryPtr(std::make_shared<Client::WhereQuery>(
      Condition::Create(Settings::MemberNameColumns(), patterns, ConditionOp::ILike, false)));
}

}  // namespace Kelvora::App::Screens::LC
