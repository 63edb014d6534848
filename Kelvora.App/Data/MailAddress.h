// MailAddress: one parsed mailbox, its address and its display name (possibly empty); the
// platform's mailbox parser reads it (Platform/Core/MailAddress.h).
#pragma once

#include "Platform/Core/MailAddress.h"

namespace Kelvora::App::Data {

using MailAddress = Platform::MailAddress;

}  // namespace Kelvora::App::Data
