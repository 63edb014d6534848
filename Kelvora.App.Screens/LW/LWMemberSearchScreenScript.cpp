/*
 * Lets a member look for people to add to one project and hands the person picked on to the
 * invitation screen. Loading takes the project off the front of the arguments, leaves the rest to
 * the base screen, then reads the active members into the set that decides which tiles can be
 * picked. GetReturnData puts the project back in front, matching the order that loading expects.
 * Coroutines hold the screen weakly while suspended and look it up again before touching its
 * members.
 */
#include "Kelvora.App.Screens/LW/LWMemberSearchScreenScript.h"

#include <optional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens::LW {

using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using UI::PersonIcons::MemberIconScript;

Platform::Task<> LWMemberSearchScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  // The base makes the unsent connection, which reads the project.
  project_ = Extensions::Extract<ProjectPtr>(data, 0);
  inviteScript_ = Owner()->GetComponent<SearchInviteScript>();
  // The base counts its arguments from 0, so the project is cut off first: {project, connection,
  // tiles, text} goes on as {connection, tiles, text}.
  const Data::Args rest(Extensions::GetRange(std::vector<Data::Arg>(data.begin(), data.end()), 1));
  auto loading = SearchScreenBaseScript::OnScreenLoaded(rest);
  co_await std::move(loading);
  if (self.expired()) co_return;

  // Every tile set-up asks GetInteractable: the members are known before the first tile.
  auto reading = project_->ProjectMembersList()->TypedGetActive();
  const auto members = co_await std::move(reading);
  const auto screen = self.lock();
  if (!screen) co_return;
  projectMemberIDs_.clear();
  for (const auto& member : members) projectMemberIDs_.insert(member->MemberRoleID());

  // Any tiles made while the base was loading were judged before the ids were read, so the tiles
  // are made again now that the set is filled.
  RecreateIcons();
  if (projectNameText) {
    projectNameText->SetText(UI::KVText::Literal(project_->Name().value_or("")));
    if (const auto button = projectNameText->GetComponentInParent<Platform::Button>()) {
      tokens_.push_back(button->OnClick().Subscribe([self] {
        const auto alive = self.lock();
        if (!alive) return;
        Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LWProject, {Data::Arg(alive->Project())}));
      }));
    }
  }
}

// Needs project_ and a signed-in member. With a project owner of role id 7, a searcher with id 7
// gets a request whose requestee is None; a searcher with id 9 gets a suggestion with None as the
// first suggestee and 7 as the second.
LWMemberSearchScreenScript::ConnectionPtr LWMemberSearchScreenScript::CreateConnection() {
  ConnectionPtr connection;
  if (project_->MemberRoleID() == AppManager::Members()->Current()->MemberRoleID()) {
    auto request = Client::DbRow::Create<DbRequestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
    request->SetRequesteeMRID(DbMemberRoleMaster::None);
    connection = request;
  } else {
    // The searcher suggests that the owner and the invitee connect; the invitee is filled in
    // when the invitation is sent.
    auto suggestion = Client::DbRow::Create<DbSuggestedConnectionsMaster>(Client::DbStatusMasterKeys::Active);
    suggestion->SetSuggestee1MRID(DbMemberRoleMaster::None);
    suggestion->SetSuggestee2MRID(project_->MemberRoleID());
    connection = suggestion;
  }
  connection->SetFeatureMasterID(DbProjectMaster::TableFeatureID);
  connection->SetFeatureID(project_->RowID());
  connection->SetESRBRating(project_->ESRBRating());
  connection->SetReason(project_->Reason());
  if (const auto& spheres = project_->SphereList()) connection->SphereList()->Populate(spheres->Snapshot());
  return connection;
}

void LWMemberSearchScreenScript::SetUpMemberIcon(MemberIconPtr icon) {
  // The handler goes with the tile's snapshot to the back stack: it finds the screen the tile
  // is shown on at click time rather than holding this one.
  icon->AddOnClick([](const std::shared_ptr<MemberIconScript>& tile) {
    if (!tile || !tile->Owner()) return;
    const auto screen = tile->Owner()->GetComponentInParent<LWMemberSearchScreenScript>();
    if (screen) screen->OpenInvitation(Data::Arg(tile->Result));
  });
}

void LWMemberSearchScreenScript::OpenInvitation(Data::Arg invitee) {
  // The invitation screen reads these by position: project 0, connection 1, invitee 2.
  Platform::Forget(AppManager::Screens()->LoadScreen(
      ScreenName::LWMemberSearchProfile, {Data::Arg(project_), Data::Arg(Connection()), std::move(invitee)}));
}

// The set stays empty until the load has read the members, so up to then this answers true for
// each icon.
bool LWMemberSearchScreenScript::GetInteractable(const UI::PersonIcons::PersonIconScript& icon) {
  return !projectMemberIDs_.contains(icon.ID());
}

std::vector<Data::Arg> LWMemberSearchScreenScript::GetReturnData() {
  auto data = SearchScreenBaseScript::GetReturnData();
  data.insert(data.begin(), Data::Arg(project_));
  return data;
}

Platform::Task<LWMemberSearchScreenScript::Rows> LWMemberSearchScreenScript::SearchKelvora() {
  const auto self = Self();
  // Taken before the base search, so that growth shows whether it added tiles: going from 12 to 15
  // passes true to CheckInvite, staying at 12 passes false.
  const auto before = Icons().size();
  auto searching = SearchScreenBaseScript::SearchKelvora();
  auto rows = co_await std::move(searching);
  std::optional<Platform::Task<>> checking;
  {
    // The strong references end with this block, so the check is awaited without this coroutine's
    // own locks keeping the screen or the invite script alive; the optional carries the task out
    // of the block. With either of them gone, the rows found are returned without the check.
    const auto screen = self.lock();
    const auto invite = screen ? inviteScript_.lock() : nullptr;
    if (!invite) co_return rows;
    checking.emplace(invite->CheckInvite(Icons().size() > before, Search(), rows));
  }
  co_await std::move(*checking);
  co_return rows;
}

void LWMemberSearchScreenScript::ResetResults() {
  if (const auto invite = inviteScript_.lock()) invite->ResetResults();
  SearchScreenBaseScript::ResetResults();
}

void LWMemberSearchScreenScript::OnDestroy() {
  project_.reset();
  projectMemberIDs_.clear();
  SearchScreenBaseScript::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LW
