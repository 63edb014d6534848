/*
 * Links a project to a need and forwards permission searches to the project, through its needs
 * list when there is one. The held need is stored typed and handed out as a master row.
 */
#include "Kelvora.Client/Tables/DbProjectNeeds.h"

#include <typeinfo>
#include <utility>

#include "Kelvora.Client/Tables/DbNeedMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectNeeds::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->ProjectNeedsList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbProjectNeeds::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->ProjectNeedsList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A project without lists answers as its list would: the list's column, then the project.
  if (pid == -1) {
    // A null column leaves pid at -1, so the project below fills in its permissionsID; a column of
    // 12 makes pid 12, which the project then keeps.
    if (auto id = parent->ProjectNeedsPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

std::shared_ptr<IDbMasterParent> DbProjectNeeds::ReferenceRow() const {
  return std::dynamic_pointer_cast<IDbMasterParent>(referenceRow_);
}

void DbProjectNeeds::SetReferenceRow(std::shared_ptr<IDbMasterParent> value) {
  if (!value) {
    referenceRow_.reset();
    return;
  }
  auto need = std::dynamic_pointer_cast<DbNeedMaster>(value);
  // Thrown before the assignment, so a wrong row type leaves the held need in place.
  if (!need) throw std::bad_cast();
  referenceRow_ = std::move(need);
}

std::type_index DbProjectNeeds::ReferenceType() const { return typeid(DbNeedMaster); }

}  // namespace Kelvora::Client::Tables
