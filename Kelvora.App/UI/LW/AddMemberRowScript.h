// AddMemberRowScript: the add row under a task's responsible members that makes another project
// member responsible for the task. The user types part of a member's name and picks one of the
// suggested project members; when nobody matches, the no-match entry opens the project's member
// search with the typed text, from which a new member can be invited.
//
//   co_await addMember->Initialize(project, [this] { ReopenMembers(); });
//   addMember->SetCurrentTask(task);                            // whenever the screen shows one
//   Extensions::SetUIPermissions(task, {addMember});            // shown only with Add
//
// The candidates are the project's active members under their full names (an organisation
// under its organisation name), gathered once; members already responsible for the current
// task (read at each change) are never suggested. The text is valid when empty or exactly
// (ignoring case) the name of a suggestion; of two equal names the first suggested wins. A valid
// pick loads the member's role, runs Extensions::AddMember under the loading popup, then the
// refresh, then empties the field. The member search opens with [project, none, none, text].
// Failures of the set-up reach its caller, those of a pick the unhandled-failure sink.
// Thread rule: main thread only. Ownership: a component of the add row; it holds the field's
// suggestion list and its handlers only weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Kelvora.App/UI/LW/AddRowSuggestions.h"
#include "Kelvora.App/UI/LW/Base/AddRowScript.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

class AddMemberRowScript final : public Base::AddRowScript {
 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  AddMemberRowScript() = default;
  AddMemberRowScript(const AddMemberRowScript&) = default;

  // Gathers the project's members and wires the field. Throws ArgumentNullException "project";
  // InvalidOperationException when the field has no suggestion list.
  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbProjectMaster> project,
                                            std::function<void()> refreshMembersAction);
  // The suggestion function of the field's list: the full names of the members left.
  [[nodiscard]] std::vector<std::string> UpdateSuggestions(const std::string& newText, const std::string& previousText);

  // The task that receives members.
  [[nodiscard]] const TaskPtr& CurrentTask() const noexcept { return *currentTask_; }
  void SetCurrentTask(TaskPtr task) { *currentTask_ = std::move(task); }

  // The suggested member role ids, in order, and the one the last validity test matched (-1: none).
  [[nodiscard]] const std::vector<std::int64_t>& SuggestedMembers() const noexcept { return members_->Suggested(); }
  [[nodiscard]] std::int64_t SelectedMember() const noexcept { return selectedMember_->value; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<AddMemberRowScript>(*this);
  }

 private:
  struct Id {
    std::int64_t value = -1;
  };
  static Platform::Task<> Assign(Platform::ObjectHandle<AddMemberRowScript> row, std::int64_t memberRoleID);
  static Platform::Task<> SearchMembers(std::shared_ptr<Client::Tables::DbProjectMaster> project, std::string text);
  [[nodiscard]] bool Responsible(std::int64_t memberRoleID) const;

  Platform::NotCopied<AddRowSuggestions> members_;
  Platform::NotCopied<Id> selectedMember_;
  Platform::NotCopied<TaskPtr> currentTask_;
  Platform::NotCopied<std::shared_ptr<Client::Tables::DbProjectMaster>> project_;
  Platform::NotCopied<std::function<void()>> refreshAction_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
};

}  // namespace Kelvora::App::UI::LW
