// DbStatusMaster: one row of table "sm4", the name and description of one status. The columns,
// their properties and descriptors, the VALUES tuple and the JSON form come from the generated
// base (schema.json); the statuses themselves are DbStatusMaster::Keys, the same enumeration as
// Kelvora::Client::DbStatusMasterKeys (which every row's status column holds).
//
//   DbStatusMaster::Keys key = DbStatusMaster::Keys::Sent;   // == DbStatusMasterKeys::Sent
//   auto row = DbRow::CreateForReading<DbStatusMaster>();     // rows come from the service
//   row->PKey();                                               // the status widened with its sign
//
// The client never creates status rows. Rows are held as std::shared_ptr. Not locked: setters
// raise their events on the calling thread.
#pragma once

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/Generated/DbStatusMasterBase.h"

namespace Kelvora::Client::Tables {

class DbStatusMaster final : public DbStatusMasterBase {
 public:
  // The statuses (16-bit); a row is active when its status is above 0.
  using Keys = DbStatusMasterKeys;

  explicit DbStatusMaster(Passkey key) : DbStatusMasterBase(key) {}
};

}  // namespace Kelvora::Client::Tables
