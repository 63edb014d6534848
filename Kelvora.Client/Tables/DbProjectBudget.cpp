/*
 * Answers where a budget row hangs in its project and which permission set governs it, by handing
 * its parent and the project's budget accessors to ChildRowSupport.
 */
#include "Kelvora.Client/Tables/DbProjectBudget.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectBudget::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbProjectMaster::ProjectBudgetList);
}

// The unnamed flag is ignored, so callers get the same search for either value.
std::shared_ptr<IDbMasterParent> DbProjectBudget::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                     bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectMaster::ProjectBudgetList,
                                          &DbProjectMaster::ProjectBudgetPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
