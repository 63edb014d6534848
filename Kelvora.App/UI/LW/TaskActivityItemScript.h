// TaskActivityItemScript: the activity logged on a task, newest first, one row per active
// activity with its member's name; a click opens the activity.
//
//   co_await activity->Initialize(task, infoField, nullptr);
//
// The members of all activities are searched once. A failing load or search ends the build.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/ActivityItemScript.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Engine/CopyOf.h"

namespace Kelvora::App::UI::LW {

class TaskActivityItemScript final
    : public Base::ActivityItemScript<Client::Tables::DbProjectTasks, TaskActivityItemScript> {
 public:
  TaskActivityItemScript() = default;
  TaskActivityItemScript(const TaskActivityItemScript&) = default;

  // Throws ArgumentNullException "task" before anything is loaded.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) override;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TaskActivityItemScript>(*this);
  }

 protected:
  using ActivityItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
};

}  // namespace Kelvora::App::UI::LW
