/*
 * Edits a project's stored role ids as one row per entry. Initialize must come first, since
 * Display and SaveRoles use project_ without a check. Display collects the roles held by active
 * members, fits the number of rows to the stored ids, fills the rows in turn and lets the base
 * class finish. CanChangeRole reads the collected set, and SaveRoles writes the rows back by
 * position.
 */
#include "Kelvora.App/UI/LW/ProjectRolesDisplayScript.h"

#include <utility>
#include <vector>

#include "Kelvora.App/UI/LW/ProjectRoleRows.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectMembers.h"
#include "Kelvora.Client/Tables/DbRoleMaster.h"
#include "Platform/Core/Exceptions.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

void ProjectRolesDisplayScript::Initialize(ProjectPtr project) {
  if (!project) throw Platform::ArgumentNullException("project");
  project_ = std::move(project);
  const auto& spheres = project_->SphereList();
  RolesDisplayScript::Initialize(spheres ? spheres->Snapshot() : std::vector<std::int64_t>{});
}

Platform::Task<> ProjectRolesDisplayScript::Display() {
  const Platform::ObjectHandle<ProjectRolesDisplayScript> self(
      std::static_pointer_cast<ProjectRolesDisplayScript>(shared_from_this()));
  // A local share of the project, so that the code after the awaits need not reach through a
  // component that may be gone.
  const auto project = project_;
  assignedRoles.clear();
  auto loading = project->ProjectMembersList()->TypedGetActive();
  const auto members = co_await std::move(loading);
  auto display = self.Get();
  if (!display) co_return;
  for (const auto& member : members)
    if (const auto& roles = member->RoleIDList())
      for (const auto id : roles->Snapshot()) display->assignedRoles.insert(id);

  // Rows are added or removed at the end until the counts match: with 4 stored ids, 2 rows gain
  // two and 5 rows lose the last.
  const auto roleIDs = project->RoleIDList()->Snapshot();
  while (display->Roles().size() < roleIDs.size()) display->AddRoleRow();
  while (display->Roles().size() > roleIDs.size()) display->RemoveRoleRowAt(display->Roles().size() - 1);
  // Released so that this pointer does not hold the display through the loop's awaits; each pass
  // asks the handle again and stops when the display or its row is gone.
  display.reset();
  for (std::size_t i = 0; i < roleIDs.size(); ++i) {
    std::shared_ptr<RoleRowScript> row;
    if (const auto shown = self.Get(); shown && i < shown->Roles().size()) row = shown->Roles()[i];
    if (!row) co_return;
    auto showing = ShowStoredRole(std::move(row), roleIDs[i]);
    (void)co_await std::move(showing);
  }
  display = self.Get();
  if (!display) co_return;
  // The qualified name picks the base version; a plain virtual call would come back to this method
  // without end.
  auto finishing = display->RolesDisplayScript::Display();
  co_await std::move(finishing);
}

bool ProjectRolesDisplayScript::CanChangeRole(std::size_t index) const {
  if (!RolesDisplayScript::CanChangeRole(index)) return false;
  const auto& rows = Roles();
  if (index >= rows.size()) return false;
  const auto& role = rows[index]->SelectedRole();
  if (!role || !assignedRoles.contains(role->RowID())) return true;
  // With rows 7, 9, 7 and role 7 held, index 0 finds no earlier 7 and is locked, while index 2
  // finds row 0 and may change.
  for (std::size_t i = 0; i < index; ++i) {
    const auto& earlier = rows[i]->SelectedRole();
    if (earlier && earlier->RowID() == role->RowID()) return true;
  }
  return false;
}

// Each row must have a selected role by now, as it is dereferenced without a check.
void ProjectRolesDisplayScript::SaveRoles() {
  auto& roleIDs = *project_->RoleIDList();
  const auto& rows = Roles();
  const auto rowCount = static_cast<std::int32_t>(rows.size());
  // Runs backwards so that RemoveAt does not shift entries still to be visited. Stored 5, 8, 9
  // with rows 5, 6: index 2 is removed, index 1 becomes 6, index 0 is left alone.
  for (std::int32_t index = roleIDs.Count() - 1; index >= 0; --index) {
    if (index < rowCount) {
      const auto key = rows[static_cast<std::size_t>(index)]->SelectedRole()->RowID();
      if (key != roleIDs.Get(index)) roleIDs.Set(index, key);
    } else {
      roleIDs.RemoveAt(index);
    }
  }
  for (auto index = static_cast<std::size_t>(roleIDs.Count()); index < rows.size(); ++index)
    roleIDs.Add(rows[index]->SelectedRole()->RowID());
}

}  // namespace Kelvora::App::UI::LW
