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
  return std::const_pointer_cast<DbProjectMaster>(std::static_pointer_cast<const DbProjectMaster>(shared_from_this()));
}

void DbProjectMaster::CreateDbLists(KelvoraClient& client) {
  MarkDbListsCreated(dbListsCreated_);
  const auto self = Self();
  using P = DbProjectMaster;
  projectBudgetList_ =
      DbList<DbProjectBudget>::Make<P>(client, self, ProjectBudgetCountColumn(), &P::ProjectBudgetCount,
                                       &P::SetProjectBudgetCount, &P::ProjectBudgetPID, &P::SetProjectBudgetPID);
  projectDeliverablesList_ = DbList<DbProjectDeliverables>::Make<P>(
      client, self, ProjectDeliverablesCountColumn(), &P::ProjectDeliverablesCount, &P::SetProjectDeliverablesCount,
      &P::ProjectDeliverablesPID, &P::SetProjectDeliverablesPID, projectDeliverablesOrderList);
  projectDocsList_ = DbList<DbProjectDocs>::Make<P>(client, self, ProjectDocsCountColumn(), &P::ProjectDocsCount,
                                                    &P::SetProjectDocsCount, &P::ProjectDocsPID, &P::SetProjectDocsPID);
  projectMembersList_ =
      DbList<DbProjectMembers>::Make<P>(client, self, ProjectMembersCountColumn(), &P::ProjectMembersCount,
                                        &P::SetProjectMembersCount, &P::ProjectMembersPID, &P::SetProjectMembersPID);
  projectNeedsList_ =
      DbList<DbProjectNeeds>::Make<P>(client, self, ProjectNeedsCountColumn(), &P::ProjectNeedsCount,
                                      &P::SetProjectNeedsCount, &P::ProjectNeedsPID, &P::SetProjectNeedsPID);
  // Initialize has run (in Create, or after reading), so the order column holds its list object;
  // the photos list keeps that object for the life of the row.
  projectPhotosList_ = DbList<DbProjectPhotos>::Make<P>(
      client, self, ProjectPhotosCountColumn(), &P::ProjectPhotosCount, &P::SetProjectPhotosCount, &P::ProjectPhotosPID,
      &P::SetProjectPhotosPID, projectPhotosOrderList);
  membersList_ = std::make_shared<MembersListView<DbProjectMembers>>(projectMembersList_);
}

std::vector<std::shared_ptr<IDbList>> DbProjectMaster::GetDbLists() const {
  if (!dbListsCreated_) return {};
  return {projectBudgetList_, projectDeliverablesList_, projectDocsList_, projectMembersList_, projectNeedsList_,
          projectPhotosList_};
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
  if (pid != -1) return self;
  if (fromDbList) {
    if (auto handle = HandleFor(initialType)) {
      // Asked not from a list, the project settles pid itself: the search cannot come back here.
      (void)handle->GetPermissionsInfo(initialType, pid, false);
      return self;
    }
  }
  pid = permissionsID;
  return self;
}

}  // namespace Kelvora::Client::Tables
