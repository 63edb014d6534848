#include "Kelvora.Client/Tables/DbProjectPhotos.h"

#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbProjectPhotos::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->ProjectPhotosList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbProjectPhotos::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                     bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->ProjectPhotosList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A project without lists answers as its list would: the list's column, then the project.
  if (pid == -1) {
    if (auto id = parent->ProjectPhotosPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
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
