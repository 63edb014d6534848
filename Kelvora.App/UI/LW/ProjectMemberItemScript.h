// ProjectMemberItemScript: the project screen's member list: the project's active members as the
// member row family shows them (photo, name, roles, status; a tap opens the project profile).
//
//   co_await members->Initialize(project, infoField, refresh);   // on the template
//
// Failures of the loads and of the member search reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/MemberItemScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI::LW {

class ProjectMemberItemScript final
    : public Base::MemberItemScript<Client::Tables::DbProjectMaster, ProjectMemberItemScript> {
 public:
  ProjectMemberItemScript() = default;
  ProjectMemberItemScript(const ProjectMemberItemScript&) = default;

  // Throws ArgumentNullException "project" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectMemberItemScript>(*this);
  }

 protected:
  using MemberItemScript::Initialize;
  // The family's row.
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
};

}  // namespace Kelvora::App::UI::LW
