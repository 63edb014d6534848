// The member manager's part in navigation: the home-screen trim of its maps.
#include <algorithm>
#include <mutex>

#include "Kelvora.App/MemberManager.h"
#include "Kelvora.App/Settings.h"

namespace Kelvora::App {

using DbMemberRoleMaster = AppManager::MemberManager::DbMemberRoleMaster;

// Trims only on arrival at a home screen; on other screens the maps stay as they are.
Platform::Task<> AppManager::MemberManager::OnScreenLoaded(const Data::Args& /*data*/) {
  const auto screen = Screens()->CurrentScreen();
  if (std::ranges::find(Settings::HomeScreens, screen) == Settings::HomeScreens.end()) {
    return Platform::Task<>::CompletedTask();
  }
  // Read once, so both maps are trimmed for the same role even if the sign-in changes meanwhile.
  const auto current = currRoleID_.load();
  auto& state = *state_;
  if (current == DbMemberRoleMaster::None) {
    // Nobody to keep: whatever was browsed goes.
    state.memberDataCache.Clear();
    state.memberRolesCache.Clear();
  } else {
    const auto member = DbMemberRoleMaster::GetMember(current);
    state.memberDataCache.RemoveIf([member](std::int64_t key) { return key != member; });
    // Keys here are role IDs, so each is mapped to its member first: the member's other roles stay
    // too, not just the current one.
    state.memberRolesCache.RemoveIf(
        [member](std::int64_t key) { return DbMemberRoleMaster::GetMember(key) != member; });
  }
  {
    // The results go in both cases, signed in or not, under their own mutex.
    std::lock_guard lock(state.resultsMutex);
    state.memberResultsCache.clear();
  }
  return Platform::Task<>::CompletedTask();
}

// Answers true, so this manager does not cancel a move.
Platform::Task<bool> AppManager::MemberManager::OnScreenCleanup(ScreenName /*nextScreen*/, bool /*onGoBack*/) {
  co_return true;
}

}  // namespace Kelvora::App
