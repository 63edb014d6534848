/*
 * Builds a new row that refers to a request by its ID: the status goes in at creation and the ID
 * follows through its setter.
 */
#include "Kelvora.Client/Tables/DbMemRequestedConnectionOut.h"

#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"

namespace Kelvora::Client::Tables {

std::shared_ptr<DbMemRequestedConnectionOut> DbMemRequestedConnectionOut::Create(std::int64_t requestID,
                                                                                 DbStatusMasterKeys status) {
  auto row = DbRow::Create<DbMemRequestedConnectionOut>(status);
  row->SetRequestID(requestID);
  return row;
}

}  // namespace Kelvora::Client::Tables
