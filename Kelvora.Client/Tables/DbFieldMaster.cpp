#include "Kelvora.Client/Tables/DbFieldMaster.h"

#include <string>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

std::int32_t DbFieldMaster::GetMaxCharacters() const {
  if (!maxCharacters) {
    throw Platform::InvalidOperationException(
        Platform::Format(NullColumnFormat, "maxCharacters", name.value_or(std::string())));
  }
  return *maxCharacters;
}

}  // namespace Kelvora::Client::Tables
