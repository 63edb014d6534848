// IDbOrderedChild: a child shown in a user-chosen order; DisplayPosition is its index in the
// parent's order column (-1 when not there, 0 without a parent).
#pragma once

#include <cstdint>

#include "Kelvora.Client/IDbChild.h"

namespace Kelvora::Client {

template <typename T>
class RegistrableList;

class IDbOrderedChild : public virtual IDbChild {
 public:
  [[nodiscard]] virtual std::int32_t DisplayPosition() const = 0;
  virtual void SetDisplayPosition(std::int32_t value) = 0;
};

// DisplayPosition over the parent's order column (`order` null without a parent): 0 without a
// parent, else the index of the child's number `num`, -1 when it is not there.
[[nodiscard]] std::int32_t DisplayPositionIn(const RegistrableList<std::int32_t>* order, std::int32_t num);
// SetDisplayPosition: moves the entry of `num` to `position`; nothing without a parent. Move
// checks both indexes before it changes anything: a number missing from the order (index -1) is
// out of range as "fromIndex", a position outside the list as "toIndex".
void MoveDisplayPosition(RegistrableList<std::int32_t>* order, std::int32_t num, std::int32_t position);

}  // namespace Kelvora::Client
