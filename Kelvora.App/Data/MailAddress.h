// MailAddress: one parsed mailbox, its address and its display name (possibly empty).
#pragma once

#include <string>

namespace Kelvora::App::Data {

struct MailAddress {
  std::string Address;
  std::string DisplayName;
  friend bool operator==(const MailAddress&, const MailAddress&) = default;
};

}  // namespace Kelvora::App::Data
