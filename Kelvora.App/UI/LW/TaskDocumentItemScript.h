// TaskDocumentItemScript: the documents linked to a task (the project's documents its DocList
// names), with open, copy and edit; a row with a delete button also unlinks its document from
// the task after a confirmation. The document stays on the project.
//
//   co_await docs->Initialize(task, infoField, [this] { UpdateDocumentCount(); });
//
// An id without an active document row is skipped (logged). Unlinking removes every occurrence
// of the id from the task's DocList. The delete button is interactable exactly with Delete.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <memory>

#include "Kelvora.App/UI/LW/Base/DocumentItemScript.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"

namespace Kelvora::App::UI::LW {

class TaskDocumentItemScript final
    : public Base::DocumentItemScript<Client::Tables::DbProjectTasks, TaskDocumentItemScript> {
 public:
  TaskDocumentItemScript() = default;
  TaskDocumentItemScript(const TaskDocumentItemScript&) = default;

  // Throws ArgumentNullException "task" before anything is loaded; a task outside a project
  // fails with InvalidOperationException.
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) override;

  void SetPermissions(Client::PermissionsFlags flags) override;

  // Scene reference; may be absent (no removal offered).
  std::shared_ptr<Platform::Button> deleteButton;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<TaskDocumentItemScript>(*this);
  }

 protected:
  using DocumentItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    DocumentItemScript::RemapReferences(map);
    map.Remap(deleteButton);
  }

 private:
  static Platform::Task<> Remove(Platform::ObjectHandle<TaskDocumentItemScript> row, RefreshAction refreshDisplay);

  Platform::NotCopied<Platform::Subscription> deleteToken_;
};

}  // namespace Kelvora::App::UI::LW
