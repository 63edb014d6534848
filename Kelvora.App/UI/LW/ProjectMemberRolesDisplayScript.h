// ProjectMemberRolesDisplayScript: the roles of one member in a project: the member's
// RoleIDList on the project member profile, or the plain list of roles an invitation offers.
// Roles of the Projects category are offered; new roles get the project's spheres.
//
//   auto roles = BuildRolesDisplay<ProjectMemberRolesDisplayScript>("Roles", screen, {0, 0}, {1, 0.5f});
//   roles->Initialize(project, projectMember->RoleIDList());
//   co_await roles->Display();
//
// In edit mode a filled row can be changed or deleted only while more than one row holds a
// role, so the member keeps at least one. Saving makes the list the rows' roles in row order
// and appends to the project's RoleIDList every saved role it lacks; roles taken from the
// member stay in the project's list. A registered list sends each change at once; a plain one
// only changes. A stored role that is missing or inactive shows as an empty row.
// Thread rule: main thread only. Ownership: a component of the display's object; it shares the
// project row and the list.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Kelvora.Client/RegistrableList.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::Client::Tables {
class DbProjectMaster;
}

namespace Kelvora::App::UI::LW {

class ProjectMemberRolesDisplayScript final : public RolesDisplayScript {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;
  using RoleListPtr = std::shared_ptr<Client::RegistrableList<std::int64_t>>;

  ProjectMemberRolesDisplayScript() = default;
  ProjectMemberRolesDisplayScript(const ProjectMemberRolesDisplayScript& other) : RolesDisplayScript(other) {}

  // Keeps both and sets the display up with the project's spheres; once, before Display. A null
  // project or list throws ArgumentNullException.
  void Initialize(ProjectPtr project, RoleListPtr memberRoleList);
  [[nodiscard]] CategoryKey Category() const override { return CategoryKey::Projects; }
  [[nodiscard]] Platform::Task<> Display() override;
  [[nodiscard]] bool CanChangeRole(std::size_t index) const override;

  [[nodiscard]] const ProjectPtr& Project() const noexcept { return project_; }
  [[nodiscard]] const RoleListPtr& RoleList() const noexcept { return roleList; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectMemberRolesDisplayScript>(*this);
  }

 protected:
  void SaveRoles() override;

 private:
  // Appends id to the project's RoleIDList when it is not there.
  void AddToProject(std::int64_t id);

  ProjectPtr project_;
  RoleListPtr roleList;
};

}  // namespace Kelvora::App::UI::LW
