// IOptionallyPermissioned: an object that may carry a permission set of its own (child rows,
// child lists); absent means the parent's applies.
#pragma once

#include <cstdint>
#include <optional>

#include "Kelvora.Client/IPermissioned.h"

namespace Kelvora::Client {

class IOptionallyPermissioned : public virtual IPermissioned {
 public:
  [[nodiscard]] virtual std::optional<std::int64_t> PermissionsID() const = 0;
  virtual void SetPermissionsID(std::optional<std::int64_t> value) = 0;
};

}  // namespace Kelvora::Client
