// TaskMemberItemScript: the project members responsible for a task, with a delete button that
// releases a member from the task. The button is interactable only with Delete on the project
// member row and while the member has no active activity on the task.
//
//   co_await members->Initialize(task, infoField, [this] { ReopenMembers(); });
//
// A removal runs under the loading popup, then the host's refresh, then the row goes and a
// notification says "Removed member from task". Failures reach the awaiting screen (the build)
// or the unhandled-failure sink (the click).
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/LW/Base/MemberItemScript.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/UI/Button.h"

namespace Kelvora::App::UI::LW {

class TaskMemberItemScript final
    : public Base::MemberItemScript<Client::Tables::DbProjectTasks, TaskMemberItemScript>,
      public IPermissionedUI {
 public:
  TaskMemberItemScript() = default;
  TaskMemberItemScript(const TaskMemberItemScript&) = default;

  // Throws ArgumentNullException "task" before anything is loaded; a task outside a project
  // fails with InvalidOperationException.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) override;

  void SetPermissions(Client::PermissionsFlags flags) override;

  std::shared_ptr<Platform::Button> deleteButton;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TaskMemberItemScript>(*this);
  }

 protected:
  using MemberItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    MemberItemScript::RemapReferences(map);
    map.Remap(deleteButton);
  }

 private:
  static Platform::Task<> Remove(Platform::ObjectHandle<TaskMemberItemScript> row, RefreshAction refreshDisplay);

  Platform::NotCopied<Platform::Subscription> deleteToken_;
};

}  // namespace Kelvora::App::UI::LW
