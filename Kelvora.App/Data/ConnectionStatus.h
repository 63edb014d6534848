// ConnectionStatus: how one member role stands towards another; a higher value is closer, and
// search results are ordered by it.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::Data {

enum class ConnectionStatus : std::int32_t {
  None = 0,
  Pending = 1,
  Connected = 2,
  Favorite = 3,
};
PLATFORM_ENUM_NAMES(ConnectionStatus, None, Pending, Connected, Favorite)

}  // namespace Kelvora::App::Data
