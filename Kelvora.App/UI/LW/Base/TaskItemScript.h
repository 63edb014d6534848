// TaskItemScript<TParent, TScript>: the family of task rows: the numbered name, done/all action
// items, status and a critical-path marker; a click opens the task. The row's button is tinted
// gold while the signed-in member is timing this task (until the list is rebuilt).
//
//   ShowTask();   // in the concrete list's per-row step
//
// Thread rule: main thread only. Ownership: as PermissionedItemScript.
#pragma once

#include <memory>
#include <string>

#include "Kelvora.App/Extensions/Extensions.h"
#include "Kelvora.App/Managers/IProjectManager.h"
#include "Kelvora.App/Shell/Settings.h"
#include "Kelvora.App/UI/KVText.h"
#include "Kelvora.App/UI/LW/Base/PermissionedItemScript.h"
#include "Kelvora.Client/Tables/DbMemberTasks.h"
#include "Kelvora.Client/Tables/DbProjectTasks.h"
#include "Platform/Core/Format.h"
#include "Platform/Engine/UI/Button.h"
#include "Platform/Engine/UI/Graphic.h"
#include "TovixTools/Utils.h"

namespace Kelvora::App::UI::LW::Base {

template <typename TParent, typename TScript>
class TaskItemScript
    : public PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectTasks>, TScript> {
  using Base = PermissionedItemScript<TParent, std::shared_ptr<Client::Tables::DbProjectTasks>, TScript>;

 public:
  using TaskPtr = std::shared_ptr<Client::Tables::DbProjectTasks>;
  using Base::Initialize;

  std::shared_ptr<KVText> nameText;
  std::shared_ptr<KVText> completionText;
  std::shared_ptr<KVText> statusText;
  std::shared_ptr<KVText> criticalText;

 protected:
  TaskItemScript() = default;
  TaskItemScript(const TaskItemScript&) = default;

  void RemapReferences(const Platform::ReferenceMap& map) override {
    Base::RemapReferences(map);
    map.Remap(nameText, completionText, statusText, criticalText);
  }

  // The numbered name ("2. Draft"), also after a drag renumbered the tasks.
  void UpdateName() {
    if (nameText) nameText->SetText(Extensions::GetNumberedName(*this->Item()));
  }

  // The family's row (synchronous).
  void ShowTask() {
    const auto task = this->Item();
    UpdateName();
    const auto items = task->ActionItemsList()->Snapshot();
    std::size_t done = 0;
    for (const auto& item : items)
      if (item.Done()) ++done;
    if (completionText) completionText->SetText(Platform::Format("{0}/{1}", done, items.size()));
    if (statusText) statusText->SetText(TovixTools::Utils::ToStringSpaced(task->Status()));
    if (criticalText) criticalText->SetText(task->IsCriticalPath() ? "!" : "");
    this->AddLoadButton([task]() { return AppManager::Projects()->LoadScreen(task); });
    const auto timing = AppManager::Projects()->CurrentActivityTask();
    if (!timing || timing->TaskID() != task->RowID()) return;
    if (const auto button = this->template GetComponentInChildren<Platform::Button>())
      if (const auto& graphic = button->TargetGraphic()) graphic->SetColor(Settings::GoldColor);
  }
};

}  // namespace Kelvora::App::UI::LW::Base
