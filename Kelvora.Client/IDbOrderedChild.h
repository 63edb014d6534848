// IDbOrderedChild: a child shown in a user-chosen order; DisplayPosition is its index in the
// parent's order column (-1 when not there, 0 without a parent).
#pragma once

#include <cstdint>

#include "Kelvora.Client/IDbChild.h"

namespace Kelvora::Client {

class IDbOrderedChild : public virtual IDbChild {
 public:
  [[nodiscard]] virtual std::int32_t DisplayPosition() const = 0;
  virtual void SetDisplayPosition(std::int32_t value) = 0;
};

}  // namespace Kelvora::Client
