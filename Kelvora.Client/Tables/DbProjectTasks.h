// DbProjectTasks: one row of table "pt", a task towards a deliverable: texts, dates, costs and
// times, the member roles and documents it involves, and a checklist of action items in one
// jsonb[] column. It is the parent of the activity logged on it. The columns, the tuple and the
// JSON form come from the generated base; this class adds the child-row role under its
// deliverable, display order and AddActionItem; the activity list (ProjectActivityList, built on
// first use) comes from the generated base.
// The deliverable's completion cascade watches ActionItemsList, ResponsibleMRIDList and DocList.
//
//   auto task = DbProjectTasks::Create(client, DbStatusMasterKeys::Active);   // activity list built
//   co_await deliverable->ProjectTasksList()->Add(task);                       // numbered, counted
//   task->AddActionItem("Draft the plan");                  // ID one above the largest, not done
//   task->ActionItemsList()->Set(0, task->ActionItemsList()->Get(0).SetDone(true));
//
// Rows are made through Create / DbRow::CreateForReading and held as std::shared_ptr; the parent
// deliverable is held weakly. Not locked: setters raise their events on the calling thread; the
// array columns lock their own contents.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbOrderedChild.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/ActionItem.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/Generated/DbProjectTasksBase.h"

namespace Kelvora::Client {
class KelvoraClient;
}  // namespace Kelvora::Client

namespace Kelvora::Client::Tables {

class DbProjectTasks final : public DbProjectTasksBase,
                             public virtual IDbChildOf<DbProjectDeliverables>,
                             public virtual IDbOrderedChild,
                             public virtual IDbParent,
                             public virtual IOptionallyPermissioned {
 public:
  using ActionItem = Tables::ActionItem;

  explicit DbProjectTasks(Passkey key) : DbProjectTasksBase(key) {}

  // A new task: the status, Initialize, name empty, last change now, then its activity list
  // built on `client`.
  [[nodiscard]] static std::shared_ptr<DbProjectTasks> Create(KelvoraClient& client, DbStatusMasterKeys status);

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectTasksBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectTasksBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectTasksBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectTasksBase::SetDbParent(value); }

  // Appends ActionItem(id, itemName, false) with Add; id is 0 for an empty list, else one above
  // the largest ID present. Adds through here are serialised per task, so two on different
  // threads never share a number. InvalidOperationException, nothing added, when an item
  // already holds the largest ID (2147483647).
  void AddActionItem(std::string itemName);

  // The index of this task's number in the deliverable's projectTasksOrderList: -1 when it is
  // not there, 0 without a parent deliverable.
  [[nodiscard]] std::int32_t DisplayPosition() const override;
  // Moves the number in that order list to `value` (Move's out-of-range errors for a missing
  // number or a bad position); nothing without a parent deliverable.
  void SetDisplayPosition(std::int32_t value) override;

 private:
  // Held across the numbering and the Add of AddActionItem (and so across the list's events).
  std::mutex addItemLock_;
};

}  // namespace Kelvora::Client::Tables
