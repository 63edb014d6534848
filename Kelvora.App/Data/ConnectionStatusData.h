// ConnectionStatusData: how one member role stands towards another: the status and the rows
// behind it (the established connection row of the first role, or the pending request and
// suggestion between them). Filled by Extensions::GetConnectionStatusData.
//
//   auto state = co_await Extensions::GetConnectionStatusData(me, otherID);
//   if (Extensions::IsConnected(state->Status)) Show(state->DbConnection);
//
// A new instance: None and no rows. Plain data, not locked.
#pragma once

#include <memory>

#include "Kelvora.App/Data/ConnectionStatus.h"

namespace Kelvora::Client::Tables {
class DbMemberConnections;
class DbRequestedConnectionsMaster;
class DbSuggestedConnectionsMaster;
}  // namespace Kelvora::Client::Tables

namespace Kelvora::App::Data {

class ConnectionStatusData final {
 public:
  ConnectionStatus Status = ConnectionStatus::None;
  // The pending request between the two roles, in either direction.
  std::shared_ptr<Client::Tables::DbRequestedConnectionsMaster> Requested;
  // The pending suggestion that introduces the first role to the second.
  std::shared_ptr<Client::Tables::DbSuggestedConnectionsMaster> Suggested;
  // The active connection row of the first role towards the second.
  std::shared_ptr<Client::Tables::DbMemberConnections> DbConnection;
};

}  // namespace Kelvora::App::Data
