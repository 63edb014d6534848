// AddActionItemScript: the add row under a task's action items: at the end of an edit of its
// field, a text that is not blank becomes a new action item of CurrentTask (the next free ID,
// not done), the host's list is refreshed and the field is cleared.
//
//   addActionItem->SetCurrentTask(task);                          // whenever the screen shows a task
//   addActionItem->Initialize([this] { RefreshActionItems(); });  // once
//
// Blank text, or no task, adds nothing. When the task has no ID left, the add is refused with a
// notification of the reason and the text stays in the field. The row shows only with Add on
// the task (AddRowScript).
// Thread rule: main thread only. Ownership: a component of the row; its field is the scene's.
#pragma once

#include <functional>
#include <memory>

#include "Kelvora.App/UI/LW/Base/AddRowScript.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::LW {

class AddActionItemScript final : public Base::AddRowScript {
 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;

  AddActionItemScript() = default;
  AddActionItemScript(const AddActionItemScript&) = default;

  // The task that receives new items.
  [[nodiscard]] const TaskPtr& CurrentTask() const noexcept { return currentTask_; }
  void SetCurrentTask(TaskPtr task) { currentTask_ = std::move(task); }

  // Hooks the field's end of edit; refreshListAction runs after each add.
  void Initialize(std::function<void()> refreshListAction);

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<AddActionItemScript>(*this);
  }

 private:
  void Add(const std::string& text);

  TaskPtr currentTask_;
  std::function<void()> refreshListAction_;
  Platform::NotCopied<Platform::Subscription> endEditToken_;
};

}  // namespace Kelvora::App::UI::LW
