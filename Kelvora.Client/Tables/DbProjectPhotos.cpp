/*
 * Maps a photo's display position to its number's place in the project's order list.
 */
#include "Kelvora.Client/Tables/DbProjectPhotos.h"

#include "Kelvora.Client/Tables/DbProjectMaster.h"

namespace Kelvora::Client::Tables {

std::int32_t DbProjectPhotos::DisplayPosition() const {
  auto parent = DbParent();
  // The local parent keeps the project alive while the helper uses the raw list pointer.
  return DisplayPositionIn(parent ? parent->ProjectPhotosOrderList().get() : nullptr, num);
}

void DbProjectPhotos::SetDisplayPosition(std::int32_t value) {
  auto parent = DbParent();
  MoveDisplayPosition(parent ? parent->ProjectPhotosOrderList().get() : nullptr, num, value);
}

}  // namespace Kelvora::Client::Tables
