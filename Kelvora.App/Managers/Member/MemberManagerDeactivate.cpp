// The member manager's deactivation of an account: its pending connections cancelled, its
// connections ended on both sides, the organisations it has as children deactivated, its
// projects left, its roles and the account made Inactive. Nothing is deleted: every change is
// a status or connection change that the client sends as column updates.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Managers/Member/MemberManager.h"
#include "Kelvora.App/Shell/AppManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/DbListIndex.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/Tables/DbMemberConnections.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

namespace {

using Client::DbStatusMasterKeys;
using Client::Tables::DbMemberConnections;
using Client::Tables::DbMemberProjects;
using Platform::ReleaseContext;

}  // namespace

Platform::Task<> AppManager::MemberManager::Deactivate(std::shared_ptr<DbMemberData> account) {
  if (!account) throw Platform::ArgumentNullException("account");
  // Each call is made outside its await (here and below): this compiler may destroy twice the
  // temporaries of a co_await expression that throws.
  auto deactivating = DeactivateAccount(std::move(account), std::make_shared<std::vector<std::int64_t>>());
  co_await ReleaseContext(std::move(deactivating));
}

Platform::Task<> AppManager::MemberManager::DeactivateAccount(std::shared_ptr<DbMemberData> account,
                                                              ReachedAccounts reached) {
  reached->push_back(account->RowID());
  // The cascade's own column updates, whoever else waits for the client meanwhile.
  const auto watch = client_->WatchUpdates();
  const auto roles = co_await ReleaseContext(GetRoles(account));
  for (const auto& role : roles) {
    auto deactivating = DeactivateRole(role, reached);
    co_await ReleaseContext(std::move(deactivating));
  }
  // Written last, once the cascade's column updates have reached the service: after a failure
  // part way, a failed update among them too, the account keeps its status and the
  // deactivation can be run again.
  const auto failures = co_await ReleaseContext(watch.WaitUntilFinished());
  if (!failures.empty()) std::rethrow_exception(failures.front().Error);
  account->SetStatus(DbStatusMasterKeys::Inactive);
}

Platform::Task<> AppManager::MemberManager::DeactivateRole(std::shared_ptr<DbMemberRoleMaster> role,
                                                           ReachedAccounts reached) {
  const auto roleID = role->MemberRoleID();

  // Pending connections: all four lists read first, then each cancelled by this role.
  std::vector<std::shared_ptr<Client::IDbPendConnection>> pending;
  const auto requestsIn = co_await ReleaseContext(Extensions::GetReqIn(*role));
  const auto requestsOut = co_await ReleaseContext(Extensions::GetReqOut(*role));
  const auto suggestionsIn = co_await ReleaseContext(Extensions::GetSugIn(*role));
  const auto suggestionsOut = co_await ReleaseContext(Extensions::GetSugOut(*role));
  pending.insert(pending.end(), requestsIn.begin(), requestsIn.end());
  pending.insert(pending.end(), requestsOut.begin(), requestsOut.end());
  pending.insert(pending.end(), suggestionsIn.begin(), suggestionsIn.end());
  pending.insert(pending.end(), suggestionsOut.begin(), suggestionsOut.end());
  for (const auto& connection : pending) {
    auto cancelling = Extensions::Cancel(connection, roleID);
    co_await ReleaseContext(std::move(cancelling));
  }

  // Connections in force (status exactly Active; other positive statuses stay as they are).
  const auto connections = co_await ReleaseContext(role->MemberConnectionsList()->TypedGetActive());
  for (const auto& connection : connections) {
    if (connection->Status() != DbStatusMasterKeys::Active) continue;
    const auto other = co_await ReleaseContext(GetRole(connection->ToMemberRoleID()));
    if (connection->IsToChild().value_or(false)) {
      // The child organisation's deactivation ends this connection from its side. A child
      // reached before (marks that form a cycle, or a child of two roles) is not deactivated
      // again; the row then ends with this role's own cascade below.
      const auto childMember = other->GetMember();
      if (std::ranges::find(*reached, childMember) != reached->end()) continue;
      const auto child = co_await ReleaseContext(GetData(childMember));
      auto deactivating = DeactivateAccount(child, reached);
      co_await ReleaseContext(std::move(deactivating));
      continue;
    }
    const auto byMember = co_await ReleaseContext(other->MemberConnectionsByMember()->GetActive());
    std::shared_ptr<DbMemberConnections> mirror;
    if (byMember->TryGetValue(roleID, mirror)) {
      auto disconnecting = Extensions::Disconnect(other, std::move(mirror));
      co_await ReleaseContext(std::move(disconnecting));
    } else {
      // Without its mirror the connection would block every later try at the same step: this
      // side still ends.
      Platform::Log::Warning(
          Platform::Format("Member role {0} has no connection row back to member role {1}; only the row of {1} ended.",
                           other->MemberRoleID(), roleID));
    }
    auto disconnecting = Extensions::Disconnect(role, connection);
    co_await ReleaseContext(std::move(disconnecting));
  }

  // Projects: all removals together. They all read the role's member tasks, so the list is
  // loaded once before: left to them, one's reload can meet another's change half-way.
  const auto memberProjects = co_await ReleaseContext(role->MemberProjectsList()->TypedGetActive());
  if (!memberProjects.empty()) {
    const auto projects = AppManager::Projects();
    co_await ReleaseContext(role->MemberTasksList()->TypedGetActive());
    std::vector<Platform::Task<>> removals;
    removals.reserve(memberProjects.size());
    for (const auto& memberProject : memberProjects) removals.push_back(projects->RemoveMember(memberProject));
    co_await ReleaseContext(Platform::WhenAll(std::move(removals)));
  }

  auto deactivating = Client::PermissionUtils::Deactivate(*client_, role);
  co_await ReleaseContext(std::move(deactivating));
}

}  // namespace Kelvora::App
