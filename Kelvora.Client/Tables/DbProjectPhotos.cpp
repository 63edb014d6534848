#include "Kelvora.Client/Tables/DbProjectPhotos.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectPhotos::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbProjectMaster::ProjectPhotosList);
}

std::shared_ptr<IDbMasterParent> DbProjectPhotos::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                     bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbProjectMaster::ProjectPhotosList,
                                          &DbProjectMaster::ProjectPhotosPID, initialType, pid);
}

std::int32_t DbProjectPhotos::DisplayPosition() const {
  auto parent = DbParent();
  return DisplayPositionIn(parent ? parent->ProjectPhotosOrderList().get() : nullptr, num);
}

void DbProjectPhotos::SetDisplayPosition(std::int32_t value) {
  auto parent = DbParent();
  MoveDisplayPosition(parent ? parent->ProjectPhotosOrderList().get() : nullptr, num, value);
}

}  // namespace Kelvora::Client::Tables
