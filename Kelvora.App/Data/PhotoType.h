// PhotoType: how a stored photo is encoded. Member photos are JPG, sphere icons PNG; the
// extension of a stored photo is "." and the lower-cased name (Extensions::ToExtension).
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::Data {

enum class PhotoType : std::int32_t { Png = 0, Jpg = 1 };
PLATFORM_ENUM_NAMES(PhotoType, Png, Jpg)

}  // namespace Kelvora::App::Data
