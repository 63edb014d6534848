/*
 * Holds the converter's two throwing paths, which keeps the headers they need out of its own
 * header.
 */
#include "Kelvora.Client/JsonConverters/PermissionsFlagsConverter.h"

#include "Kelvora.Client/JsonConverters/JsonValue.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client::JsonConverters {

void PermissionsFlagsConverter::WriteJson() {
  throw Platform::NotSupportedException("Specified method is not supported.");
}

// ReadJson ends in this call with no return after it, so this must throw.
void PermissionsFlagsConverter::Fail(std::string_view jsonText) {
  internal::ThrowConversion(jsonText, "PermissionsFlags");
}

}  // namespace Kelvora::Client::JsonConverters
