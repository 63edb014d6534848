#include "Kelvora.Client/Tables/DbMemberPhones.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberPhones::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberPhonesList<>);
}

std::shared_ptr<IDbMasterParent> DbMemberPhones::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberPhonesList<>,
                                          &DbMemberRoleMaster::MemberPhonesPID, initialType, pid);
}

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
