/*
 * Lists the activities logged on a task, with their members searched in one request for all rows.
 * The public Initialize loads the activities, collects the member ids, stores the search results
 * and then hands the activities to the base; the protected one shows a row's activity and wires
 * its tap.
 */
#include "Kelvora.App/UI/LW/TaskActivityItemScript.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> TaskActivityItemScript::Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) {
  if (!task) throw Platform::ArgumentNullException("task");
  const auto self = std::static_pointer_cast<TaskActivityItemScript>(shared_from_this());
  auto activities = co_await task->ProjectActivityList()->TypedGetActive();
  if (!self->Exists()) co_return;
  // Each member once, however many activities it logged.
  std::vector<std::int64_t> ids;
  // Activities by members 4, 9, 4 give the ids 4, 9, in order of first appearance.
  for (const auto& activity : activities)
    if (std::find(ids.begin(), ids.end(), activity->MemberRoleID()) == ids.end())
      ids.push_back(activity->MemberRoleID());
  const auto results = co_await AppManager::Members()->SearchMembers(std::move(ids));
  // Checked a second time, since the component can also be destroyed during the member search.
  if (!self->Exists()) co_return;
  // Must precede the base call, so that the results are in place when rows are built.
  SetMemberResults(results);
  co_await ActivityItemScript::Initialize(std::move(task), std::move(infoField), std::move(refreshDisplay),
                                          std::move(activities));
}

Platform::Task<> TaskActivityItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  ShowActivity(baseRow);
  AddLoadButton(ScreenName::LWActivity, {Data::Arg(Item())});
  co_return;
}

}  // namespace Kelvora::App::UI::LW
