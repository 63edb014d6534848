// PickerKind: what a date-time picker lets the user pick. The values are shared with the
// native picker plug-in and the calendar control (Platform::CalendarSelectionMode).
// Thread rule: a value; any thread.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App {

enum class PickerKind : std::int32_t { Date = 1, Time = 2, DateTime = 3 };
PLATFORM_ENUM_NAMES(PickerKind, Date, Time, DateTime)

}  // namespace Kelvora::App
