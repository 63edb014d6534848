// ProjectTaskDeliverableItemScript: the project screen's task list: the project's active
// deliverables in display order (numbered name, target start date or "--", done/all action
// items, status; a tap opens the deliverable), each holding its active tasks in order in the
// nested taskDisplay, built without an info field or refresh action.
//
//   co_await tasks->Initialize(project, infoField, refresh);   // on the template
//
// Only deliverables and tasks the viewer may View get rows. Failures of the loads, nested ones
// included, reach the awaiting screen.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// taskDisplay is the template of the nested list inside this row.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/DeliverableTaskItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class ProjectTaskDeliverableItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                          std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                          ProjectTaskDeliverableItemScript> {
 public:
  ProjectTaskDeliverableItemScript() = default;
  ProjectTaskDeliverableItemScript(const ProjectTaskDeliverableItemScript&) = default;

  // Throws ArgumentNullException "project" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField, RefreshAction refreshDisplay) override;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> targetStartText;
  std::shared_ptr<KVText> completionText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<DeliverableTaskItemScript> taskDisplay;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectTaskDeliverableItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, targetStartText, completionText, statusText, taskDisplay);
  }
  void OnDestroy() override {
    PermissionedItemScript::OnDestroy();
    taskDisplay.reset();
  }
};

}  // namespace Kelvora::App::UI::LW
