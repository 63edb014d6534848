/*
 * Shows a found member's profile with the suggestion's sphere options and passes the member's id
 * back on request. The role is read first because the account is read from it, and the options are
 * bound to the suggestion before their fields are filled.
 */
#include "Kelvora.App.Screens/LC/LCTwoProfileScreenScript.h"

#include <cstdint>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

Platform::Task<> LCTwoProfileScreenScript::OnScreenLoaded(const Data::Args& data) {
  const auto self = Self();
  auto loading = ConnectionProfileScreenScript::OnScreenLoaded(data);
  co_await std::move(loading);
  if (self.expired()) co_return;

  auto readingRole = AppManager::Members()->GetRole(MemberResult()->ID());
  const auto role = co_await std::move(readingRole);
  auto readingAccount = Extensions::GetData(*role);
  const auto account = co_await std::move(readingAccount);
  std::optional<Platform::Task<>> showing;
  {
    const auto screen = self.lock();
    if (!screen) co_return;
    if (profileInfo) showing.emplace(profileInfo->Initialize(account, role));
  }
  if (showing) co_await std::move(*showing);
  const auto screen = self.lock();
  if (!screen) co_return;
  DisplayRole(*role);
  if (options) {
    options->Initialize(Connection());
    options->UpdateFieldsFromData();
  }
}

Platform::Task<bool> LCTwoProfileScreenScript::OnScreenCleanup(ScreenName nextScreen, bool) {
  // The direction of the move is ignored: going back to LCTwo keeps the ids because its slots may
  // hold them.
  if (nextScreen != ScreenName::LCTwo) AppManager::Members()->ClearTempIDs();
  co_return true;
}

void LCTwoProfileScreenScript::OnConnectButtonClicked() {
  const auto& result = MemberResult();
  if (!result) return;
  // Queued before GoBack starts the move. LCTwo extracts a std::int64_t, hence the cast to exactly
  // that type.
  AppManager::Screens()->AddScreenLoadSendData({static_cast<std::int64_t>(result->ID())});
  Platform::Forget(AppManager::Screens()->GoBack());
}

}  // namespace Kelvora::App::Screens::LC
