#include "Kelvora.Client/Tables/DbMemberAddresses.h"

#include "Kelvora.Client/Tables/ChildRowSupport.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<IDbList> DbMemberAddresses::ParentList() const {
  return ChildRowSupport::ParentList(DbParent(), &DbMemberRoleMaster::MemberAddressesList<>);
}

std::shared_ptr<IDbMasterParent> DbMemberAddresses::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                       bool /*fromDbList*/) {
  return ChildRowSupport::PermissionsInfo(permissionsID, DbParent(), &DbMemberRoleMaster::MemberAddressesList<>,
                                          &DbMemberRoleMaster::MemberAddressesPID, initialType, pid);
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
