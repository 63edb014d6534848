// IDbMasterParent: a top-level parent owned by one member role, with its own permission set.
#pragma once

#include <cstdint>

#include "Kelvora.Client/IDbDated.h"
#include "Kelvora.Client/IDbParent.h"
#include "Kelvora.Client/IForcePermissioned.h"

namespace Kelvora::Client {

class IDbMasterParent : public virtual IDbParent, public virtual IForcePermissioned, public virtual IDbDated {
 public:
  // The member role that owns the row and its permission set.
  [[nodiscard]] virtual std::int64_t MemberRoleID() const = 0;
};

}  // namespace Kelvora::Client
