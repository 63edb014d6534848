// MemberTaskDeliverableItemScript: the deliverables of one project that hold tasks a member role
// is assigned, in display order: the numbered name, done/all action items and the status; a tap
// opens the deliverable. Each row holds the role's tasks of that deliverable in its nested task
// list (tasksDisplay), built from the row's share of deliverableTaskIDs.
//
//   deliverables->SetProject(project);
//   co_await deliverables->Initialize(role, infoField, refresh);   // reads the role's task index
//
// A deliverable id whose row is missing or no longer active is left out with a warning; the
// deliverables are read in one search. Other failures of the loads reach the awaiting caller.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// tasksDisplay is the template of the nested list inside this row.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskItemScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"

namespace Kelvora::App::UI::LW {

class MemberTaskDeliverableItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbMemberRoleMaster,
                                          std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                          MemberTaskDeliverableItemScript> {
 public:
  using ProjectPtr = std::shared_ptr<Client::Tables::DbProjectMaster>;
  // Deliverable id -> its task ids, in index order.
  using DeliverableTaskIDs = std::map<std::int64_t, std::vector<std::int64_t>>;

  MemberTaskDeliverableItemScript() = default;
  MemberTaskDeliverableItemScript(const MemberTaskDeliverableItemScript&) = default;

  // The role's active index rows of Project() give the ids (ArgumentNullException "role";
  // InvalidOperationException without a project).
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay) override;
  // Lists the deliverables of a ready map (no info field, no refresh action).
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, DeliverableTaskIDs deliverableTaskIDDict);
  // Lists the deliverables of the map already held in deliverableTaskIDs.
  [[nodiscard]] Platform::Task<> InitializeInternal(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay);

  [[nodiscard]] const ProjectPtr& Project() const noexcept { return *project_; }
  void SetProject(ProjectPtr project) { *project_ = std::move(project); }
  // The nested task list of this row.
  [[nodiscard]] const std::shared_ptr<MemberTaskItemScript>& TasksDisplay() const noexcept { return tasksDisplay; }

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> completionText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<MemberTaskItemScript> tasksDisplay;

  Platform::NotCopied<DeliverableTaskIDs> deliverableTaskIDs;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemberTaskDeliverableItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, completionText, statusText, tasksDisplay);
  }
  void OnDestroy() override {
    PermissionedItemScript::OnDestroy();
    tasksDisplay.reset();
    project_->reset();
  }

 private:
  Platform::NotCopied<ProjectPtr> project_;
};

}  // namespace Kelvora::App::UI::LW
