/*
 * Loads the sign-up form with a member's two rows, either those handed in or a fresh temporary
 * pair, and passes the same pair on when the form is confirmed. The fields are given their rows
 * before Initialize runs.
 */
#include "Kelvora.App.Screens/SignUpScreenScript.h"

#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.App/UI/ReturnDataScript.h"
#include "Kelvora.Client/DbStatusMasterKeys.h"

namespace Kelvora::App::Screens {

Platform::Task<> SignUpScreenScript::OnScreenLoaded(const Data::Args& data) {
  DataPtr account;
  if (Extensions::TryExtract(data, account, 0) && account) {
    newData = std::move(account);
    newRole = Extensions::Extract<RolePtr>(data, 1);
    auto populating = PopulateFields(newData, newRole);
    co_await std::move(populating);
  } else {
    newData = AppManager::Members()->CreateTempData(newRole, Client::DbStatusMasterKeys::Inactive);
    for (const auto& field : fields) field->SetMember(newData, newRole);
  }
  // The lambda copies both pointers now, so it has to be set after newData and newRole have their
  // values for this visit.
  Owner()->AddComponent<UI::ReturnDataScript>()->SetReturnData(
      [data = newData, role = newRole]() -> std::vector<Data::Arg> { return {data, role}; });
  Initialize();
}

Platform::Task<> SignUpScreenScript::OnConfirm() {
  auto loading = AppManager::Screens()->LoadScreen(ScreenName::WelcomeNewMember, {newData, newRole});
  co_await std::move(loading);
}

}  // namespace Kelvora::App::Screens
