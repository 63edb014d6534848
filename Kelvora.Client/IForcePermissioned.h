// IForcePermissioned: a master row that always owns a permission set (0 until one is assigned;
// the client refuses to insert such a row while it is 0).
#pragma once

#include <cstdint>

#include "Kelvora.Client/IPermissioned.h"

namespace Kelvora::Client {

class IForcePermissioned : public virtual IPermissioned {
 public:
  [[nodiscard]] virtual std::int64_t PermissionsID() const = 0;
  virtual void SetPermissionsID(std::int64_t value) = 0;
};

}  // namespace Kelvora::Client
