// ActionItemScript: the action items of a task on the task screen, one row per entry of the
// task's ActionItemsList: the name in an editable field, a check mark that shows Done, and a
// delete button. Rows live in a reorderable list, so a row's place among them is always its
// entry's index in the list; renames, deletions and drops address entries by that place, and
// stay right after rows have been dragged.
//
//   co_await items->Initialize(task, infoField, [this] { RefreshActionItems(); });   // on the template
//   reorderable->OnElementDropped().AddListener(items, &ActionItemScript::OnEndDrag);
//
// A valid end of edit renames the entry in place (same ID and Done). Completion is entered
// through activities: the check mark only shows Done and cannot be used. The delete button is
// hidden on the task's last item and on a Done item; otherwise a click removes the entry and
// runs the host's refresh. The viewer's rights on the task: the name is hidden without View and
// read-only without Edit; the delete button is interactable only with Delete.
// Thread rule: main thread only. Ownership: a component of the template row (and its copies).
#pragma once

#include <cstdint>
#include <memory>

#include "Kelvora.App/UI/IPermissionedUI.h"
#include "Kelvora.App/UI/KVInputField.h"
#include "Kelvora.App/UI/LW/Base/ProjectItemScript.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Event.h"
#include "Platform/Engine/CopyOf.h"
#include "Platform/Engine/NotCopied.h"
#include "Platform/Engine/ReferenceMap.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/ReorderableList.h"
#include "Platform/Engine/UI/Toggle.h"

namespace Kelvora::App::UI::LW {

class ActionItemScript final : public Base::ProjectItemScript<Client::Tables::DbProjectTasks, int, ActionItemScript>,
                               public IPermissionedUI {
 public:
  ActionItemScript() = default;
  ActionItemScript(const ActionItemScript&) = default;

  // One row per action item, in list order (ArgumentNullException "task").
  [[nodiscard]] Platform::Task<> Initialize(ParentPtr task, FieldPtr infoField, RefreshAction refreshDisplay) override;

  // The drop handler: moves the dropped row's entry from the drop's from-index to its to-index.
  void OnEndDrag(const Platform::ReorderableListEventStruct& eventInfo);

  // The name field follows View and Edit; the delete button Delete.
  void SetPermissions(Client::PermissionsFlags flags) override;

  // This row's place among the rows of its container (-1 when it is not among them).
  [[nodiscard]] int Position() const;

  std::shared_ptr<KVInputField> nameField;
  std::shared_ptr<Platform::Toggle> checkbox;
  std::shared_ptr<Platform::Button> deleteButton;

  [[nodiscard]] std::shared_ptr<Platform::Component> Clone() const override {
    return Platform::CopyOf<ActionItemScript>(*this);
  }

 protected:
  using ProjectItemScript::Initialize;
  [[nodiscard]] Platform::Task<> Initialize(ScriptPtr baseRow, RefreshAction refreshDisplay) override;
  void RemapReferences(const Platform::ReferenceMap& map) override {
    ProjectItemScript::RemapReferences(map);
    map.Remap(nameField, checkbox, deleteButton);
  }

 private:
  void Rename(const std::string& name);
  void Delete(const RefreshAction& refreshDisplay);

  Platform::NotCopied<Platform::Subscription> renameToken_;
  Platform::NotCopied<Platform::Subscription> deleteToken_;
};

}  // namespace Kelvora::App::UI::LW
