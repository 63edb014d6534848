// The Extensions operations that end connections: cancelling a pending request or suggestion
// (declined by a receiver, withdrawn by its sender, or ended for an account being closed) and
// disconnecting one side of an established connection.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IDatabaseManager.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbMemberSpheres.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/DateTime.h"
#include "Platform/Core/Exceptions.h"

namespace Kelvora::App {

namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberSpheres;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Platform::ReleaseContext;

// A project invitation travels as a pending connection of this feature, its FeatureID the project.
constexpr std::int64_t kProjectFeature = 158;

// Whether the role's membership of the project is in force (past its invitation).
Platform::Task<bool> HasJoined(std::int64_t projectID, std::int64_t memberRoleID) {
  auto loading = AppManager::Database()->Client()->GetRow<Client::Tables::DbProjectMaster>(projectID, true);
  const auto project = co_await ReleaseContext(std::move(loading));
  const auto member = co_await ReleaseContext(Extensions::GetMember(*project, memberRoleID));
  co_return member && member->Status() != DbStatusMasterKeys::Invited;
}

}  // namespace

std::optional<std::int64_t> Extensions::ProjectInvitee(const Client::IDbPendConnection& connection) {
  if (connection.FeatureMasterID() != kProjectFeature || !connection.FeatureID()) return std::nullopt;
  if (const auto* request = dynamic_cast<const DbRequestedConnectionsMaster*>(&connection))
    return request->RequesteeMRID();
  if (const auto* suggestion = dynamic_cast<const DbSuggestedConnectionsMaster*>(&connection))
    return suggestion->Suggestee1MRID();
  return std::nullopt;
}

Platform::Task<> Extensions::Cancel(std::shared_ptr<Client::IDbPendConnection> connection, std::int64_t cancellerID) {
  if (!connection) throw Platform::ArgumentNullException("connection");
  connection->AsRow().SetStatus(DbStatusMasterKeys::Declined);
  co_await ReleaseContext(SetSenderStatus(connection, DbStatusMasterKeys::Declined));

  if (auto request = std::dynamic_pointer_cast<DbRequestedConnectionsMaster>(connection)) {
    if (cancellerID == request->RequesteeMRID()) request->SetRequesteeResponseDate(Platform::DateTime::Now());
    co_await ReleaseContext(SetRequesteeStatus(std::move(request), DbStatusMasterKeys::Declined));
  } else if (auto suggestion = std::dynamic_pointer_cast<DbSuggestedConnectionsMaster>(connection)) {
    if (cancellerID == suggestion->Suggestee1MRID()) {
      suggestion->SetSuggestee1ResponseDate(Platform::DateTime::Now());
    } else if (cancellerID == suggestion->Suggestee2MRID()) {
      suggestion->SetSuggestee2ResponseDate(Platform::DateTime::Now());
    }
    co_await ReleaseContext(SetSuggestee1Status(suggestion, DbStatusMasterKeys::Declined));
    co_await ReleaseContext(SetSuggestee2Status(std::move(suggestion), DbStatusMasterKeys::Declined));
  } else {
    // The sender's status setter refuses such a connection already.
    throw Platform::ArgumentException("Unknown connection type.", "connection");
  }

  // A project invitation takes the invitee out of the project again, whoever cancelled it; a
  // member who had joined the project before stays in it.
  const auto invitee = ProjectInvitee(*connection);
  if (!invitee) co_return;
  const auto projectID = *connection->FeatureID();
  if (co_await ReleaseContext(HasJoined(projectID, *invitee))) co_return;
  co_await ReleaseContext(AppManager::Projects()->RemoveMember(projectID, *invitee));
}

Platform::Task<> Extensions::Disconnect(std::shared_ptr<DbMemberRoleMaster> role,
                                        std::shared_ptr<DbMemberConnections> connection) {
  if (!role) throw Platform::ArgumentNullException("role");
  if (!connection) throw Platform::ArgumentNullException("connection");
  if (connection->ParentID() != role->MemberRoleID())
    throw Platform::ArgumentException("Connection is from a different member than given.", "connection");
  const auto client = AppManager::Database()->Client();
  co_await ReleaseContext(Client::PermissionUtils::Deactivate(*client, connection));

  const auto spheres = co_await ReleaseContext(role->MemberSpheresBySphere()->GetAll());
  const auto other = connection->ToMemberRoleID();
  for (const auto sphereID : connection->SphereConnectionList()->Snapshot()) {
    std::shared_ptr<DbMemberSpheres> sphere;
    if (!spheres->TryGetValue(sphereID, sphere)) continue;
    static_cast<void>(sphere->ConnectionMRIDList()->Remove(other));
  }
}

}  // namespace Kelvora::App
