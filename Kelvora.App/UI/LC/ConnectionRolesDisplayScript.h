// ConnectionRolesDisplayScript: the roles given to an established connection between two member
// roles, stored in the connection row of each side (RoleIDList with one StatusList entry per
// role). The roles are those of the Group category.
//
//   auto roles = BuildRolesDisplay<ConnectionRolesDisplayScript>("Roles", screen, {0, 0}, {1, 0.5f});
//   co_await roles->Initialize(viewerConnection, mirrorConnection);   // shown, view mode
//
// Saving keeps the entries whose role is unchanged with their status, sets a changed entry to
// the new role with status Active, removes the entries past the last row and appends the new
// rows as Active; the mirror row then gets the same two lists. The two lists of a stored row
// may differ in length: a missing status counts as Inactive and extra statuses are dropped, so
// after a save they are in step again. Without a mirror row only the viewer's row is saved and a
// warning is logged. Every list change sends its own update to the service.
// Thread rule: main thread only. Ownership: a component of the display's object; it shares the
// two connection rows.
#pragma once

#include <memory>

#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::Client::Tables {
class DbMemberConnections;
}

namespace Kelvora::App::UI::LC {

class ConnectionRolesDisplayScript final : public RolesDisplayScript {
 public:
  using ConnectionPtr = std::shared_ptr<Client::Tables::DbMemberConnections>;

  ConnectionRolesDisplayScript() = default;
  ConnectionRolesDisplayScript(const ConnectionRolesDisplayScript& other) : RolesDisplayScript(other) {}

  // connection: the viewer's row; otherConnection: the other role's row pointing back (may be
  // null). Throws ArgumentNullException for a null connection.
  [[nodiscard]] Platform::Task<> Initialize(ConnectionPtr connection, ConnectionPtr otherConnection);
  // Rebuilds the rows from the viewer's RoleIDList, one role shown after the other.
  [[nodiscard]] Platform::Task<> Display() override;
  [[nodiscard]] CategoryKey Category() const override { return CategoryKey::Group; }

  [[nodiscard]] const ConnectionPtr& Connection() const noexcept { return conn_; }
  [[nodiscard]] const ConnectionPtr& OtherConnection() const noexcept { return otherConn_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ConnectionRolesDisplayScript>(*this);
  }

 protected:
  void SaveRoles() override;

 private:
  ConnectionPtr conn_;
  ConnectionPtr otherConn_;
};

}  // namespace Kelvora::App::UI::LC
