// DbPermissionsMaster: one row of table "pm", a permission set: what everyone, a viewer
// connected to the owner and an involved member may do, and four pairs of parallel lists that
// give flags to catalogue roles, relationship types, organisations and single member roles
// (entry i of a flags list belongs to entry i of its id list). The columns, tuple and JSON form
// come from the generated base; this class adds the independent copy.
//
//   auto set = DbRow::Create<DbPermissionsMaster>(DbStatusMasterKeys::Active);   // dated now
//   set->RoleIDList()->Add(12);
//   set->RoleFlagsList()->Add(PermissionsFlags::View);
//   auto copy = templateSet->DeepCopy();   // own lists, not live, no key: insert it as a new set
//
// Rows are made through DbRow::Create / CreateForReading / DeepCopy and held as
// std::shared_ptr. Not locked: setters raise their events on the calling thread; the lists lock
// their own contents; DeepCopy reads the source only.
#pragma once

#include <memory>

#include "Kelvora.Client/Tables/Generated/DbPermissionsMasterBase.h"
#include "TovixTools/IDeepCopyable.h"

namespace Kelvora::Client::Tables {

class DbPermissionsMaster final : public DbPermissionsMasterBase,
                                  public TovixTools::IDeepCopyable<DbPermissionsMaster> {
 public:
  explicit DbPermissionsMaster(Passkey key) : DbPermissionsMasterBase(key) {}

  // A new set with the same rowID value (its key counts as not set, so it can be inserted as a
  // new row), the same flags, lastUpdated and status, and a new list for each array column
  // holding the source's items. The copy is not live and raised no event while it was made.
  [[nodiscard]] std::shared_ptr<DbPermissionsMaster> DeepCopy() const override;
};

}  // namespace Kelvora::Client::Tables
