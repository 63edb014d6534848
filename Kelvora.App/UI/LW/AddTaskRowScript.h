// AddTaskRowScript: the add row of a project member's profile that makes the member role
// responsible for a further task of the project. The user types part of a task's numbered name
// ("2. Draft") and picks a suggestion; when nothing matches, the no-match entry opens the
// task-picking popup instead.
//
//   co_await addTask->Initialize(role, project, [this] { RefreshTasks(); });
//   Extensions::SetUIPermissions(projectMember, {addTask});   // shown only with Add
//   addTask->PickTask();                                      // the popup, as the entry does
//
// The candidates are the active tasks of the project's active deliverables on which the viewer
// has Add, gathered once; a task the role holds (read from the task at each change) is never
// suggested. The text is valid when empty or exactly (ignoring case) the name of a suggestion.
// A valid pick, typed or from the popup, runs Extensions::AddMember under the loading popup,
// then the refresh, then empties the field. Failures of the set-up reach its caller, those of
// a pick the unhandled-failure sink.
// Thread rule: main thread only. Ownership: a component of the add row; it holds the field's
// suggestion list and its handlers only weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kelvora.App/UI/LW/AddRowSuggestions.h"
#include "Kelvora.App/UI/LW/Base/AddRowScript.h"
#include "Kelvora.Client/Tables/DbMemberRoleMaster.h"
#include "Kelvora.Client/Tables/DbProjectMaster.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/Object.h"

namespace Kelvora::App::UI::LW {

class AddTaskRowScript final : public Base::AddRowScript {
 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  AddTaskRowScript() = default;
  AddTaskRowScript(const AddTaskRowScript&) = default;

  // Gathers the tasks the viewer may add to and wires the field. Throws ArgumentNullException
  // "role" or "displayProject"; InvalidOperationException when the field has no suggestion list.
  [[nodiscard]] Platform::Task<> Initialize(std::shared_ptr<Client::Tables::DbMemberRoleMaster> role,
                                            std::shared_ptr<Client::Tables::DbProjectMaster> displayProject,
                                            std::function<void()> refreshTasksAction);
  // The suggestion function of the field's list: the numbered names of the tasks left.
  [[nodiscard]] std::vector<std::string> UpdateSuggestions(const std::string& newText, const std::string& previousText);
  // Opens the task-picking popup (also the no-match entry's action).
  void PickTask();

  // The suggested task ids, in order, and the one the last validity test matched (-1: none).
  [[nodiscard]] const std::vector<std::int64_t>& SuggestedTasks() const noexcept { return tasks_->Suggested(); }
  [[nodiscard]] std::int64_t SelectedTask() const noexcept { return selectedTask_->value; }

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<AddTaskRowScript>(*this);
  }

 private:
  struct Id {
    std::int64_t value = -1;
  };
  static Platform::Task<> Assign(Platform::ObjectHandle<AddTaskRowScript> row, TaskPtr task);
  static Platform::Task<> ShowPopup(Platform::ObjectHandle<AddTaskRowScript> row);
  [[nodiscard]] bool Holds(std::int64_t taskID) const;

  Platform::NotCopied<AddRowSuggestions> tasks_;
  Platform::NotCopied<std::unordered_map<std::int64_t, TaskPtr>> taskRows_;
  Platform::NotCopied<Id> selectedTask_;
  Platform::NotCopied<std::shared_ptr<Client::Tables::DbProjectMaster>> project_;
  Platform::NotCopied<std::shared_ptr<Client::Tables::DbMemberRoleMaster>> memberRole_;
  Platform::NotCopied<std::function<void()>> refreshAction_;
  Platform::NotCopied<std::vector<Platform::Subscription>> tokens_;
  // The close of the popup opened last (every pick opens a new one).
  Platform::NotCopied<Platform::Subscription> popupToken_;
};

}  // namespace Kelvora::App::UI::LW
