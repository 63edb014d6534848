/*
 * Collects the activities of a project by walking from deliverables to tasks to activities, then
 * looks up the members who logged them and shows one selectable row per activity. The project
 * overload does the loading in that order, stores the search results and passes the activities to
 * the base class. The row overload restores the toggle state and subscribes to it, then fills in
 * the texts. The selection lives on the list's component, where the row handlers write it before
 * running the refresh.
 */
#include "Kelvora.App/UI/LW/ProjectActivityItemScript.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbRow.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {

using Client::Tables::DbProjectActivity;
using Client::Tables::DbProjectDeliverables;
using Client::Tables::DbProjectTasks;

Platform::Task<> ProjectActivityItemScript::Initialize(ParentPtr project, FieldPtr infoField,
                                                       RefreshAction refreshDisplay) {
  if (!project) throw Platform::ArgumentNullException("project");
  // Keeps the component's memory valid across the awaits; the Exists() checks after them stop the
  // build once its object is destroyed.
  const auto self = std::static_pointer_cast<ProjectActivityItemScript>(shared_from_this());
  // The tasks are held until the activities are read: an activity reaches its task weakly.
  auto gathering = Extensions::SelectMany(
      project->ProjectDeliverablesList()->TypedGetActive(),
      [](const std::shared_ptr<DbProjectDeliverables>& deliverable) {
        // SelectMany joins the answers into one flat list, so the next step sees tasks without
        // regard to their deliverable.
        return deliverable->ProjectTasksList()->TypedGetActive();
      });
  const auto tasks = co_await std::move(gathering);
  if (!self->Exists()) co_return;
  auto reading = Extensions::Select(tasks, [](const std::shared_ptr<DbProjectTasks>& task) {
    return task->ProjectActivityList()->TypedGetActive();
  });
  const auto lists = co_await std::move(reading);
  if (!self->Exists()) co_return;
  std::vector<ActivityPtr> activities;
  // There is one list per task, and a task without activities adds nothing.
  for (const auto& list : lists) activities.insert(activities.end(), list.begin(), list.end());
  // Each member once, however many activities it logged.
  std::vector<std::int64_t> ids;
  // Activities logged by roles 3, 8, 3 give the ids 3, 8, so the search names each role once.
  for (const auto& activity : activities)
    if (std::find(ids.begin(), ids.end(), activity->MemberRoleID()) == ids.end())
      ids.push_back(activity->MemberRoleID());
  auto searching = AppManager::Members()->SearchMembers(std::move(ids));
  const auto results = co_await std::move(searching);
  if (!self->Exists()) co_return;
  // The results must be stored before the base class builds the rows, because the rows take their
  // member names from them.
  SetMemberResults(results);
  co_await ActivityItemScript::Initialize(std::move(project), std::move(infoField), std::move(refreshDisplay),
                                          std::move(activities));
}

Platform::Task<> ProjectActivityItemScript::Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) {
  const auto activity = Item();
  if (const auto toggle = GetComponent<Platform::Toggle>()) {
    // Showing the stored selection is not a user's pick, so the toggle is set without notifying; a
    // notification could run the refresh during the build. The rows are compared through
    // DbRow::Equals, not by pointer.
    toggle->SetIsOnWithoutNotify(Client::DbRow::Equals(activity.get(), baseRow->Selected().get()));
    const Platform::ObjectHandle<ProjectActivityItemScript> list = baseRow;
    *toggleToken_ = toggle->OnValueChanged().Subscribe([list, activity, refreshDisplay](bool on) {
      const auto alive = list.Get();
      // Off events are dropped, so the previous selection stands until another row turns on.
      if (!on || !alive) return;
      alive->SetSelected(activity);
      if (refreshDisplay) refreshDisplay();
    });
  }
  // This stands outside the toggle block, so a row without a toggle still shows its texts.
  ShowActivity(baseRow);
  co_return;
}

}  // namespace Kelvora::App::UI::LW
