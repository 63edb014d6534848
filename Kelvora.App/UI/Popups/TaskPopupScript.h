// TaskPopupScript: the popup "Assign Task": a project's active deliverables with their active
// tasks, from which the user taps the task a member role is to be made responsible for.
//
//   auto popup = AppManager::Popups()->Show<TaskPopupScript>();
//   co_await popup->Initialize(project, role->MemberRoleID());
//   Subscription s = popup->OnClose().Subscribe([](const TaskPtr& task) { if (task) Assign(task); });
//
// A tap on a task picks it and closes the popup; the close button, Back and the end of the
// screen close it with none. OnClose is raised once, when the popup is destroyed, with the
// task picked or null (PopupScript::OnClose() is raised as well, before it). Tasks the role
// already holds, and tasks the viewer may not Add to, are listed but cannot be tapped.
// Thread rule: main thread only. Ownership: a component; deliverableDisplay refers into its tree.
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/Popups/PopupDeliverableItemScript.h"
#include "Kelvora.App/UI/Popups/PopupScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::Popups {

class TaskPopupScript final : public PopupScript {
 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  TaskPopupScript() = default;
  TaskPopupScript(std::shared_ptr<KVText> titleText, std::shared_ptr<PopupDeliverableItemScript> deliverables)
      : PopupScript(std::move(titleText)), deliverableDisplay(std::move(deliverables)) {}
  TaskPopupScript(const TaskPopupScript& other) : PopupScript(other), deliverableDisplay(other.deliverableDisplay) {}

  // The deliverable list template inside the popup.
  std::shared_ptr<PopupDeliverableItemScript> deliverableDisplay;

  // Registers the popup titled "Assign Task" and lists the project's deliverables and tasks for
  // the member role. A failing load reaches the caller; the popup stays open.
  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                            std::int64_t memberRoleID);

  // Hides the base's OnClose(), which is still raised: this one carries the task picked.
  [[nodiscard]] Platform::Event<const TaskPtr&>& OnClose() noexcept { return *onCloseTask_; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return std::make_shared<TaskPopupScript>(*this);
  }

 protected:
  void OnDestroy() override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    PopupScript::RemapReferences(map);
    map.Remap(deliverableDisplay);
  }

 private:
  Platform::NotCopied<Platform::Event<const TaskPtr&>> onCloseTask_;
};

}  // namespace Kelvora::App::UI::Popups
