/*
 * Turns the completed IDs stored on an activity into display names and hands them to the base
 * class as row items. The lookup runs once, on the template; the per-row overload then only writes
 * the name its row already holds.
 */
#include "Kelvora.App/UI/LW/CompletedActionItemScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> CompletedActionItemScript::Initialize(ParentPtr activity, FieldPtr infoField,
                                                       RefreshAction refreshDisplay) {
  if (!activity) throw Platform::ArgumentNullException("activity");
  const auto task = activity->DbParent();
  if (!task) throw Platform::InvalidOperationException("The activity is not under a task.");
  // One copy of the task's items serves every lookup below, so all names come from the same state
  // of the list.
  const auto items = task->ActionItemsList()->Snapshot();
  std::vector<std::string> names;
  // The order and any repeats of the ID list carry over: IDs 7, 3, 7 give three rows if the task
  // has both items.
  for (const auto id : activity->ActionItemsCompletedList()->Snapshot()) {
    const auto found =
        std::find_if(items.begin(), items.end(), [id](const Client::Tables::ActionItem& item) { return item.ID() == id; });
    if (found == items.end()) {
      Platform::Log::Warning(Platform::Format(
          "The activity {0} lists the action item {1}, which task {2} no longer has; it is left out.",
          activity->RowID(), id, task->RowID()));
      continue;
    }
    // An item without a name still gets its row.
    names.push_back(found->Name().value_or(""));
  }
  co_await ProjectItemScript::Initialize(std::move(activity), std::move(infoField), std::move(refreshDisplay),
                                       std::move(names));
}

Platform::Task<> CompletedActionItemScript::Initialize(ScriptPtr, RefreshAction) {
  if (nameText) nameText->SetText(Item());
  co_return;
}

}  // namespace Kelvora::App::UI::LW
