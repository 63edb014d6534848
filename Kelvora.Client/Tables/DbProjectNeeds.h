// DbProjectNeeds: one row of table "pn", the link of a project to one need. The link is a
// reference child: besides its parent (the project) it names the need it refers to (needID) and
// holds that need once loaded (ReferenceRow). It has no permission set of its own: it is judged
// through the project's needs list and the project. The columns, the tuple and the JSON form
// come from the generated base; this class adds the child-row and reference roles.
//
//   auto link = DbRow::Create<DbProjectNeeds>(DbStatusMasterKeys::Active);
//   link->SetNeedID(need->RowID());
//   co_await project->ProjectNeedsList()->Add(link);
//   auto loaded = co_await client.GetReference<DbNeedMaster>(link);   // from memory once held
//
// Rows are made through DbRow::Create / CreateForReading and held as std::shared_ptr; the
// parent project is held weakly, the loaded need strongly. Not locked: setters raise their
// events on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <typeindex>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IDbReferenceChild.h"
#include "Kelvora.Client/Tables/Generated/DbProjectNeedsBase.h"

namespace Kelvora::Client::Tables {

class DbNeedMaster;

class DbProjectNeeds final : public DbProjectNeedsBase,
                             public virtual IDbReferenceChildOf<DbNeedMaster>,
                             public virtual IDbChildOf<DbProjectMaster> {
 public:
  explicit DbProjectNeeds(Passkey key) : DbProjectNeedsBase(key) {}

  // The loaded need, or null until set; stored without any check or event.
  [[nodiscard]] std::shared_ptr<DbNeedMaster> TypedReferenceRow() const override { return referenceRow_; }
  void SetTypedReferenceRow(std::shared_ptr<DbNeedMaster> value) override { referenceRow_ = std::move(value); }
  // The need's key: needID. Setting NeedID later does not clear a need already held.
  [[nodiscard]] std::int64_t ReferenceID() const override { return needID; }
  // The same need as a master row; null until set.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> ReferenceRow() const override;
  // Accepts a DbNeedMaster or null; a row of another table throws std::bad_cast and leaves the
  // held need unchanged.
  void SetReferenceRow(std::shared_ptr<IDbMasterParent> value) override;
  // The class DbNeedMaster.
  [[nodiscard]] std::type_index ReferenceType() const override;

  [[nodiscard]] std::int64_t ParentID() const override { return parentID; }
  void SetParentID(std::int64_t value) override { DbProjectNeedsBase::SetParentID(value); }
  [[nodiscard]] std::int32_t Num() const override { return num; }
  void SetNum(std::int32_t value) override { DbProjectNeedsBase::SetNum(value); }
  void SetDbParent(const std::shared_ptr<IDbParent>& value) override { DbProjectNeedsBase::SetDbParent(value); }

  // The parent project's ProjectNeedsList, or null without a parent.
  [[nodiscard]] std::shared_ptr<IDbList> ParentList() const override;
  // Without a parent null; otherwise the project's needs list answers (projectNeedsPID when pid
  // is -1, then the project's permissionsID); a settled pid passes through unchanged.
  [[nodiscard]] std::shared_ptr<IDbMasterParent> GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool fromDbList) override;

 private:
  std::shared_ptr<DbNeedMaster> referenceRow_;
};

}  // namespace Kelvora::Client::Tables
