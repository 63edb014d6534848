// ProjectNeedItemScript: the project screen's need list: one row per active need link of the
// project, in the list's order, "Need 1" for the link numbered 0, with its status; a tap opens
// the need screen with the project and the link's number (from zero).
//
//   co_await needs->Initialize(project, infoField, refresh);   // on the template
//
// Only links the viewer may View get rows. Failures of the loads reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectNeeds.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class ProjectNeedItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                          std::shared_ptr<Client::Tables::DbProjectNeeds>, ProjectNeedItemScript> {
 public:
  ProjectNeedItemScript() = default;
  ProjectNeedItemScript(const ProjectNeedItemScript&) = default;

  // Throws ArgumentNullException "project" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> statusText;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectNeedItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, statusText);
  }
};

}  // namespace Kelvora::App::UI::LW
