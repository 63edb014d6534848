#include "Kelvora.App.Screens/SetProfileInfoScreenScript.h"

#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::Screens {

Platform::Task<> SetProfileInfoScreenScript::OnScreenLoaded(const Data::Args& data) {
  const Platform::ObjectHandle<SetProfileInfoScreenScript> self(
      std::static_pointer_cast<SetProfileInfoScreenScript>(shared_from_this()));
  account = Extensions::Extract<DataPtr>(data, 0);
  role = Extensions::Extract<RolePtr>(data, 1);
  auto populating = PopulateFields(account, role);
  co_await std::move(populating);
  if (!self) co_return;
  Initialize();
}

Platform::Task<> SetProfileInfoScreenScript::OnConfirm() {
  // The new password is stored at the valid end of edit that made the two entries match; the
  // stores still on their way finish before the account moves on.
  for (const auto& field : fields) {
    for (const auto& store : field->StoreTasks()) {
      auto pending = store;
      co_await std::move(pending);
    }
  }
  auto loading = AppManager::Screens()->LoadScreen(ScreenName::WelcomeNewMember, {account, role});
  co_await std::move(loading);
}

}  // namespace Kelvora::App::Screens
