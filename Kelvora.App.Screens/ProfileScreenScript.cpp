/*
 * Shows one role in two stages: the body and title are awaited, while the photo follows in a task
 * of its own. PhotoStep holds the screen weakly between its stages and enables the button only
 * once a click has a handler.
 */
#include "Kelvora.App.Screens/ProfileScreenScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMembershipTypes.h"
#include "Platform/Async/Async.h"
#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::Screens {

// A person called Ann gives "Ann's"; an organisation "Choir" of type "Club" gives "Choir" and
// "Club" on two lines. A missing membership is treated as a person, and a type without a name
// leaves the second line empty.
std::string ProfileScreenScript::TitleInsert(const Client::Tables::DbMemberData& data,
                                             const Client::Tables::DbMemberRoleMaster& role) {
  const auto membership = Extensions::GetMembership(data);
  const auto shortName = Extensions::GetShortName(role);
  if (membership && membership->IsOrg()) return shortName + "\n" + membership->Name().value_or("");
  return shortName + "'s";
}

Platform::Task<> ProfileScreenScript::Initialize(std::shared_ptr<Client::Tables::DbMemberData> data,
                                                 std::shared_ptr<Client::Tables::DbMemberRoleMaster> role) {
  // Set before anything is awaited, since SetProfileImage later reads DisplayRole.
  DisplayData = data;
  DisplayRole = role;
  auto body = profileInfo->Initialize(data, role);
  co_await std::move(body);
  AppManager::Screens()->SetScreenTitle(TitleInsert(*data, *role), true);
  Platform::Forget(PhotoStep(std::static_pointer_cast<ProfileScreenScript>(shared_from_this())));
}

Platform::Task<> ProfileScreenScript::SetProfileImage() {
  if (!profileImage) co_return;
  auto loading = Extensions::GetPhotoAsync(DisplayRole, profileImage);
  co_await std::move(loading);
}

Platform::Task<> ProfileScreenScript::PhotoStep(std::weak_ptr<ProfileScreenScript> self) {
  {
    // The strong reference lasts only for the load, which runs as a member coroutine. Afterwards
    // the screen is locked again and its objects are tested, as they may be gone by then.
    const auto screen = self.lock();
    if (!screen) co_return;
    auto loading = screen->SetProfileImage();
    co_await std::move(loading);
  }
  const auto screen = self.lock();
  if (!screen || !screen->Owner() || !screen->profileImage || !screen->profileImage->Owner()) co_return;
  const auto button = screen->profileImage->Owner()->GetComponent<Platform::Button>();
  if (!button) co_return;
  // The handler captures the weak pointer: a strong one would make the screen own a subscription
  // that owns the screen.
  screen->clickToken_ = button->OnClick().Subscribe([self] {
    if (const auto shown = self.lock()) shown->OnProfileImageClicked();
  });
  button->SetInteractable(true);
}

void ProfileScreenScript::OnDestroy() { clickToken_.Reset(); }

}  // namespace Kelvora::App::Screens
