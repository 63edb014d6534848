// The member manager's part in navigation: the home-screen trim of its maps and the responder
// that answers connections on behalf of the service's test accounts.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"

namespace Kelvora::App {

using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;

Platform::Task<> AppManager::MemberManager::OnScreenLoaded(const Data::Args& /*data*/) {
  const auto screen = Screens()->CurrentScreen();
  if (std::ranges::find(Settings::HomeScreens, screen) == Settings::HomeScreens.end()) {
    return Platform::Task<>::CompletedTask();
  }
  const auto current = currRoleID_.load();
  auto& state = *state_;
  if (current == DbMemberRoleMaster::None) {
    // Nobody to keep: whatever was browsed goes.
    state.memberDataCache.Clear();
    state.memberRolesCache.Clear();
  } else {
    const auto member = DbMemberRoleMaster::GetMember(current);
    state.memberDataCache.RemoveIf([member](std::int64_t key) { return key != member; });
    state.memberRolesCache.RemoveIf(
        [member](std::int64_t key) { return DbMemberRoleMaster::GetMember(key) != member; });
  }
  {
    std::lock_guard lock(state.resultsMutex);
    state.memberResultsCache.clear();
  }
  return Platform::Task<>::CompletedTask();
}

bool AppManager::MemberManager::IsTestAccount(const DbMemberRoleMaster& role, const std::string& suffix) {
  if (suffix.empty()) return false;
  const auto& email = role.Email();
  return email && email->ends_with(suffix);
}

bool AppManager::MemberManager::Refuses(const Client::IDbSphereAssociated& connection) {
  const auto spheres = connection.SphereList()->Snapshot();
  const bool refusedSphere = std::ranges::any_of(Settings::BotRefuseSpheres, [&spheres](std::int64_t sphere) {
    return std::ranges::find(spheres, sphere) != spheres.end();
  });
  // The chance is drawn only when the sphere does not decide.
  return refusedSphere || NextChance() < Settings::BotRefuseChance;
}

void AppManager::MemberManager::SetChanceSource(ChanceSource source) {
  std::lock_guard lock(chanceMutex_);
  chance_ = std::move(source);
}

double AppManager::MemberManager::NextChance() {
  std::lock_guard lock(chanceMutex_);
  if (!chance_) {
    auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
    chance_ = [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
  }
  return chance_();
}

namespace {

using Client::DbStatusMasterKeys;

// Whether the test account has yet to answer: its own status is still Sent. An acceptance that
// waits for the other suggestee keeps the suggestion pending, and it is not decided again.
bool Unanswered(const Client::Tables::DbRequestedConnectionsMaster& request) {
  return request.RequesteeStatus() == DbStatusMasterKeys::Sent;
}
bool Unanswered(const Client::Tables::DbSuggestedConnectionsMaster& suggestion, std::int64_t roleID) {
  const auto own =
      roleID == suggestion.Suggestee1MRID() ? suggestion.Suggestee1Status() : suggestion.Suggestee2Status();
  return own == DbStatusMasterKeys::Sent;
}

}  // namespace

Platform::Task<bool> AppManager::MemberManager::OnScreenCleanup(ScreenName nextScreen, bool /*onGoBack*/) {
  if (nextScreen != ScreenName::LCHome) co_return true;
  const auto suffix = Settings::BotEmailSuffix();
  if (suffix.empty()) co_return true;
  auto self = shared_from_this();
  std::vector<std::shared_ptr<DbMemberRoleMaster>> accounts;
  for (auto& role : state_->memberRolesCache.Snapshot()) {
    if (IsTestAccount(*role, suffix)) accounts.push_back(std::move(role));
  }
  std::ranges::sort(accounts, {}, [](const auto& role) { return role->MemberRoleID(); });

  // Each answer is awaited before the next: a later one may depend on what an earlier wrote
  // (an accepted request accepts the other pending connections between the same two roles).
  for (const auto& account : accounts) {
    const auto id = account->MemberRoleID();
    auto requests = co_await Extensions::GetReqIn(*account);
    for (auto& request : requests) {
      if (!Unanswered(*request)) continue;
      const bool refuses = self->Refuses(*request);
      if (refuses) {
        co_await Extensions::Cancel(request, id);
      } else {
        co_await Extensions::Accept(request);
      }
    }
    auto suggestions = co_await Extensions::GetSugIn(*account);
    for (auto& suggestion : suggestions) {
      if (!Unanswered(*suggestion, id)) continue;
      const bool refuses = self->Refuses(*suggestion);
      if (refuses) {
        co_await Extensions::Cancel(suggestion, id);
      } else {
        co_await Extensions::Accept(suggestion, id);
      }
    }
  }
  co_return true;
}

}  // namespace Kelvora::App
