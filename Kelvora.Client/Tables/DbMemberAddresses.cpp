#include "Kelvora.Client/Tables/DbMemberAddresses.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberAddresses::ParentList() const {
  auto parent = DbParent();
  return parent ? std::shared_ptr<IDbList>(parent->MemberAddressesList()) : nullptr;
}

std::shared_ptr<IDbMasterParent> DbMemberAddresses::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                       bool /*fromDbList*/) {
  if (pid == -1 && permissionsID) pid = *permissionsID;
  auto parent = DbParent();
  if (!parent) return nullptr;
  if (const auto& list = parent->MemberAddressesList()) return list->GetPermissionsInfo(initialType, pid, false);
  // A role without lists answers as its list would: the list's column, then the role.
  if (pid == -1) {
    if (auto id = parent->MemberAddressesPID()) pid = *id;
  }
  return parent->GetPermissionsInfo(initialType, pid, true);
}

void DbMemberAddresses::SetZipCode(const DbZipCodes& zipCode) {
  SetZip(zipCode.PKey());
  SetCity(zipCode.City());
  SetState(zipCode.State());
  SetCountry(zipCode.Country());
  SetCounty(zipCode.County());
  if (auto zone = zipCode.TimeZone()) SetTimeZone(*zone);
}
}  // namespace Kelvora::Client::Tables
