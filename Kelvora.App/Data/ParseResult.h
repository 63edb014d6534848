// ParseResult: one term of a member search (Utilities::ParseSearch): a phone number, or an
// address and the words beside it.
#pragma once

#include <optional>
#include <string>

#include "Kelvora.App/Data/MailAddress.h"
#include "Kelvora.App/Data/PhoneNum.h"

namespace Kelvora::App::Data {

struct ParseResult {
  std::optional<PhoneNum> phone;
  // The words that are not the address (or the parsed address's display name).
  std::string name;
  std::string unparsedAddress;
  std::optional<MailAddress> parsedAddress;
};

}  // namespace Kelvora::App::Data
