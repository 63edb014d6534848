/*
 * Sorts the active connection rows of the current role into three id lists in one pass, then gives
 * each list to a bar that builds its tiles later. The same pass counts child organisations, which
 * decides whether the create button gets a click handler or is hidden. Subscriptions made on the
 * way are kept in one token list until the component is destroyed.
 */
#include "Kelvora.App.Screens/LC/LCManageAffiliatesScreenScript.h"

#include <string>
#include <utility>

#include "Kelvora.App.Screens/LC/MemberBars.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Async.h"

namespace Kelvora::App::Screens::LC {

using Client::Tables::DbMembershipTypes;

Platform::Task<> LCManageAffiliatesScreenScript::OnScreenLoaded(const Data::Args&) {
  // Held weakly so that the wait below does not keep the screen alive; after it, members may be
  // touched only if this has not expired.
  const std::weak_ptr<LCManageAffiliatesScreenScript> self =
      std::static_pointer_cast<LCManageAffiliatesScreenScript>(shared_from_this());
  const auto members = AppManager::Members();
  const auto me = members->Current();
  if (nameText) nameText->SetText(Extensions::GetFullName(*me));

  auto reading = me->MemberConnectionsList()->TypedGetActive();
  const auto rows = co_await std::move(reading);
  if (self.expired()) co_return;
  std::vector<std::int64_t> people;
  std::vector<std::int64_t> affiliates;
  std::vector<std::int64_t> groups;
  std::int32_t children = 0;
  for (const auto& row : rows) {
    const auto type = row->ToMembershipType();
    const auto membership = members->GetMembership(type);
    // A type without a known membership counts as a person, so its row is still listed.
    if (!membership || !membership->IsOrg()) {
      people.push_back(row->ToMemberRoleID());
      continue;
    }
    if (type == static_cast<std::int32_t>(DbMembershipTypes::Keys::Group)) {
      groups.push_back(row->ToMemberRoleID());
    } else {
      affiliates.push_back(row->ToMemberRoleID());
    }
    // Reached by organisations and groups alone, since people have already continued; an unset
    // flag counts as not a child.
    if (row->IsToChild().value_or(false)) ++children;
  }
  SetUpBar(connectionsBar, connectionsNumberText, std::move(people));
  SetUpBar(affiliatesBar, affiliatesNumberText, std::move(affiliates));
  SetUpBar(groupsBar, groupsNumberText, std::move(groups));

  if (!createGroupButton) co_return;
  const auto membership = Extensions::GetMembership(*members->CurrentData());
  // With a maximum of 3, two children leave the button on and three hide it. An unknown membership
  // hides it too.
  if (membership && children < membership->GroupsActiveMax()) {
    tokens_.push_back(createGroupButton->OnClick().Subscribe(
        [] { Platform::Forget(AppManager::Screens()->LoadScreen(ScreenName::LCCreateGroup)); }));
  } else {
    createGroupButton->Owner()->SetActive(false);
  }
}

void LCManageAffiliatesScreenScript::SetUpBar(const std::shared_ptr<UI::OpenableBarScript>& bar,
                                              const std::shared_ptr<UI::KVText>& numberText,
                                              std::vector<std::int64_t> ids) {
  if (!bar) return;
  // Returns before the count is written or a handler is subscribed, so a hidden bar costs nothing
  // more.
  if (ids.empty()) {
    bar->Owner()->SetActive(false);
    return;
  }
  if (numberText) numberText->SetText(std::to_string(ids.size()));
  // The ids move into the handler, which needs them at the first opening, long after this call has
  // returned.
  tokens_.push_back(FillOnFirstOpen(bar, memberIcon, std::move(ids), [](const MemberTile& tile) {
    tile->AddOnClick(&UI::PersonIcons::MemberIconScript::LoadManage);
  }));
}

// Releases the bar and button handlers before the base class finishes the teardown.
void LCManageAffiliatesScreenScript::OnDestroy() {
  tokens_.clear();
  Component::OnDestroy();
}

}  // namespace Kelvora::App::Screens::LC
