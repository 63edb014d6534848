/*
 * Turns the member's active project rows into cards in one coroutine: the rows yield a status map
 * and an id list, the ids fetch the projects, and the sorted projects are cloned into cards one at
 * a time. The screen can go away during any await, so it is reached through a weak pointer that is
 * checked again before the scene is touched.
 */
#include "Kelvora.App.Screens/LW/LWViewProjectsScreenScript.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::Screens::LW {

Platform::Task<> LWViewProjectsScreenScript::OnScreenLoaded(const Data::Args&) {
  const std::weak_ptr<LWViewProjectsScreenScript> self =
      std::static_pointer_cast<LWViewProjectsScreenScript>(shared_from_this());
  const auto role = AppManager::Members()->Current();
  const auto memberProjects = role->MemberProjectsList();
  if (memberProjects->ActiveCount() == 0) co_return;

  auto reading = memberProjects->TypedGetActive();
  const auto rows = co_await std::move(reading);
  if (self.expired()) co_return;
  // The member's status by project; a second row of one project keeps the first one's.
  std::map<std::int64_t, Client::DbStatusMasterKeys> statuses;
  std::vector<std::int64_t> ids;
  for (const auto& row : rows) {
    // emplace leaves an existing entry alone and reports false: rows for projects 7, 9, 7 give ids
    // 7, 9, and 7 keeps its first status.
    if (!statuses.emplace(row->ProjectID(), row->Status()).second) {
      Platform::Log::Warning(Platform::Format(
          "LWViewProjects: member role {0} has more than one active row for project {1}; the first is shown.",
          role->MemberRoleID(), row->ProjectID()));
      continue;
    }
    ids.push_back(row->ProjectID());
  }
  if (const auto screen = self.lock(); screen && screen->noneMessage) screen->noneMessage->SetActive(false);

  auto finding = AppManager::Projects()->GetProjects(ids);
  auto projects = co_await std::move(finding);
  std::stable_sort(projects.begin(), projects.end(),
                   [](const auto& a, const auto& b) { return a->LastUpdated() > b->LastUpdated(); });
  for (const auto& project : projects) {
    // Locked anew for each card; OnDestroy resets the template and parent, so these checks also
    // stop the loop after a teardown during the previous card's await.
    const auto screen = self.lock();
    if (!screen || !screen->Exists() || !screen->cardTemplate || !screen->contentTransform) co_return;
    const auto copy = Platform::GameObject::Instantiate(*screen->cardTemplate->Owner(), screen->contentTransform);
    copy->SetActive(true);
    const auto card = copy->GetComponent<UI::LW::ProjectViewScript>();
    // at() throws for an unknown key, so this relies on GetProjects returning only projects whose
    // ids were asked for.
    const auto status = statuses.at(project->RowID());
    auto filling = card->Initialize(project, status);
    co_await std::move(filling);
  }
}

}  // namespace Kelvora::App::Screens::LW
