// PendConnectionType: what was sent: a request, a suggestion or an invitation to join.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::Data {

enum class PendConnectionType : std::int32_t {
  Request = 0,
  Suggestion = 1,
  Invite = 2,
};
PLATFORM_ENUM_NAMES(PendConnectionType, Request, Suggestion, Invite)

}  // namespace Kelvora::App::Data
