#include "Kelvora.Client/Tables/DbProjectTasks.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbProjectTasks> DbProjectTasks::Create(KelvoraClient& client, DbStatusMasterKeys status) {
  auto task = DbRow::Create<DbProjectTasks>(status);
  task->CreateDbLists(client);
  return task;
}

void DbProjectTasks::AddActionItem(std::string itemName) {
  const auto& items = actionItemsList;
  // Not the list's own lock: the list's events (and the cascade behind them) run inside this
  // hold, and the cascade must be free to take its counter lock without holding a list lock.
  std::lock_guard hold(addItemLock_);
  std::int32_t id = 0;
  for (const auto& item : items->Snapshot()) {
    if (item.ID() == std::numeric_limits<std::int32_t>::max()) {
      throw Platform::InvalidOperationException(
          Platform::Format("No action item ID is left above {0}.", std::numeric_limits<std::int32_t>::max()));
    }
    id = std::max(id, item.ID() + 1);
  }
  items->Add(ActionItem(id, std::move(itemName), false));
}

std::int32_t DbProjectTasks::DisplayPosition() const {
  auto parent = DbParent();
  return DisplayPositionIn(parent ? parent->ProjectTasksOrderList().get() : nullptr, num);
}

void DbProjectTasks::SetDisplayPosition(std::int32_t value) {
  auto parent = DbParent();
  MoveDisplayPosition(parent ? parent->ProjectTasksOrderList().get() : nullptr, num, value);
}

}  // namespace Kelvora::Client::Tables
