// MemberTaskProjectItemScript: the tree of a member role's assigned tasks, its top level: one row
// per project of the role's task index, by project name, with done/all action items and the
// status; a tap opens the project. Each row holds the project's deliverables in its nested list
// (deliverableDisplay), each of those the role's tasks, all built from the role's index read
// once. The show-completed toggle hides Completed tasks and every row left with nothing shown.
//
//   co_await tree->Initialize(role, infoField, refresh);   // on the template; wires the toggle
//   tree->ShowCompleted(false);                            // as the toggle does
//
// Only projects, deliverables and tasks the signed-in member may View get rows. A deliverable or
// task that an index row names but that is missing or inactive is left out with a warning. Other
// failures of the loads reach the awaiting caller.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies);
// deliverableDisplay is the template of the nested list inside this row; the toggle is the
// scene's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/LW/MemberTaskDeliverableItemScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {

class MemberTaskProjectItemScript final
    : public Base::PermissionedItemScript<Client::Tables::DbMemberRoleMaster,
                                          std::shared_ptr<Client::Tables::DbProjectMaster>,
                                          MemberTaskProjectItemScript> {
 public:
  // Project id -> deliverable id -> task ids, in index order.
  using ProjectDeliverableTaskIDs = std::map<std::int64_t, MemberTaskDeliverableItemScript::DeliverableTaskIDs>;

  MemberTaskProjectItemScript() = default;
  MemberTaskProjectItemScript(const MemberTaskProjectItemScript&) = default;

  // Reads the role's active task index and builds the tree (ArgumentNullException "role").
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay) override;

  // Shows every task (true) or only those not Completed (false); a deliverable row shows while
  // one of its task rows does, a project row while one of its deliverable rows does.
  void ShowCompleted(bool show);

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> completionText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<MemberTaskDeliverableItemScript> deliverableDisplay;
  std::shared_ptr<Platform::Toggle> showCompletedToggle;

  Platform::NotCopied<ProjectDeliverableTaskIDs> projectDeliverableTaskIDs;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemberTaskProjectItemScript>(*this);
  }

 protected:
  using PermissionedItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PermissionedItemScript::RemapReferences(map);
    map.Remap(nameText, completionText, statusText, deliverableDisplay, showCompletedToggle);
  }
  void OnDestroy() override {
    PermissionedItemScript::OnDestroy();
    toggleToken_->Reset();
    deliverableDisplay.reset();
    showCompletedToggle.reset();
  }

 private:
  Platform::NotCopied<Platform::Subscription> toggleToken_;
};

}  // namespace Kelvora::App::UI::LW
