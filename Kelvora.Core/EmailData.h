// EmailData: the keys of an e-mail request's values; written as member names ("ToName").
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Core {

enum class EmailData : std::int32_t {
  ToName = 0,
  FromName = 1,
  FromFullName = 2,
  OtherName = 3,
  WhyConnect = 4,
  Details = 5,
  Reason = 6,
  Sphere = 7,
  Hashtags = 8,
  TempPass = 9,
  AltEmail = 10,
  Date = 11,
  Time = 12,
  Location = 13,
};
PLATFORM_ENUM_NAMES(EmailData, ToName, FromName, FromFullName, OtherName, WhyConnect, Details, Reason, Sphere, Hashtags,
                    TempPass, AltEmail, Date, Time, Location)

}  // namespace Kelvora::Core
