// IDbPhotosChild: a photo attached to a master row, pointing at one member photo.
#pragma once

#include <cstdint>

#include "Kelvora.Client/IDbOrderedChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"

namespace Kelvora::Client {

class IDbPhotosChild : public virtual IDbOrderedChild, public virtual IOptionallyPermissioned {
 public:
  [[nodiscard]] virtual std::int64_t MemberRoleID() const = 0;
  [[nodiscard]] virtual std::int64_t MemberPhotoID() const = 0;
};

}  // namespace Kelvora::Client
