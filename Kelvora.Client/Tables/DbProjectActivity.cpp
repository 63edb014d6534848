/*
 * Places an activity under its task, so the parent here is a DbProjectTasks row and not a master
 * itself.
 */
#include "Kelvora.Client/Tables/DbProjectActivity.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectActivity::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbProjectTasks::ProjectActivityList);
}

// initialType is handed on unchanged, so the search still knows which row type it began with after
// leaving this row.
std::shared_ptr<IDbMasterParent> DbProjectActivity::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                       bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectTasks::ProjectActivityList,
                                          &DbProjectTasks::ProjectActivityPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
