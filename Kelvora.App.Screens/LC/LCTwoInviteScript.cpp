/*
 * Puts invited contacts into the unsent suggestion and carries that suggestion to the profile
 * step. The suggestion record and the screen's slots are kept in parallel: OnSelectContact writes
 * the contact's temporary id to the record, passes it to the slot, and then has the screen check
 * the entry again.
 */
#include "Kelvora.App.Screens/LC/LCTwoInviteScript.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMemberRoleMaster;

Platform::Task<bool> LCTwoInviteScript::OnScreenCleanup(ScreenName nextScreen, bool onGoBack) {
  if (nextScreen == ScreenName::LCTwoProfile) {
    // Queued before the base cleanup runs, while the screen can still be reached.
    if (const auto screen = SearchScript()) AppManager::Screens()->AddScreenLoadSendData({screen->Connection()});
  }
  return SearchInviteScriptOf::OnScreenCleanup(nextScreen, onGoBack);
}

Platform::Task<bool> LCTwoInviteScript::IsValidInviteEmail(std::string email, Rows rawResults) {
  const std::weak_ptr<LCTwoInviteScript> self = std::static_pointer_cast<LCTwoInviteScript>(shared_from_this());
  auto checking = SearchInviteScriptOf::IsValidInviteEmail(std::move(email), std::move(rawResults));
  const bool valid = co_await std::move(checking);
  const auto panel = self.lock();
  if (!valid || !panel || !InviteAddress()) co_return false;
  const auto screen = SearchScript();
  if (!screen) co_return false;
  const auto& address = InviteAddress()->Address;
  const auto& slots = screen->SelectedIcons();
  // Missing slots are passed over, so they do not block an address.
  co_return std::none_of(slots.begin(), slots.end(),
                         [&address](const auto& slot) { return slot && slot->HasContactEmail(address); });
}

void LCTwoInviteScript::ShowResults(bool show) {
  SearchInviteScriptOf::ShowResults(show);
  if (topResultsWindow) topResultsWindow->SetActive(show);
}

Platform::Task<> LCTwoInviteScript::OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) {
  std::weak_ptr<LCTwoScreenScript> weak;
  std::optional<Platform::Task<>> setting;
  {
    const auto screen = SearchScript();
    if (!screen || !contact) co_return;
    weak = screen;
    const auto& suggestion = screen->Connection();
    const auto id = contact->TempMemberRoleID();
    // Suggestee 1 decides alone. With (None, 9) the contact goes first and 9 stays; with (7, None)
    // or (7, 9) it goes second.
    const bool second = suggestion->Suggestee1MRID() != DbMemberRoleMaster::None;
    if (second) {
      suggestion->SetSuggestee2MRID(id);
    } else {
      suggestion->SetSuggestee1MRID(id);
    }
    // The task is started while the screen is locked but awaited after the block, so the wait does
    // not keep the screen alive. A missing slot leaves the optional empty, though the record is
    // already changed.
    if (const auto& slot = screen->SelectedIcons()[second ? 1 : 0]) setting.emplace(slot->SetID(id));
  }
  if (setting) co_await std::move(*setting);
  // The slots changed: the status line and the send button follow.
  std::optional<Platform::Task<>> checking;
  {
    const auto screen = weak.lock();
    if (!screen) co_return;
    checking.emplace(screen->UpdateEntryValid());
  }
  co_await std::move(*checking);
}

}  // namespace Kelvora::App::Screens::LC
