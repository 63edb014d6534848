#include "Kelvora.Client/Tables/DbNeedPhotos.h"

#include "Kelvora.Client/Tables/DbNeedMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbNeedPhotos::ParentList() const {
  auto parent = DbParent();
  if (!parent) return nullptr;
  return parent->NeedPhotosList();
}

std::shared_ptr<IDbMasterParent> DbNeedPhotos::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                  bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent || !parent->NeedPhotosList()) return nullptr;
  return parent->NeedPhotosList()->GetPermissionsInfo(initialType, pid, false);
}

}  // namespace Kelvora::Client::Tables
