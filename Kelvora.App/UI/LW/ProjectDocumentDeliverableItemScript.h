// ProjectDocumentDeliverableItemScript: the project screen's document tree: the project's active
// deliverables that link documents (a non-empty DocList), in the project's order: numbered name
// and status, a tap opens the deliverable; each row holds, in the nested taskDisplay, the
// deliverable's tasks with documents and under those the documents, the refresh action handed
// down to them.
//
//   co_await docs->Initialize(project, infoField, [this] { Refresh(); });   // on the template
//
// Only deliverables, tasks and documents the viewer may View get rows. Failures of the loads,
// nested ones included, reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// taskDisplay is the template of the nested list inside this row.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/ProjectDocumentTaskItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class ProjectDocumentDeliverableItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                          std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                          ProjectDocumentDeliverableItemScript> {
 public:
  ProjectDocumentDeliverableItemScript() = default;
  ProjectDocumentDeliverableItemScript(const ProjectDocumentDeliverableItemScript&) = default;

  // Throws ArgumentNullException "project" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<ProjectDocumentTaskItemScript> taskDisplay;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectDocumentDeliverableItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, statusText, taskDisplay);
  }
  void OnDestroy() override {
    PermissionedItemScript::OnDestroy();
    taskDisplay.reset();
  }
};

}  // namespace Kelvora::App::UI::LW
