// ConnectionType: the kind of an established connection as the signed-in member sees it
// (Extensions::GetConnectionType).
#pragma once

#include <cstdint>

#include "Platform/Core/EnumNames.h"

namespace Kelvora::App::Data {

enum class ConnectionType : std::int32_t {
  MemberToMember = 0,
  OrgToMember = 1,
  AnyToOrg = 2,
  AnyToGroup = 3,
  AnyToChild = 4,
  AnyToParent = 5,
};
PLATFORM_ENUM_NAMES(ConnectionType, MemberToMember, OrgToMember, AnyToOrg, AnyToGroup, AnyToChild, AnyToParent)

}  // namespace Kelvora::App::Data
