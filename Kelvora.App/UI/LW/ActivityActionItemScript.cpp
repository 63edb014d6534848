/*
 * Runs the checklist on which a user ticks the open action items that an activity completes. The
 * public Initialize first drops outdated IDs from the activity's list, then has the base class
 * build rows for the open items; the protected overload fills a row and ties its toggle to that
 * list. SetActivity must come before Initialize.
 */
#include "Kelvora.App/UI/LW/ActivityActionItemScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/Core/Exceptions.h"

namespace Kelvora::App::UI::LW {

Platform::Task<> ActivityActionItemScript::Initialize(ParentPtr task, FieldPtr infoField,
                                                      RefreshAction refreshDisplay) {
  if (!task) throw Platform::ArgumentNullException("task");
  const auto activity = Activity();
  if (!activity) throw Platform::InvalidOperationException("The checklist has no activity to enter.");
  const auto items = task->ActionItemsList()->Snapshot();
  const auto completed = activity->ActionItemsCompletedList();
  // Back to front, so each removal leaves the positions still to be looked at in place.
  const auto listed = completed->Snapshot();
  // The counter is signed so that the loop can end at -1, which is also where an empty list
  // starts. With [4, 7, 9] and 7 Done, position 1 is removed and 4 is still found at 0.
  for (auto i = static_cast<std::int32_t>(listed.size()) - 1; i >= 0; --i) {
    const auto id = listed[static_cast<std::size_t>(i)];
    const auto found =
        std::find_if(items.begin(), items.end(), [id](const Client::Tables::ActionItem& item) { return item.ID() == id; });
    if (found == items.end() || found->Done()) completed->RemoveAt(i);
  }
  std::vector<int> open;
  // Stores indices into the full list, because the row looks its item up there: [Done, open, open]
  // gives {1, 2}, not {0, 1}.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (!items[i].Done()) open.push_back(static_cast<int>(i));
  co_await ProjectItemScript::Initialize(std::move(task), std::move(infoField), std::move(refreshDisplay),
                                       std::move(open));
}

Platform::Task<> ActivityActionItemScript::Initialize(ScriptPtr baseRow, RefreshAction) {
  const auto items = Parent()->ActionItemsList()->Snapshot();
  if (Item() < 0 || Item() >= static_cast<int>(items.size())) co_return;
  const auto& item = items[static_cast<std::size_t>(Item())];
  if (nameText) nameText->SetText(item.Name().value_or(""));
  // Read from the template, since activity_ is NotCopied and a copied row does not receive it.
  const auto activity = baseRow->Activity();
  if (!checkbox || !activity) co_return;
  const std::int32_t id = item.ID();
  checkbox->SetIsOnWithoutNotify(activity->ActionItemsCompletedList()->Contains(id));
  // The handler holds the activity weakly, so a row does not keep it alive, and it captures the
  // item's ID, which stays right when the list order changes.
  const std::weak_ptr<Client::Tables::DbProjectActivity> weakActivity = activity;
  *toggleToken_ = checkbox->OnValueChanged().Subscribe([weakActivity, id](bool on) {
    const auto entered = weakActivity.lock();
    if (!entered) return;
    const auto list = entered->ActionItemsCompletedList();
    if (on) {
      // Listed once, however often it is ticked.
      if (!list->Contains(id)) list->Add(id);
    } else {
      (void)list->Remove(id);
    }
  });
}

}  // namespace Kelvora::App::UI::LW
