/*
 * Resolves a photo row's list and permission master through its need, using the same photos getter
 * for both.
 */
#include "Kelvora.Client/Tables/DbNeedPhotos.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbNeedMaster.h"

namespace Kelvora::Client::Tables {

// DbNeedMaster must be a complete type for this member pointer, which is why its header is
// included here.
std::shared_ptr<IDbList> DbNeedPhotos::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbNeedMaster::NeedPhotosList);
}

std::shared_ptr<IDbMasterParent> DbNeedPhotos::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                  bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbNeedMaster::NeedPhotosList,
                                          &DbNeedMaster::NeedPhotosPID, initialType, pid);
}

}  // namespace Kelvora::Client::Tables
