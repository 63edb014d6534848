/*
 * Waits for the project manager's activity update, builds the task tree for the current member
 * role, then hides either the none message or the tree's panel, depending on whether the tree has
 * rows. After each await the screen is looked up again and the load ends quietly if it is gone.
 */
#include "Kelvora.App.Screens/LW/LWMyTasksScreenScript.h"

#include <utility>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"

namespace Kelvora::App::Screens::LW {

Platform::Task<> LWMyTasksScreenScript::OnScreenLoaded(const Data::Args&) {
  const std::weak_ptr<LWMyTasksScreenScript> self = std::static_pointer_cast<LWMyTasksScreenScript>(shared_from_this());
  auto role = AppManager::Members()->Current();
  auto updating = AppManager::Projects()->UpdateCurrentActivity();
  (void)co_await std::move(updating);
  // The lock ends inside the lambda, so only the tree, not the screen, is held while the tree is
  // being built.
  auto tree = [&]() -> std::shared_ptr<UI::LW::MemberTaskProjectItemScript> {
    const auto screen = self.lock();
    return screen && screen->Exists() ? screen->tasksDisplay : nullptr;
  }();
  if (!tree) co_return;
  auto building = tree->Initialize(std::move(role), nullptr, nullptr);
  co_await std::move(building);
  const auto screen = self.lock();
  if (!screen || !screen->Exists()) co_return;
  if (!tree->Rows().empty()) {
    if (screen->noneMessage) screen->noneMessage->SetActive(false);
  } else if (const auto owner = tree->Owner()) {
    if (const auto panel = owner->Parent()) panel->SetActive(false);
  }
}

}  // namespace Kelvora::App::Screens::LW
