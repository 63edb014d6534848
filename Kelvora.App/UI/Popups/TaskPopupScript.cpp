/*
 * Loads a project's deliverables into the popup's list and reports the outcome on destruction: the
 * list gets a callback that closes the popup, and OnDestroy reads the list's selection and raises
 * it.
 */
#include "Kelvora.App/UI/Popups/TaskPopupScript.h"

#include <utility>

#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::Popups {

Platform::Task<> TaskPopupScript::Initialize(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                             std::int64_t memberRoleID) {
  PopupScript::Initialize("Assign Task");
  if (!deliverableDisplay) co_return;
  const auto list = deliverableDisplay;
  // Cleared before loading, so closing without a pick raises null.
  list->SetSelected(nullptr);
  list->SetMemberRoleID(memberRoleID);
  // A tap on a task closes the popup; the rows hold it weakly.
  const Platform::ObjectHandle<TaskPopupScript> self(std::static_pointer_cast<TaskPopupScript>(shared_from_this()));
  auto close = [self] {
    if (const auto popup = self.Get()) popup->Close();
  };
  co_await list->Initialize(std::move(project), nullptr, std::move(close));
}

void TaskPopupScript::OnDestroy() {
  PopupScript::OnDestroy();
  // Without a list, listeners are still called, with null.
  const TaskPtr picked = deliverableDisplay ? deliverableDisplay->Selected() : nullptr;
  onCloseTask_->Raise(picked);
}

}  // namespace Kelvora::App::UI::Popups
