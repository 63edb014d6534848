/*
 * Hands the chosen contact to the profile screen as argument 2, behind the search screen's project
 * and connection; without a search screen it completes at once and loads nothing.
 */
#include "Kelvora.App.Screens/LW/LWMemberSearchInviteScript.h"

#include <utility>

#include "Kelvora.App/Shell/AppManager.h"

namespace Kelvora::App::Screens::LW {

Platform::Task<> LWMemberSearchInviteScript::OnSelectContact(std::shared_ptr<Data::DeviceContact> contact) {
  const auto screen = SearchScript();
  if (!screen) return Platform::Task<>::CompletedTask();
  return AppManager::Screens()->LoadScreen(
      ScreenName::LWMemberSearchProfile,
      {Data::Arg(screen->Project()), Data::Arg(screen->Connection()), Data::Arg(std::move(contact))});
}

}  // namespace Kelvora::App::Screens::LW
