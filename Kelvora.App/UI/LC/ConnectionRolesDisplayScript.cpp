/*
 * Shows a connection's roles as rows and writes the edited rows back to the connection. Initialize
 * stores both connection rows before anything else, because Display and SaveRoles read them
 * without a null check on the viewer's one. Display fits the row count to the stored role ids and
 * then fills the rows in order; SaveRoles goes the other way, from rows to lists.
 */
#include "Kelvora.App/UI/LC/ConnectionRolesDisplayScript.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Kelvora.Client/DbStatusMasterKeys.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LC {

namespace {

constexpr auto kActive = static_cast<std::int16_t>(Client::DbStatusMasterKeys::Active);
constexpr auto kInactive = static_cast<std::int16_t>(Client::DbStatusMasterKeys::Inactive);

}  // namespace

Platform::Task<> ConnectionRolesDisplayScript::Initialize(ConnectionPtr connection, ConnectionPtr otherConnection) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  conn_ = std::move(connection);
  otherConn_ = std::move(otherConnection);
  const auto& spheres = conn_->SphereConnectionList();
  RolesDisplayScript::Initialize(spheres ? spheres->Snapshot() : std::vector<std::int64_t>{});
  auto displaying = Display();
  co_await std::move(displaying);
}

Platform::Task<> ConnectionRolesDisplayScript::Display() {
  // Rows are filled across waits, during which the display may go away, so it is looked up again
  // through this handle before each use and the task ends quietly once it is gone.
  const Platform::ObjectHandle<ConnectionRolesDisplayScript> self(
      std::static_pointer_cast<ConnectionRolesDisplayScript>(shared_from_this()));
  const auto roleIDs = conn_->RoleIDList()->Snapshot();
  while (Roles().size() < roleIDs.size()) AddRoleRow();
  while (Roles().size() > roleIDs.size()) RemoveRoleRowAt(Roles().size() - 1);
  for (std::size_t i = 0; i < roleIDs.size(); ++i) {
    std::shared_ptr<RoleRowScript> row;
    if (const auto display = self.Get(); display && i < display->Roles().size()) row = display->Roles()[i];
    if (!row) co_return;
    auto showing = row->ShowRole(roleIDs[i]);
    co_await std::move(showing);
  }
  const auto display = self.Get();
  if (!display) co_return;
  auto finishing = display->RolesDisplayScript::Display();
  co_await std::move(finishing);
}

void ConnectionRolesDisplayScript::SaveRoles() {
  auto& roleIDs = *conn_->RoleIDList();
  auto& statuses = *conn_->StatusList();
  // The table does not keep the two lists in step: a missing status counts as Inactive, extra
  // ones are dropped, so no index below reaches past either end.
  while (statuses.Count() < roleIDs.Count()) statuses.Add(kInactive);
  while (statuses.Count() > roleIDs.Count()) statuses.RemoveAt(statuses.Count() - 1);

  const auto& rows = Roles();
  const auto rowCount = static_cast<std::int32_t>(rows.size());
  // Runs from the end so that a removal never shifts an index still to be visited. Stored roles 5,
  // 7, 9 with rows 5, 8: index 2 is removed, index 1 becomes 8 and Active, index 0 keeps its
  // status.
  for (std::int32_t index = roleIDs.Count() - 1; index >= 0; --index) {
    if (index < rowCount) {
      const auto key = rows[static_cast<std::size_t>(index)]->SelectedRole()->RowID();
      if (key != roleIDs.Get(index)) {
        roleIDs.Set(index, key);
        statuses.Set(index, kActive);
      }
    } else {
      roleIDs.RemoveAt(index);
      statuses.RemoveAt(index);
    }
  }
  // The loop above leaves no more entries than rows, so this adds just the surplus rows. Duplicate
  // roles are not filtered.
  for (auto index = static_cast<std::size_t>(roleIDs.Count()); index < rows.size(); ++index) {
    roleIDs.Add(rows[index]->SelectedRole()->RowID());
    statuses.Add(kActive);
  }

  if (!otherConn_) {
    Platform::Log::Warning(Platform::Format(
        "Member connection {0} of member role {1} has no connection row back from member role {2}; only its own "
        "roles were saved.",
        conn_->RowID(), conn_->ParentID(), conn_->ToMemberRoleID()));
    return;
  }
  // Runs last, so the mirror receives the finished lists.
  otherConn_->RoleIDList()->SetItems(roleIDs.Snapshot());
  otherConn_->StatusList()->SetItems(statuses.Snapshot());
}

}  // namespace Kelvora::App::UI::LC
