/*
 * Shows and saves the roles one member has in a project. Initialize must come first, since the
 * other steps read the project and the role list it keeps. Display matches the rows to the stored
 * ids, and SaveRoles writes the rows back to that same list, position by position.
 */
#include "Kelvora.App/UI/LW/ProjectMemberRolesDisplayScript.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Kelvora.App/UI/LW/ProjectRoleRows.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

void ProjectMemberRolesDisplayScript::Initialize(ProjectPtr project, RoleListPtr memberRoleList) {
  if (!project) throw Platform::ArgumentNullException("project");
  if (!memberRoleList) throw Platform::ArgumentNullException("memberRoleList");
  project_ = std::move(project);
  roleList = std::move(memberRoleList);
  // A project without a sphere list counts as one with no spheres.
  const auto& spheres = project_->SphereList();
  RolesDisplayScript::Initialize(spheres ? spheres->Snapshot() : std::vector<std::int64_t>{});
}

Platform::Task<> ProjectMemberRolesDisplayScript::Display() {
  const Platform::ObjectHandle<ProjectMemberRolesDisplayScript> self(
      std::static_pointer_cast<ProjectMemberRolesDisplayScript>(shared_from_this()));
  // The ids are copied and the row count is matched to them before the first await, so row i
  // stands for id i.
  const auto roleIDs = roleList->Snapshot();
  while (Roles().size() < roleIDs.size()) AddRoleRow();
  while (Roles().size() > roleIDs.size()) RemoveRoleRowAt(Roles().size() - 1);
  for (std::size_t i = 0; i < roleIDs.size(); ++i) {
    std::shared_ptr<RoleRowScript> row;
    // Each awaited row may outlast the display, so it is looked up again through the handle every
    // time.
    if (const auto shown = self.Get(); shown && i < shown->Roles().size()) row = shown->Roles()[i];
    if (!row) co_return;
    auto showing = ShowStoredRole(std::move(row), roleIDs[i]);
    (void)co_await std::move(showing);
  }
  const auto display = self.Get();
  if (!display) co_return;
  auto finishing = display->RolesDisplayScript::Display();
  co_await std::move(finishing);
}

bool ProjectMemberRolesDisplayScript::CanChangeRole(std::size_t index) const {
  if (!RolesDisplayScript::CanChangeRole(index)) return false;
  const auto& rows = Roles();
  // An empty row stays changeable. With rows 5, empty, 8 two are filled and all can change; with
  // 5, empty the 5 is locked.
  if (index >= rows.size() || !rows[index]->SelectedRole()) return true;
  const auto filled = std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row->SelectedRole() != nullptr; });
  return filled > 1;
}

void ProjectMemberRolesDisplayScript::AddToProject(std::int64_t id) {
  auto& projectRoles = *project_->RoleIDList();
  if (!projectRoles.Contains(id)) projectRoles.Add(id);
}

void ProjectMemberRolesDisplayScript::SaveRoles() {
  auto& roleIDs = *roleList;
  const auto& rows = Roles();
  const auto rowCount = static_cast<std::int32_t>(rows.size());
  // Going backwards, RemoveAt does not shift entries still to be visited. List 4, 7, 9 with rows
  // 4, 8: 9 is removed, 7 becomes 8, and 4 is not written again.
  for (std::int32_t index = roleIDs.Count() - 1; index >= 0; --index) {
    if (index < rowCount) {
      const auto key = rows[static_cast<std::size_t>(index)]->SelectedRole()->RowID();
      if (key != roleIDs.Get(index)) {
        roleIDs.Set(index, key);
        AddToProject(key);
      }
    } else {
      roleIDs.RemoveAt(index);
    }
  }
  // Rows beyond the list's length are appended: list 4 with rows 4, 8 gains 8.
  for (auto index = static_cast<std::size_t>(roleIDs.Count()); index < rows.size(); ++index) {
    const auto key = rows[index]->SelectedRole()->RowID();
    roleIDs.Add(key);
    AddToProject(key);
  }
}

}  // namespace Kelvora::App::UI::LW
