// ProjectDocumentTaskItemScript: under one deliverable of the project's document tree, its
// active tasks that link documents (a non-empty DocList), in the deliverable's order: numbered
// name and status, a tap opens the task; each row holds the task's documents in the nested
// docDisplay, which gets the refresh action handed down.
//
//   co_await tasks->Initialize(deliverable, nullptr, refresh);   // by the deliverable row above
//
// Only tasks the viewer may View get rows. Failures of the loads reach the awaiting caller.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// docDisplay is the template of the nested list inside this row.
#pragma once

#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/TaskDocumentItemScript.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class ProjectDocumentTaskItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbProjectDeliverables,
                                          std::shared_ptr<Client::Tables::DbProjectTasks>,
                                          ProjectDocumentTaskItemScript> {
 public:
  ProjectDocumentTaskItemScript() = default;
  ProjectDocumentTaskItemScript(const ProjectDocumentTaskItemScript&) = default;

  // Throws ArgumentNullException "deliverable" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr deliverable, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<TaskDocumentItemScript> docDisplay;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ProjectDocumentTaskItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, statusText, docDisplay);
  }
  void OnDestroy() override {
    PermissionedItemScript::OnDestroy();
    docDisplay.reset();
  }
};

}  // namespace Kelvora::App::UI::LW
