// MemberTaskItemScript: the tasks of one deliverable that a member role is assigned (the ids of
// its task index), in display order, as the task row family shows them. While the signed-in
// member times no activity a tap opens the activity entry for the task instead of the task
// screen; the choice is made when the row is built.
//
//   tasks->SetDeliverable(deliverable);
//   co_await tasks->Initialize(role, infoField, refresh);   // reads the role's task index
//   co_await tasks->Initialize(role, {12, 40});             // ids handed down by the level above
//
// An id whose task is missing or no longer active is left out with a warning. The tasks are
// read in one search. Other failures of the loads reach the awaiting caller.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Kelvora.App/UI/LW/Base/TaskItemScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::LW {

class MemberTaskItemScript final
    : public Base::TaskItemScript<Client::Tables::DbMemberRoleMaster, MemberTaskItemScript> {
 public:
  using DeliverablePtr = std::shared_ptr<Client::Tables::DbProjectDeliverables>;

  MemberTaskItemScript() = default;
  MemberTaskItemScript(const MemberTaskItemScript&) = default;

  // The role's active index rows of Deliverable() give the ids (ArgumentNullException "role";
  // InvalidOperationException without a deliverable).
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay) override;
  // Lists the tasks of taskIDList (no info field, no refresh action).
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr role, std::vector<std::int64_t> taskIDList);
  // Lists the tasks of the ids already held in taskIDs.
  [[nodiscard]] Platform::Task<> InitializeInternal(ParentPtr role, FieldPtr infoField, RefreshAction refreshDisplay);

  [[nodiscard]] const DeliverablePtr& Deliverable() const noexcept { return *deliverable_; }
  void SetDeliverable(DeliverablePtr deliverable) { *deliverable_ = std::move(deliverable); }

  // The task ids to list, in the order the task index gave them.
  Platform::NotCopied<std::vector<std::int64_t>> taskIDs;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<MemberTaskItemScript>(*this);
  }

 protected:
  using TaskItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void OnDestroy() override {
    TaskItemScript::OnDestroy();
    deliverable_->reset();
  }

 private:
  Platform::NotCopied<DeliverablePtr> deliverable_;
};

}  // namespace Kelvora::App::UI::LW
