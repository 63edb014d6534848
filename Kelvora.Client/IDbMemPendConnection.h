// IDbMemPendConnection: an index row of a member role's pending connections: one of the
// role's requests in or out, or suggestions in or out. PendID is the key of the master row
// (a request for the two request tables, a suggestion for the two suggestion tables).
//
//   for (auto& row : activeRows) Use(client.Get<DbRequestedConnectionsMaster>(row->PendID()));
//
// Rows are held as std::shared_ptr by their owner's list; not locked.
#pragma once

#include <cstdint>

#include "Kelvora.Client/IDbChild.h"
#include "Kelvora.Client/IOptionallyPermissioned.h"

namespace Kelvora::Client {

namespace Tables {
class DbMemberRoleMaster;
}  // namespace Tables

class IDbMemPendConnection : public virtual IDbChildOf<Tables::DbMemberRoleMaster>,
                             public virtual IOptionallyPermissioned {
 public:
  // The pointer column: requestID or suggestID.
  [[nodiscard]] virtual std::int64_t PendID() const = 0;
};

}  // namespace Kelvora::Client
