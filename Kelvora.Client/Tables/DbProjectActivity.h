// DbProjectActivity: one row of table "pa", a stretch of work a member role logged on a task:
// when it started and ended, what was done, what it cost and which of the task's action items
// it completed (their IDs). The columns, the tuple and the JSON form come from the generated
// base; this class adds the child-row role under its task and the permission-set search.
//
//   auto activity = DbRow::Create<DbProjectActivity>(DbStatusMasterKeys::Active);   // started now
//   activity->SetMemberRoleID(roleKey);
//   co_await task->ProjectActivityList()->Add(activity);
//   activity->SetEndTime(Platform::DateTime::Now());
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the parent
// task is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbProjectActivityBase.h"

namespace Kelvora::Client::Tables {

class DbProjectActivity final : public DbProjectActivityBase,
                                public virtual IDbChildOf<DbProjectTasks>,
                                public virtual IOptionallyPermissioned {
 public:
  explicit DbProjectActivity(Passkey key) : DbProjectActivityBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectActivityBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectActivityBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectActivityBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectActivityBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables
