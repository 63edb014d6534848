// SendEmailType: the kind of e-mail the service composes and sends; written as its number.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Core {

enum class SendEmailType : std::int32_t {
  PasswordReset = 0,
  Error = 1,
  Connection = 2,
  ReqConnectionInvite = 3,
  SugConnectionInvite = 4,
  InviteAlert = 5,  // defined by the service; the app sends none
  Meeting = 6,
};
PLATFORM_ENUM_NAMES(SendEmailType, PasswordReset, Error, Connection, ReqConnectionInvite, SugConnectionInvite,
                    InviteAlert, Meeting)

}  // namespace Kelvora::Core
