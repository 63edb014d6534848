/*
 * Backs CanWrite's false answer: a caller that writes anyway gets an exception, never partial
 * JSON.
 */
#include "Kelvora.Client/JsonConverters/RegistrableListConverter.h"

#include "Platform/Core/Exceptions.h"

namespace Kelvora::Client::JsonConverters {

void RegistrableListConverter::WriteJson() {
  throw Platform::NotSupportedException("Specified method is not supported.");
}

}  // namespace Kelvora::Client::JsonConverters
