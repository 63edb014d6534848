/*
 * Builds a new row in one call: the generic row factory applies the status, then the setter stores
 * the ID of the request.
 */
#include "Kelvora.Client/Tables/DbMemRequestedConnectionIn.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionIn> DbMemRequestedConnectionIn::Create(std::int64_t requestID,
                                                                               DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionIn>(status);
  row->SetRequestID(requestID);
  return row;
}

}  // namespace Kelvora::Client::Tables
