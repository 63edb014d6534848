// ProjectRolesDisplayScript: the roles a project asks for (its RoleIDList), edited on the
// project screen. Roles of the Projects category are offered; new roles get the project's
// spheres.
//
//   auto roles = BuildRolesDisplay<ProjectRolesDisplayScript>("Roles", screen, {0, 0}, {1, 0.5f});
//   roles->Initialize(project);
//   co_await roles->Display();                   // the members' roles read, one row per entry
//
// Each Display rebuilds assignedRoles, the roles some active member of the project holds. In
// edit mode the first row of each such role can be neither changed nor deleted, so a role a
// member holds stays wanted; a later row with the same role, a row of an unheld role and an
// empty row can. Saving makes RoleIDList the rows' roles in row order, each changed entry sent
// as its own update. A stored role that is missing or inactive shows as an empty row.
// Thread rule: main thread only. Ownership: a component of the display's object; it shares the
// project row.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "Kelvora.App/UI/RolesDisplayScript.h"
#include "Platform/Async/Task.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::Client::Tables {
class DbProjectMaster;
}

namespace Kelvora::App::UI::LW {

class ProjectRolesDisplayScript final : public RolesDisplayScript {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;

  ProjectRolesDisplayScript() = default;
  ProjectRolesDisplayScript(const ProjectRolesDisplayScript& other) : RolesDisplayScript(other) {}

  // Keeps the project and sets the display up with its spheres; once, before Display. A null
  // project throws ArgumentNullException.
  void Initialize(ProjectPtr project);
  [[nodiscard]] CategoryKey Category() const override { return CategoryKey::Projects; }
  [[nodiscard]] Platform::Task<> Display() override;
  [[nodiscard]] bool CanChangeRole(std::size_t index) const override;

  [[nodiscard]] const ProjectPtr& Project() const noexcept { return project_; }
  // The roles the project's active members hold, as of the last Display.
  std::set<std::int64_t> assignedRoles;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectRolesDisplayScript>(*this);
  }

 protected:
  void SaveRoles() override;

 private:
  ProjectPtr project_;
};

}  // namespace Kelvora::App::UI::LW
