// The project manager's membership operations: inviting a member role into a project, taking
// it out again, and deactivating a whole project. Membership is stored on both sides (the
// project's member row and the role's member-project row, task responsibility likewise), and
// these operations change both sides together.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kelvora.App/Data/ReceiverTypes.h"
#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IEmailManager.h"
#include "Kelvora.App/Managers/IMemberManager.h"
#include "Kelvora.App/Managers/Project/ProjectManager.h"
#include "Kelvora.Client/DbList.h"
#include "Kelvora.Client/IDbPendConnection.h"
#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/PermissionUtils.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbMemberProjects.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbProjectPhotos.h"
#include "Kelvora.Client/Tables/DbRequestedConnectionsMaster.h"
#include "Kelvora.Client/Tables/DbSuggestedConnectionsMaster.h"
#include "Platform/Async/Async.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/Log.h"

namespace Kelvora::App {

namespace {

using Client::DbStatusMasterKeys;
using Client::KelvoraClient;
using Client::PermissionUtils;
using Client::Tables::DbMemberProjects;
using Client::Tables::DbMemberRoleMaster;
using Client::Tables::DbMemberTasks;
using Client::Tables::DbProjectMaster;
using Client::Tables::DbProjectMembers;
using Client::Tables::DbProjectPhotos;
using Client::Tables::DbProjectTasks;
using Client::Tables::DbRequestedConnectionsMaster;
using Client::Tables::DbSuggestedConnectionsMaster;
using Data::ReceiverTypes;
using Platform::ReleaseContext;

// A membership row that ends: Declined while the role was only invited, Inactive once it had
// joined (or for any other status).
template <typename T>
Platform::Task<> EndMembership(std::shared_ptr<KelvoraClient> client, std::shared_ptr<T> row) {
  const auto status =
      row->Status() == DbStatusMasterKeys::Invited ? DbStatusMasterKeys::Declined : DbStatusMasterKeys::Inactive;
  co_await ReleaseContext(PermissionUtils::Deactivate(*client, std::move(row), status));
}

// A membership that is in force: active and past its invitation.
bool HasJoined(const DbProjectMembers& member) {
  return member.IsActive() && member.Status() != DbStatusMasterKeys::Invited;
}

void WarnMissingRow(std::int64_t roleID, std::int64_t projectID, std::string_view rowKind) {
  Platform::Log::Warning(Platform::Format("Member role {0} left project {1} without an active {2} row; none was ended.",
                                          roleID, projectID, rowKind));
}

// Every active task of every active deliverable of the project.
Platform::Task<std::vector<std::shared_ptr<DbProjectTasks>>> ActiveTasks(std::shared_ptr<DbProjectMaster> project) {
  std::vector<std::shared_ptr<DbProjectTasks>> tasks;
  const auto deliverables = co_await ReleaseContext(project->ProjectDeliverablesList()->TypedGetActive());
  for (const auto& deliverable : deliverables) {
    const auto ofDeliverable = co_await ReleaseContext(deliverable->ProjectTasksList()->TypedGetActive());
    tasks.insert(tasks.end(), ofDeliverable.begin(), ofDeliverable.end());
  }
  co_return tasks;
}

// Takes the role out of the project: it leaves every active task, its own active photos of the
// project end, then its project-member row and its member-project row end by the membership
// rule. Either row may be missing (a half-made invitation being declined): it is passed over
// with a warning and the rest still runs.
Platform::Task<> RemoveFromProject(std::shared_ptr<KelvoraClient> client, std::int64_t projectID,
                                   std::shared_ptr<DbMemberRoleMaster> role,
                                   std::shared_ptr<DbMemberProjects> memberProject) {
  const auto roleID = role->MemberRoleID();
  auto loading = client->GetRow<DbProjectMaster>(projectID, true);
  const auto project = co_await ReleaseContext(std::move(loading));
  // Held in the project cache, a project deactivated since it was read answers all the same.
  Extensions::CheckActive(*project);

  const auto tasks = co_await ReleaseContext(ActiveTasks(project));
  // The removals below run concurrently and each reads the role's member tasks. Loaded once
  // here, every one of them reads the list from memory; left to them, one's reload can meet
  // another's deactivation half-way and fail on the list's counter.
  co_await ReleaseContext(role->MemberTasksList()->TypedGetActive());
  std::vector<Platform::Task<>> leaving;
  leaving.reserve(tasks.size());
  for (const auto& task : tasks) leaving.push_back(Extensions::RemoveMember(task, roleID));
  co_await ReleaseContext(Platform::WhenAll(std::move(leaving)));

  auto ownPhotos = project->ProjectPhotosList()->GetActive(
      [roleID](const DbProjectPhotos& row) { return row.MemberRoleID() == roleID; });
  const auto photos = co_await ReleaseContext(std::move(ownPhotos));
  std::vector<Platform::Task<>> hiding;
  hiding.reserve(photos.size());
  for (const auto& photo : photos) hiding.push_back(PermissionUtils::Deactivate(*client, photo));
  co_await ReleaseContext(Platform::WhenAll(std::move(hiding)));

  const auto member = co_await ReleaseContext(Extensions::GetMember(*project, roleID));
  if (member) {
    co_await ReleaseContext(EndMembership(client, member));
  } else {
    WarnMissingRow(roleID, projectID, "project-member");
  }
  if (memberProject) {
    co_await ReleaseContext(EndMembership(client, std::move(memberProject)));
  } else {
    WarnMissingRow(roleID, projectID, "member-project");
  }
}

// One member of a project being deactivated: its member-project row and its active member
// tasks of the project Inactive (the tasks concurrently).
Platform::Task<> DeactivateMember(std::shared_ptr<KelvoraClient> client, std::shared_ptr<DbProjectMembers> member,
                                  std::int64_t projectID) {
  auto loading = AppManager::Members()->GetRole(member->MemberRoleID());
  const auto role = co_await ReleaseContext(std::move(loading));
  const auto memberProject = co_await ReleaseContext(Extensions::GetProject(*role, projectID));
  if (memberProject) co_await ReleaseContext(PermissionUtils::Deactivate(*client, memberProject));
  auto ofProject = role->MemberTasksList()->GetActive(
      [projectID](const DbMemberTasks& row) { return row.ProjectID() == projectID; });
  const auto memberTasks = co_await ReleaseContext(std::move(ofProject));
  std::vector<Platform::Task<>> ending;
  ending.reserve(memberTasks.size());
  for (const auto& memberTask : memberTasks) ending.push_back(PermissionUtils::Deactivate(*client, memberTask));
  co_await ReleaseContext(Platform::WhenAll(std::move(ending)));
}

}  // namespace

Platform::Task<> AppManager::ProjectManager::InviteMember(std::shared_ptr<DbProjectMaster> project,
                                                          std::int64_t memberRoleID,
                                                          std::shared_ptr<Client::IDbPendConnection> connection,
                                                          std::vector<std::int64_t> roles) {
  if (!project) throw Platform::ArgumentNullException("project");
  if (!connection) throw Platform::ArgumentNullException("connection");
  const auto request = std::dynamic_pointer_cast<DbRequestedConnectionsMaster>(connection);
  const auto suggestion = std::dynamic_pointer_cast<DbSuggestedConnectionsMaster>(connection);
  if (!request && !suggestion) throw Platform::InvalidOperationException("Unknown connection type.");
  const auto client = caches_->Client();
  const auto members = AppManager::Members();
  const auto emails = AppManager::Emails();

  // Sending turns a contact into a Pending member and puts the new role's id in the connection.
  auto invited = ReceiverTypes::NoneInvited;
  std::int64_t inviteeID = 0;
  if (request) {
    request->SetRequesteeMRID(memberRoleID);
    invited = co_await ReleaseContext(members->Send(request));
    inviteeID = request->RequesteeMRID();
  } else {
    suggestion->SetSuggestee1MRID(memberRoleID);
    invited = co_await ReleaseContext(members->Send(suggestion));
    inviteeID = suggestion->Suggestee1MRID();
  }
  const auto invitee = co_await ReleaseContext(members->GetRole(inviteeID));
  // An invitee who was sent an invitation to join learns of the project from it; anyone else
  // gets a connection e-mail. The project owner has a copy of a suggestion's.
  if (!Data::HasFlag(invited, ReceiverTypes::FirstInvited)) {
    std::vector<std::string> copies;
    if (suggestion) {
      const auto owner = co_await ReleaseContext(members->GetRole(project->MemberRoleID()));
      const auto ownerEmail = owner->Email();
      if (ownerEmail && !ownerEmail->empty()) copies.push_back(*ownerEmail);
    }
    co_await ReleaseContext(emails->SendConnectionEmail(connection, invitee, std::move(copies)));
  }

  // The project side: the role's row of the project, whatever its status, is reused. A member
  // who has joined stays as it is (its joining date, its status) and gains only the roles it
  // lacks; anyone else is invited afresh with the roles asked for.
  auto findingMember = project->ProjectMembersList()->Get(
      [inviteeID](const DbProjectMembers& row) { return row.MemberRoleID() == inviteeID; });
  const auto memberRows = co_await ReleaseContext(std::move(findingMember));
  std::shared_ptr<DbProjectMembers> member;
  bool joined = false;
  if (memberRows.empty()) {
    member = Client::DbRow::Create<DbProjectMembers>(DbStatusMasterKeys::Invited);
    member->SetMemberRoleID(inviteeID);
    member->RoleIDList()->SetItems(roles);
    co_await ReleaseContext(project->ProjectMembersList()->Add(member));
  } else {
    member = memberRows.front();
    joined = HasJoined(*member);
  }
  if (joined) {
    auto& held = *member->RoleIDList();
    std::lock_guard lock(held.SyncRoot());
    for (const auto role : roles) {
      if (!held.Contains(role)) held.Add(role);
    }
  } else if (!memberRows.empty()) {
    member->SetDateInvited(Now());
    member->SetDateJoined(std::nullopt);
    member->SetDateCompleted(std::nullopt);
    member->RoleIDList()->SetItems(roles);
    co_await ReleaseContext(PermissionUtils::Activate(*client, member, DbStatusMasterKeys::Invited));
  }

  // The member side, likewise: Active beside a joined member, else Invited.
  const auto status = joined ? DbStatusMasterKeys::Active : DbStatusMasterKeys::Invited;
  const auto projectID = project->RowID();
  auto findingProject = invitee->MemberProjectsList()->Get(
      [projectID](const DbMemberProjects& row) { return row.ProjectID() == projectID; });
  const auto projectRows = co_await ReleaseContext(std::move(findingProject));
  if (projectRows.empty()) {
    auto memberProject = Client::DbRow::Create<DbMemberProjects>(status);
    memberProject->SetProjectID(projectID);
    memberProject->SetProjectMembersRowID(member->RowID());
    co_await ReleaseContext(invitee->MemberProjectsList()->Add(memberProject));
  } else {
    const auto memberProject = projectRows.front();
    if (!joined || memberProject->Status() != status) {
      co_await ReleaseContext(PermissionUtils::Activate(*client, memberProject, status));
    }
    memberProject->SetProjectMembersRowID(member->RowID());
  }
}

Platform::Task<> AppManager::ProjectManager::RemoveMember(std::int64_t projectID, std::int64_t memberRoleID) {
  const auto client = caches_->Client();
  auto loading = AppManager::Members()->GetRole(memberRoleID);
  const auto role = co_await ReleaseContext(std::move(loading));
  auto memberProject = co_await ReleaseContext(Extensions::GetProject(*role, projectID));
  co_await ReleaseContext(RemoveFromProject(client, projectID, role, std::move(memberProject)));
}

Platform::Task<> AppManager::ProjectManager::RemoveMember(std::shared_ptr<DbMemberProjects> memberProjectsRow) {
  if (!memberProjectsRow) throw Platform::ArgumentNullException("memberProjectsRow");
  const auto client = caches_->Client();
  auto loading = AppManager::Members()->GetRole(memberProjectsRow->ParentID());
  const auto role = co_await ReleaseContext(std::move(loading));
  const auto projectID = memberProjectsRow->ProjectID();
  co_await ReleaseContext(RemoveFromProject(client, projectID, role, std::move(memberProjectsRow)));
}

Platform::Task<> AppManager::ProjectManager::Deactivate(std::shared_ptr<DbProjectMaster> project) {
  if (!project) throw Platform::ArgumentNullException("project");
  const auto client = caches_->Client();
  const auto projectID = project->RowID();
  const auto members = co_await ReleaseContext(project->ProjectMembersList()->TypedGetActive());
  std::vector<Platform::Task<>> routines;
  routines.reserve(members.size());
  for (const auto& member : members) routines.push_back(DeactivateMember(client, member, projectID));
  co_await ReleaseContext(Platform::WhenAll(std::move(routines)));
  co_await ReleaseContext(PermissionUtils::Deactivate(*client, project));
}

}  // namespace Kelvora::App
