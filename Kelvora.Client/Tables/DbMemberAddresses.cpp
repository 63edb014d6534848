/*
 * Copies the place columns of a postal-code row into an address; the address keeps its present
 * time zone when the source has none.
 */
#include "Kelvora.Client/Tables/DbMemberAddresses.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbZipCodes.h"

namespace Kelvora::Client::Tables {

void DbMemberAddresses::SetZipCode(const DbZipCodes& zipCode) {
  SetZip(zipCode.PKey());
  SetCity(zipCode.City());
  SetState(zipCode.State());
  SetCountry(zipCode.Country());
  SetCounty(zipCode.County());
  if (auto zone = zipCode.TimeZone()) SetTimeZone(*zone);
}
}  // namespace Kelvora::Client::Tables
