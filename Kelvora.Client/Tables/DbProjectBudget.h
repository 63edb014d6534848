// DbProjectBudget: one row of table "pb", a budget line of a project with its costs, payment
// and contract data, linked to the deliverables it concerns. The client only reads budget lines
// and changes their descriptions, deliverable links, permission set and status; the cost,
// payment and contract columns are carried from JSON to the tuple unchanged. The columns, the
// tuple and the JSON form come from the generated base; this class adds the child-row role and
// the permission-set search.
//
//   auto lines = co_await project->ProjectBudgetList()->TypedGetActive();
//   lines[0]->SetShortDesc("Tools");              // one column update when live
//   lines[0]->DeliverableIDList()->Add(deliverableKey);
//
// Rows come from the reader (DbRow::CreateForReading) and are held as std::shared_ptr; the
// parent project is held weakly. Not locked: setters raise their events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"
#include "Kelvora.Client/Tables/Generated/DbProjectBudgetBase.h"

namespace Kelvora::Client::Tables {

class DbProjectBudget final : public DbProjectBudgetBase,
                              public virtual IDbChildOf<DbProjectMaster>,
                              public virtual IOptionallyPermissioned {
 public:
  explicit DbProjectBudget(Passkey key) : DbProjectBudgetBase(key) {}

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectBudgetBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectBudgetBase::SetNum(value); }
  [[nodiscard]] std::optional<std::int64_t> PermissionsID() const override { return permissionsID; }
  void SetPermissionsID(std::optional<std::int64_t> value) override { DbProjectBudgetBase::SetPermissionsID(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectBudgetBase::SetDbParent(value); }

};

}  // namespace Kelvora::Client::Tables
