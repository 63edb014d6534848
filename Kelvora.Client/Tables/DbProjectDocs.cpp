/*
 * Gives a document row its place in the project's document list and its permission search, both
 * delegated to ChildRowSupport with the project's document accessors.
 */
#include "Kelvora.Client/Tables/DbProjectDocs.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectDocs::ParentList() const {
  // The accessor is passed uncalled, so this line itself never dereferences the parent.
  return ChildRowSupport::ParentList(DbParent(), &DbProjectMaster::ProjectDocsList);
}

std::shared_ptr<IDbMasterParent> DbProjectDocs::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                   bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectMaster::ProjectDocsList,
                                          &DbProjectMaster::ProjectDocsPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
