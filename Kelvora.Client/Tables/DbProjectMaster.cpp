/*
 * Creates projects with their child lists and settles which permission set governs a row below a
 * project. The search carries pid by reference, and -1 means it is still open. GetPermissionsInfo
 * picks a column handle by the type the search started from, and falls back to the project's own
 * permissionsID when no handle applies.
 */
#include "Kelvora.Client/Tables/DbProjectMaster.h"

#include <utility>

#include "Kelvora.Client/KelvoraClient.h"
#include "Kelvora.Client/Tables/DbProjectActivity.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Kelvora.Client/Tables/MembersListView.h"

namespace Kelvora::Client::Tables {

namespace {

// A handle over one nullable permission-set column of the project, reached weakly.
Permissions ColumnHandle(const std::shared_ptr<DbProjectMaster>& project,
                         std::optional<std::int64_t> (DbProjectMasterBase::*get)() const,
                         void (DbProjectMasterBase::*set)(std::optional<std::int64_t>)) {
  // Both lambdas capture this weak pointer, so a handle kept by a caller does not keep the project
  // alive. Once the project is gone, reads give nullopt and writes are dropped.
  std::weak_ptr<DbProjectMaster> weak = project;
  return Permissions(
      std::weak_ptr<IDbParent>(std::static_pointer_cast<IDbParent>(project)),
      [weak, get]() -> std::optional<std::int64_t> {
        auto p = weak.lock();
        return p ? ((*p).*get)() : std::nullopt;
      },
      [weak, set](std::optional<std::int64_t> value) {
        if (auto p = weak.lock()) ((*p).*set)(value);
      });
}

}  // namespace

std::shared_ptr<DbProjectMaster> DbProjectMaster::Create(KelvoraClient& client, DbStatusMasterKeys status) {
  auto project = DbRow::Create<DbProjectMaster>(status);
  project->CreateDbLists(client);
  return project;
}

std::shared_ptr<DbProjectMaster> DbProjectMaster::Self() const {
  // shared_from_this gives a pointer to const here; the const is cast away because the handles
  // built from it must be able to write columns.
  return std::const_pointer_cast<DbProjectMaster>(std::static_pointer_cast<const DbProjectMaster>(shared_from_this()));
}

std::shared_ptr<IDbListOf<IDbMembersChild>> DbProjectMaster::MembersList() const {
  auto members = ProjectMembersList();
  // Each call makes a new view, so two results are different objects over the same list.
  return members ? std::make_shared<MembersListView<DbProjectMembers>>(std::move(members)) : nullptr;
}

Permissions DbProjectMaster::ProjectTasksPID() const {
  return ColumnHandle(Self(), &DbProjectMasterBase::ProjectTasksPID, &DbProjectMasterBase::SetProjectTasksPID);
}

Permissions DbProjectMaster::ProjectActivityPID() const {
  return ColumnHandle(Self(), &DbProjectMasterBase::ProjectActivityPID, &DbProjectMasterBase::SetProjectActivityPID);
}

std::optional<Permissions> DbProjectMaster::HandleFor(std::type_index initialType) const {
  if (initialType == std::type_index(typeid(DbProjectTasks))) return ProjectTasksPID();
  if (initialType == std::type_index(typeid(DbProjectActivity))) return ProjectActivityPID();
  return std::nullopt;
}

std::shared_ptr<IDbMasterParent> DbProjectMaster::GetPermissionsInfo(std::type_index initialType, std::int64_t& pid,
                                                                     bool fromDbList) {
  auto self = Self();
  // A settled pid wins over every column of the project: 7 comes back as 7.
  if (pid != -1) return self;
  if (fromDbList) {
    if (auto handle = HandleFor(initialType)) {
      // Asked not from a list, the project settles pid itself: the search cannot come back here.
      (void)handle->GetPermissionsInfo(initialType, pid, false);
      return self;
    }
  }
  // An unassigned permissionsID gives pid 0, which counts as settled, since only -1 is open.
  pid = permissionsID;
  return self;
}

}  // namespace Kelvora::Client::Tables
