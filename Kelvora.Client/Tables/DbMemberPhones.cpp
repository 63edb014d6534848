#include "Kelvora.Client/Tables/DbMemberPhones.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

const std::string& DbMemberPhones::FullNumberColumns() {
  // A missing part is stored as NULL (an empty text travels as NULL), and NULL would make the
  // whole concatenation NULL: each part counts as empty instead, like in ToNumberString.
  static const std::string text =
      Platform::Format("'+' || COALESCE({0}, '') || COALESCE({1}, '') || COALESCE({2}, '')",
                       PhonePrefixCodeColumn().ToString(), AreaCodeColumn().ToString(), PhoneNumberColumn().ToString());
  return text;
}

std::string DbMemberPhones::ToNumberString() const {
  return Platform::Format(StringFormat, phonePrefixCode.value_or(""), areaCode.value_or(""), phoneNumber.value_or(""));
}
}  // namespace Kelvora::Client::Tables
