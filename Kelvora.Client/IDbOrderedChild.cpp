/*
 * Positions are computed from the parent's order list through IndexOf on each call, so a move
 * changes what later reads return.
 */
#include "Kelvora.Client/IDbOrderedChild.h"

#include "Kelvora.Client/RegistrableList.h"

namespace Kelvora::Client {

std::int32_t DisplayPositionIn(const RegistrableList<std::int32_t>* order, std::int32_t num) {
  return order ? order->IndexOf(num) : 0;
}

void MoveDisplayPosition(RegistrableList<std::int32_t>* order, std::int32_t num, std::int32_t position) {
  if (order) order->Move(order->IndexOf(num), position);
}

}  // namespace Kelvora::Client
