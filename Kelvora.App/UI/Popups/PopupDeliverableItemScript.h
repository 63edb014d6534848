// PopupDeliverableItemScript: the deliverable rows of the task-picking popup: the numbered name,
// target start ("--" when none) and status, and under each its own list of task rows, built
// before the next deliverable row is made.
//
//   deliverables->SetMemberRoleID(role->MemberRoleID());
//   co_await deliverables->Initialize(project, nullptr, closePopup);
//   deliverables->Selected();   // the task tapped, null until one is
//
// The template holds what its task rows share: the member role a task is picked for and the
// task picked (both set on the template only).
// Thread rule: main thread only. Ownership: a component of the deliverable template row (and copies).
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.App/UI/Popups/PopupTaskItemScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectDeliverables.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::Popups {

class PopupDeliverableItemScript final
    : public LW::Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                              std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                              PopupDeliverableItemScript> {
  using Base = LW::Base::PermissionedItemScript<Client::Tables::DbProjectMaster,
                                                std::shared_ptr<Client::Tables::DbProjectDeliverables>,
                                                PopupDeliverableItemScript>;

 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  PopupDeliverableItemScript() = default;
  PopupDeliverableItemScript(const PopupDeliverableItemScript&) = default;

  // The project's active deliverables by position. Throws ArgumentNullException "project".
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr project, FieldPtr infoField,
                                            RefreshAction refreshDisplay) override;

  // The task picked (template only).
  [[nodiscard]] const TaskPtr& Selected() const noexcept { return *selected_; }
  void SetSelected(TaskPtr task) { *selected_ = std::move(task); }
  // The member role a task is picked for (template only).
  [[nodiscard]] std::int64_t MemberRoleID() const noexcept { return *memberRoleID_; }
  void SetMemberRoleID(std::int64_t memberRoleID) { *memberRoleID_ = memberRoleID; }

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> targetStartText;
  std::shared_ptr<KVText> statusText;
  // The task list template inside the row.
  std::shared_ptr<PopupTaskItemScript> tasksDisplay;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<PopupDeliverableItemScript>(*this);
  }

 protected:
  using Base::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(nameText, targetStartText, statusText, tasksDisplay);
  }

 private:
  Platform::NotCopied<TaskPtr> selected_;
  struct RoleID {
    std::int64_t value = Client::Tables::DbMemberRoleMaster::None;
    operator std::int64_t() const noexcept { return value; }  // NOLINT: a plain id
    RoleID& operator=(std::int64_t id) noexcept {
      value = id;
      return *this;
    }
  };
  Platform::NotCopied<RoleID> memberRoleID_;
};

}  // namespace Kelvora::App::UI::Popups
