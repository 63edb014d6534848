#include "Kelvora.Client/Tables/DbMemberPhones.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Platform/Core/Format.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberPhones::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->MemberPhonesList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbMemberPhones::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                    bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->MemberPhonesList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A role without lists answers as its list would: the list's column, then the role.
  if (pid == -1) {
    if (auto id = parent->MemberPhonesPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

const std::string& DbMemberPhones::FullNumberColumns() {
  static const std::string text = Platform::Format("'+' || {0} || {1} || {2}", PhonePrefixCodeColumn().ToString(),
                                                   AreaCodeColumn().ToString(), PhoneNumberColumn().ToString());
  return text;
}

std::string DbMemberPhones::ToNumberString() const {
  return Platform::Format(StringFormat, phonePrefixCode.value_or(""), areaCode.value_or(""), phoneNumber.value_or(""));
}
}  // namespace Kelvora::Client::Tables
