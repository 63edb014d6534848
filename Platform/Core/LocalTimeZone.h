// LocalTimeZone: the name of the process's time zone, as a person would recognise it.
//
//   Platform::LocalTimeZoneName();   // "America/Chicago"; "JST" for TZ="JST-9"
//
// The zone database name when the zone has one (TZ, else the system's configured zone), else
// the standard-time abbreviation of a POSIX rule; "UTC" when nothing names a zone. The offset
// itself is DateTime::LocalUtcOffset.
// Thread rule: any thread, while no other thread changes TZ.
#pragma once

#include <string>

namespace Platform {

[[nodiscard]] std::string LocalTimeZoneName();

}  // namespace Platform
