// PermissionsFlags: what a viewer may do with a permissioned object, combined bitwise.
//
//   auto rights = PermissionsFlags::View | PermissionsFlags::Edit;
//   if (HasFlag(rights, PermissionsFlags::Edit)) { ... }
//   Platform::ToString(rights);   // "View, Edit"
//
// SQL text writes a set as six binary digits (Utilities::ToSqlString); the JSON form belongs
// to the flags converter.
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::Client {

enum class PermissionsFlags : std::uint8_t {
  None = 0,
  View = 1,
  ViewPermissions = 2,
  Add = 4,
  Edit = 8,
  Delete = 16,
  EditPermissions = 32,
  All = 63,
};
PLATFORM_FLAGS_ENUM_NAMES(PermissionsFlags, None, View, ViewPermissions, Add, Edit, Delete, EditPermissions, All)

[[nodiscard]] constexpr PermissionsFlags operator|(PermissionsFlags a, PermissionsFlags b) {
  return static_cast<PermissionsFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr PermissionsFlags operator&(PermissionsFlags a, PermissionsFlags b) {
  return static_cast<PermissionsFlags>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr PermissionsFlags operator^(PermissionsFlags a, PermissionsFlags b) {
  return static_cast<PermissionsFlags>(static_cast<std::uint8_t>(a) ^ static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr PermissionsFlags operator~(PermissionsFlags a) {
  return static_cast<PermissionsFlags>(~static_cast<std::uint8_t>(a) &
                                       static_cast<std::uint8_t>(PermissionsFlags::All));
}
constexpr PermissionsFlags& operator|=(PermissionsFlags& a, PermissionsFlags b) { return a = a | b; }
constexpr PermissionsFlags& operator&=(PermissionsFlags& a, PermissionsFlags b) { return a = a & b; }

// True when every flag of `flag` is set in `value`.
[[nodiscard]] constexpr bool HasFlag(PermissionsFlags value, PermissionsFlags flag) { return (value & flag) == flag; }

}  // namespace Kelvora::Client
